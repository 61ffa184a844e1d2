// SPDX-License-Identifier: MIT
// diff_scenes: two scenes compared by the scene library, the GIL released while it reads and
// compares, each change handed out as a SceneChange named tuple.
#include "VEKPyBindings.h"
#include "VEKPySceneSource.h"
#include "VEKSceneDiff.h"

#include <memory>
#include <string>

namespace {

// A scene to compare: its reader, opened on a path or on a file object.
struct Source {
  VEKPySceneInput input; // outlives the reader, which reads from it
  VEKSceneReader reader;

  explicit Source(const py::object& source) { VEKPyOpenScene(source, reader, input); }

  // Raises what went wrong in reading, if anything.
  void RaiseIfFailed() { VEKPyRaiseIfSceneFailed(reader, input); }
};

py::object TextOrNone(const std::string& text) {
  return text.empty() ? py::object(py::none()) : py::object(py::str(text));
}

py::list DiffScenes(const py::object& a, const py::object& b) {
  Source sourceA(a);
  Source sourceB(b);
  VEKSceneDiffOutcome outcome;
  {
    py::gil_scoped_release release;
    outcome = VEKCompareScenes(sourceA.reader, sourceB.reader);
  }
  sourceA.RaiseIfFailed();
  sourceB.RaiseIfFailed();
  const py::object type = py::module_::import("vekorvo._items").attr("SceneChange");
  py::list changes;
  for (const VEKSceneChange& change : outcome.changes) {
    py::list properties;
    for (const VEKScenePropertyChange& property : change.properties) {
      properties.append(py::make_tuple(property.property, TextOrNone(property.before),
                                       TextOrNone(property.after)));
    }
    const bool inA = change.what != VEKSceneChange::Added;
    const bool inB = change.what != VEKSceneChange::Removed;
    changes.append(type(VEKSceneChangeName(change.what), inB ? change.pathB : change.pathA,
                        VEKAttributeKindName(change.kind),
                        inA ? py::object(py::int_(change.placeA.line)) : py::object(py::none()),
                        inB ? py::object(py::int_(change.placeB.line)) : py::object(py::none()),
                        py::tuple(properties), TextOrNone(change.pathA),
                        TextOrNone(change.object)));
  }
  return changes;
}

} // namespace

void VEKPyBindDiff(py::module_& module) {
  module.def("diff_scenes", &DiffScenes, py::arg("a"), py::arg("b"),
             R"(diff_scenes(a, b)
--

The attribute elements of scene `b` compared with those of scene `a`.

Each source is a path (a file compressed by gzip read as such) or a binary file object. Elements of a named object match by its name
and their path below it, others by their path. Returns a list of SceneChange: the changed and
added elements in the order of `b`, then the removed ones in the order of `a`; empty when the
scenes read the same. A file that cannot be opened raises FileNotFoundError and the like, one
that cannot be read FileError, text that is not well-formed XML ParseError.)");
}
