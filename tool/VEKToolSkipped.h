// SPDX-License-Identifier: MIT
// The elements skipped for their type, which a dump or a round trip lists after the last
// attribute element: their report lines, made as they come and kept in memory up to a window,
// past it in a temporary file, so that a scene of millions of them keeps the tool's memory flat.
#ifndef VEK_TOOL_SKIPPED_H
#define VEK_TOOL_SKIPPED_H

#include "VEKSceneReader.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class VEKSkippedList {
public:
  // Lines for the scene named `scene`, as JSON objects or as text.
  VEKSkippedList(std::string scene, bool json, std::size_t window = 256 * 1024);
  ~VEKSkippedList();
  VEKSkippedList(const VEKSkippedList&) = delete;
  VEKSkippedList& operator=(const VEKSkippedList&) = delete;

  // Adds the lines of `elements`.
  void Add(const std::vector<VEKSkippedElement>& elements);
  // Has `scene` hand every element it passes over for its type to this list as it is met,
  // until this list ends.
  void Collect(VEKSceneReader& scene);
  // The elements added.
  std::uint64_t Count() const { return count_; }
  // The lines, in order, handed to `write` a piece at a time (the last piece with the text
  // `tail` after them); false when `write` fails or the file cannot be read back.
  bool Drain(const std::string& tail, const std::function<bool(const std::string&)>& write);

private:
  const std::string scene_;
  const bool json_;
  const std::size_t window_;
  std::string memory_;        // the lines not (yet) in the file
  std::FILE* file_ = nullptr; // the lines past the window, once there are some
  bool noFile_ = false;       // none could be made: the lines stay in memory
  std::uint64_t count_ = 0;
  std::vector<VEKSkippedElement> one_; // the element handed over by the scene reader
  VEKSceneReader* collecting_ = nullptr;
};

#endif
