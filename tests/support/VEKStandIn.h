// SPDX-License-Identifier: MIT
// What the stand-ins for platform functions share. A test program that defines a platform
// function itself is asked by the module in its place: the module calls the platform through the
// dynamic linker, which binds the program's definition first. The stand-in answers from a script
// while one is installed and hands the call to the platform's own definition otherwise.
#ifndef VEK_STAND_IN_H
#define VEK_STAND_IN_H

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Installs `script` for the life of the object (one at a time, on one thread).
template <typename Script> class VEKStandIn {
public:
  explicit VEKStandIn(Script& script) { Installed() = &script; }
  ~VEKStandIn() { Installed() = nullptr; }
  VEKStandIn(const VEKStandIn&) = delete;
  VEKStandIn& operator=(const VEKStandIn&) = delete;

  // The script installed now, or null.
  static Script* Current() { return Installed(); }

private:
  // Test-only process-wide state: the module calls the stand-in with the platform's arguments
  // alone, so the script in force can only be found here.
  static Script*& Installed() {
    static Script* installed = nullptr;
    return installed;
  }
};

// The platform's own definition of a function that the program defines too, found by its
// symbol name in the libraries loaded after the program; aborts when there is none.
template <typename Function> Function VEKPlatformFunction(const char* symbolName) {
  void* symbol = dlsym(RTLD_NEXT, symbolName);
  if (symbol == nullptr) {
    std::fprintf(stderr, "the platform's %s was not found\n", symbolName);
    std::abort();
  }
  Function function = nullptr;
  static_assert(sizeof function == sizeof symbol, "function and object pointers differ");
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

#endif
