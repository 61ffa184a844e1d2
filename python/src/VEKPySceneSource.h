// SPDX-License-Identifier: MIT
// What the scene functions read a scene from: a path or a binary file object, a file that gzip
// compressed read through Python's gzip module.
#ifndef VEK_PY_SCENE_SOURCE_H
#define VEK_PY_SCENE_SOURCE_H

#include "VEKPyBindings.h"
#include "VEKPyStream.h"
#include "VEKSceneReader.h"

#include <memory>

// The stream a reader reads from, when it is not a file the reader opened itself. Must outlive
// the reader's reading.
struct VEKPySceneInput {
  std::unique_ptr<VEKPyStream> stream; // over the caller's file object, or over `opened`
  py::object opened;                   // the file opened here (a gzip one), closed by Close
  VEKPySceneInput() = default;
  // Closes, as Close does; a failure has nowhere to go but Python's unraisable hook.
  ~VEKPySceneInput();
  VEKPySceneInput(const VEKPySceneInput&) = delete;
  VEKPySceneInput& operator=(const VEKPySceneInput&) = delete;
  // Lets go of the stream and closes the file opened here.
  void Close();
};

// Opens `reader` on `source`, raising FileNotFoundError and the like for a path that cannot be
// opened, and TypeError for anything other than a path or a binary file object.
void VEKPyOpenScene(const py::object& source, VEKSceneReader& reader, VEKPySceneInput& input);

// After the reading: raises what went wrong, if anything (the file object's own exception, a
// FileError, a ParseError).
void VEKPyRaiseIfSceneFailed(const VEKSceneReader& reader, VEKPySceneInput& input);

#endif
