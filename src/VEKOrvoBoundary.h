// SPDX-License-Identifier: MIT
// The guard at every exported member: no exception leaves the module.
#ifndef VEK_ORVO_BOUNDARY_H
#define VEK_ORVO_BOUNDARY_H

#include "VEKResult.h"

#include <new>
#include <type_traits>

// Runs `body`, which returns an HRESULT, and turns any exception into a result code:
// E_OUTOFMEMORY for std::bad_alloc, E_FAIL for anything else.
template <typename Body> HRESULT VEKGuardBoundary(Body&& body) noexcept {
  static_assert(std::is_same<decltype(body()), HRESULT>::value, "the body must return HRESULT");
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

#endif
