// SPDX-License-Identifier: MIT
// Scene comparison: the attribute elements of two scenes matched with one another and compared
// by what their readers read, not by their texts.
//
// Matching. An element whose owner (the name attribute of it or of its nearest ancestor that
// has one) is named matches by that name and its path below the owner, so that named objects
// moved about still match; an element without an owner, or whose owner is the root, matches by
// its whole path (/Scene/Object[2]/LineAttributes[1]), so that a renamed scene still matches.
// Below an owner, a path of more than VEKSceneReader::PATH_TAIL_STEPS_S steps keys by its last
// ones and how many come before them, as a path shortened past its bound keeps no more.
// Several elements with one key match in document order: the n-th with a key in the first scene
// matches the n-th with that key in the second.
//
// Memory and time. Both scenes are read in lockstep, an attribute element of each at a time,
// each scene parsed on a thread of its own a few batches of elements ahead. An element that
// finds no match at once waits, kept compact (its kind, place, path and owner's name and the
// values its reader read, no parsed element), until one with its key comes in the other scene
// or that scene ends; a change of the second scene waits for the elements before it that wait.
// Memory is so proportional to how far elements are displaced, not to the scenes: flat for a
// scene and its edited copy, or any two scenes in the same order, and for a scene against an
// empty one. An element added to the second scene waits for the end of the first and holds back
// the changes after it. Allocation failure throws std::bad_alloc, a thread that cannot be
// started std::system_error.
#ifndef VEK_SCENE_DIFF_H
#define VEK_SCENE_DIFF_H

#include "VEKSceneExport.h"
#include "VEKSceneKind.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"

#include <cstdint>
#include <functional>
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

// "changed", "added" or "removed".
VEKSCENE_API const char* VEKSceneChangeName(VEKSceneChange::What what);

// The outcome of a comparison. `status` is Loaded when both scenes were read whole; otherwise
// the status of the scene whose fault was met first (the first scene's when both are met at one
// step of the lockstep), `failed` its name and `message` the reader's message, and `changes` is
// empty.
struct VEKSceneDiffOutcome {
  VEKSceneStatus status = VEKSceneStatus::Loaded; // Loaded, or the failed scene's status
  std::string failed;                             // the name of the scene that failed
  std::string message;                            // its reader's message
  // Changed and added elements in the order of the second scene, then the removed ones in the
  // order of the first; left empty by the streaming form.
  std::vector<VEKSceneChange> changes;
  std::uint64_t elementsA = 0; // attribute elements of the first scene
  std::uint64_t elementsB = 0; // of the second
  std::uint64_t equal = 0;     // matched and read the same
};

// Reads `a` and `b`, already opened by the caller and not yet read (paths are turned on), to
// their ends and compares them, handing each change to `onChange` as soon as its place in the
// order (that of `changes`) is settled. The outcome carries the counts and the status but no
// changes; after a fault, the changes handed out so far are those settled before it. `a` and `b`
// are read on threads of their own until the call returns; `onChange` is called on the
// caller's, and what it throws ends the comparison and passes on to the caller.
VEKSCENE_API VEKSceneDiffOutcome
VEKCompareScenes(VEKSceneReader& a, VEKSceneReader& b,
                 const std::function<void(const VEKSceneChange&)>& onChange);

// The same, with the changes collected in the outcome's `changes` (empty after a fault).
VEKSCENE_API VEKSceneDiffOutcome VEKCompareScenes(VEKSceneReader& a, VEKSceneReader& b);

#endif
