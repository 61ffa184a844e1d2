// SPDX-License-Identifier: MIT
// Starting the worker threads of a run: as many as asked for, or as many as the system gives.
#ifndef VEK_TOOL_THREADS_H
#define VEK_TOOL_THREADS_H

#include <system_error>
#include <thread>
#include <vector>

// Up to `count` threads, each running `work`; those that could be started (none: the caller
// does the work itself). The room for them is made first, so that nothing but a thread's
// start can fail.
template <typename Work> std::vector<std::thread> VEKStartThreads(unsigned count, Work work) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) {
      threads.emplace_back(work);
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for.
  }
  return threads;
}

#endif
