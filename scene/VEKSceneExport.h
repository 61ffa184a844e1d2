// SPDX-License-Identifier: MIT
// Export macro of the scene library.
#ifndef VEK_SCENE_EXPORT_H
#define VEK_SCENE_EXPORT_H

#if defined(_WIN32)
#if defined(VEKORVOSCENE_BUILDING)
#define VEKSCENE_API __declspec(dllexport)
#else
#define VEKSCENE_API __declspec(dllimport)
#endif
#else
#define VEKSCENE_API __attribute__((visibility("default")))
#endif

// Marks a private member of an exported class that only the library itself calls: not exported.
#if defined(_WIN32)
#define VEKSCENE_LOCAL
#else
#define VEKSCENE_LOCAL __attribute__((visibility("hidden")))
#endif

#endif
