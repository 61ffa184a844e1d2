// SPDX-License-Identifier: MIT
// The extension module behind the `vekorvo` package.
#include "VEKPyBindings.h"

PYBIND11_MODULE(_vekorvo, module) {
  module.doc() = "The compiled half of vekorvo; import vekorvo instead.";
  VEKPyBindErrors(module);
  VEKPyBindRecord(module);
  VEKPyBindElement(module);
  VEKPyBindConverters(module);
  VEKPyBindScene(module);
  VEKPyBindSceneWriter(module);
}
