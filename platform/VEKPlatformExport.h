// SPDX-License-Identifier: MIT
// Export macro of the reference platform library.
#ifndef VEK_PLATFORM_EXPORT_H
#define VEK_PLATFORM_EXPORT_H

#if defined(_WIN32)
#if defined(VEKPLATFORM_BUILDING)
#define VEKPLATFORM_API __declspec(dllexport)
#else
#define VEKPLATFORM_API __declspec(dllimport)
#endif
#else
#define VEKPLATFORM_API __attribute__((visibility("default")))
#endif

// Marks a private member of an exported class that only the library itself calls: not exported.
#if defined(_WIN32)
#define VEKPLATFORM_LOCAL
#else
#define VEKPLATFORM_LOCAL __attribute__((visibility("hidden")))
#endif

#endif
