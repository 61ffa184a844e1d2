// SPDX-License-Identifier: MIT
// The extension module behind the `vekorvo` package.
#include "VEKOrvoLightServices.h"
#include "VEKPyBindings.h"

namespace {

// A vocabulary table as (code, name) pairs, in code order.
template <std::size_t N> py::list Table(const VEKOrvoNamedCode (&table)[N]) {
  py::list pairs;
  for (const VEKOrvoNamedCode& entry : table) {
    pairs.append(py::make_tuple(entry.code, entry.name->ToUtf8()));
  }
  return pairs;
}

} // namespace

PYBIND11_MODULE(_vekorvo, module) {
  module.doc() = "The compiled half of vekorvo; import vekorvo instead.";
  module.attr("__version__") = VEK_PY_VERSION;
  // Each docstring starts with its own signature, which inspect.signature() and help() read.
  py::options options;
  options.disable_function_signatures();
  VEKPyBindErrors(module);
  VEKPyBindRecord(module);
  VEKPyBindElement(module);
  VEKPyBindConverters(module);
  VEKPyBindScene(module);
  VEKPyBindSceneTable(module);
  VEKPyBindSceneWriter(module);
  VEKPyBindDiff(module);
  VEKPyBindEdit(module);
  module.def(
      "_line_type_names", [] { return Table(LINE_TYPE_NAMES_S); },
      "_line_type_names()\n--\n\nThe line type codes and names.");
  module.def(
      "_symbol_names", [] { return Table(SYMBOL_NAMES_S); },
      "_symbol_names()\n--\n\nThe symbol codes and names.");
}
