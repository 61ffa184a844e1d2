// SPDX-License-Identifier: MIT
// A stretch of scene reading done with the GIL released, ended after a few milliseconds so that
// the GIL is handed back and signals are seen in good time.
#ifndef VEK_PY_READ_SLICE_H
#define VEK_PY_READ_SLICE_H

#include "VEKSceneReader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

class VEKPyReadSlice {
public:
  explicit VEKPyReadSlice(const VEKSceneReader& reader)
      : reader_(reader), checkedBytes_(reader.BytesRead()) {}

  // True once the slice has lasted its time; called after each element. The clock is read
  // every 16 elements, or sooner when 64 KiB more of the source have been read, so that large
  // elements are not read 16 at a time between looks.
  bool Over() {
    const std::uint64_t bytes = reader_.BytesRead();
    if (++elements_ % 16 != 0 && bytes - checkedBytes_ < CHECK_BYTES_S) {
      return false;
    }
    checkedBytes_ = bytes;
    return std::chrono::steady_clock::now() - start_ > SLICE_TIME_S;
  }

private:
  static constexpr std::uint64_t CHECK_BYTES_S = 64U << 10U;
  static constexpr std::chrono::milliseconds SLICE_TIME_S{2};

  const VEKSceneReader& reader_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::uint64_t checkedBytes_;
  std::size_t elements_ = 0;
};

#endif
