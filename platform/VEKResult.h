// SPDX-License-Identifier: MIT
// Result codes shared by the platform and the module.
#ifndef VEK_RESULT_H
#define VEK_RESULT_H

#include <cstdint>

// A 32-bit result: negative values are failures, zero and positive values successes.
typedef std::int32_t HRESULT;

// Success.
#define S_OK (static_cast<HRESULT>(0))
// Success, with nothing (or only defaults) written.
#define S_FALSE (static_cast<HRESULT>(1))
// Not implemented: the input holds something the call does not convert.
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
// Unspecified failure.
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
// Out of memory.
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
// An argument is invalid.
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))

// True when `hr` reports success.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// True when `hr` reports failure.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#endif
