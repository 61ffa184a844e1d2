// SPDX-License-Identifier: MIT
// Scene comparison: the attribute elements of two scenes matched with one another and compared
// by what their readers read, not by their texts.
//
// Matching. An element whose owner (the name attribute of it or of its nearest ancestor that
// has one) is named matches by that name and its path below the owner, so that named objects
// moved about still match; an element without an owner, or whose owner is the root, matches by
// its whole path (/Scene/Object[2]/LineAttributes[1]), so that a renamed scene still matches. A
// name that more than one element carries, in either scene, matches nothing by name: every element
// it owns, in both scenes, matches by its whole path. When several elements of a scene share a key,
// they match in document order.
//
// Memory. Both scenes are read whole before they are compared, an element at a time; each is
// kept as a compact item (its kind, place, path and owner's name, and the values its reader
// read, no parsed element): 72 bytes an element beside its path and owner's name, so two
// scenes of 10^6 elements with paths of 40 characters take some 250 MB, and the changes listed
// take more. Allocation failure throws std::bad_alloc.
#ifndef VEK_SCENE_DIFF_H
#define VEK_SCENE_DIFF_H

#include "VEKSceneExport.h"
#include "VEKSceneKind.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"

#include <cstdint>
#include <string>
#include <vector>

// One property that differs: its name ("kind", "result", "colour", "opacity", "lineType",
// "width", "symbol", "show", "pick") and its value before and after, as dump prints it
// ("200,40,10", "10(0.5mm)", "3(dashed)", "S_OK"); "" where the reader did not set it.
struct VEKScenePropertyChange {
  std::string property; // the property's name
  std::string before;   // its value in the first scene
  std::string after;    // its value in the second scene
};

// The properties in which `after` differs from `before`, in the order above (without "kind").
// A width compares by its index, so thicknesses "3.10" and "3.1" are the same.
VEKSCENE_API std::vector<VEKScenePropertyChange> VEKCompareReadouts(const VEKReadout& before,
                                                                    const VEKReadout& after);

// An element of the second scene that differs from its match in the first, that has no match
// there (Added), or an element of the first with no match in the second (Removed).
struct VEKSceneChange {
  // What befell the element.
  enum What { Changed, Added, Removed };
  What what = Changed;                               // changed, added or removed
  VEKAttributeKind kind = VEKAttributeKind::General; // in the second scene; the first's if removed
  std::string pathA;                                 // empty when added
  std::string pathB;                                 // empty when removed
  std::string object; // the owner's name it was matched by; empty when matched by path
  VEKXmlPlace placeA; // the start tag's place in the first scene (as VEKSceneElement gives it)
  VEKXmlPlace placeB; // in the second
  // Changed: what differs. Added: each property read, with `before` empty. Removed: each
  // property read, with `after` empty.
  std::vector<VEKScenePropertyChange> properties;
};

// The outcome of a comparison. `status` is Loaded when both scenes were read whole; otherwise
// the status of the scene that failed (the first if both), `failed` its name and `message` the
// reader's message, and `changes` is empty.
struct VEKSceneDiffOutcome {
  VEKSceneStatus status = VEKSceneStatus::Loaded; // Loaded, or the failed scene's status
  std::string failed;                             // the name of the scene that failed
  std::string message;                            // its reader's message
  // Changed and added elements in the order of the second scene, then the removed ones in the
  // order of the first.
  std::vector<VEKSceneChange> changes;
  std::uint64_t elementsA = 0; // attribute elements of the first scene
  std::uint64_t elementsB = 0; // of the second
  std::uint64_t equal = 0;     // matched and read the same
};

// Reads `a` and `b`, already opened by the caller and not yet read (paths are turned on), to
// their ends and compares them.
VEKSCENE_API VEKSceneDiffOutcome VEKCompareScenes(VEKSceneReader& a, VEKSceneReader& b);

#endif
