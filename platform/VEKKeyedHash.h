// SPDX-License-Identifier: MIT
// A hash of names under a key that each process draws at random, for every hash table that text
// from outside fills: with a fixed, public hash, names chosen to fall into one bucket make each
// insertion and lookup walk all the others, and reading their document quadratic. The hash is
// SipHash with one round a word and three to finish (SipHash-1-3), a keyed function made for
// tables; internal, header-only, so that each library that uses it has it (and its key) inline.
#ifndef VEK_KEYED_HASH_H
#define VEK_KEYED_HASH_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>

// A key of 128 bits.
struct VEKHashKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

namespace vek_keyed_hash {

inline std::uint64_t Rotate(std::uint64_t x, int bits) noexcept {
  return (x << bits) | (x >> (64 - bits));
}

struct State {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  void Round() noexcept {
    v0 += v1;
    v1 = Rotate(v1, 13);
    v1 ^= v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotate(v1, 17);
    v1 ^= v2;
    v2 = Rotate(v2, 32);
  }
};

// The key of this process: drawn once, on first use, from the system's random source (or, where
// there is none, from the clock and an address) and never changed after.
inline VEKHashKey DrawKey() noexcept {
  try {
    std::random_device source;
    const auto word = [&source] {
      return (static_cast<std::uint64_t>(source()) << 32) ^ static_cast<std::uint64_t>(source());
    };
    return VEKHashKey{word(), word()};
  } catch (...) {
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    static const int anchor = 0;
    return VEKHashKey{now * 0x9E3779B97F4A7C15u,
                      reinterpret_cast<std::uintptr_t>(&anchor) ^ (now >> 17)};
  }
}

} // namespace vek_keyed_hash

// SipHash-c-d of the `size` bytes at `data` under `key`: `c` rounds a word, `d` to finish.
template <int C, int D>
std::uint64_t VEKSipHash(const VEKHashKey& key, const void* data, std::size_t size) noexcept {
  using vek_keyed_hash::State;
  State s{key.k0 ^ 0x736F6D6570736575u, key.k1 ^ 0x646F72616E646F6Du, key.k0 ^ 0x6C7967656E657261u,
          key.k1 ^ 0x7465646279746573u};
  const auto* bytes = static_cast<const unsigned char*>(data);
  const auto take = [&s](std::uint64_t word) {
    s.v3 ^= word;
    for (int i = 0; i < C; ++i) {
      s.Round();
    }
    s.v0 ^= word;
  };
  std::size_t left = size;
  for (; left >= 8; bytes += 8, left -= 8) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) { // little-endian on every machine
      word = (word << 8) | bytes[i];
    }
    take(word);
  }
  std::uint64_t last = static_cast<std::uint64_t>(size) << 56;
  for (std::size_t i = left; i-- > 0;) {
    last |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  }
  take(last);
  s.v2 ^= 0xFF;
  for (int i = 0; i < D; ++i) {
    s.Round();
  }
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// This process's key.
inline const VEKHashKey& VEKProcessHashKey() noexcept {
  static const VEKHashKey key = vek_keyed_hash::DrawKey();
  return key;
}

// The keyed hash of `size` bytes at `data`.
inline std::uint64_t VEKKeyedHash(const void* data, std::size_t size) noexcept {
  return VEKSipHash<1, 3>(VEKProcessHashKey(), data, size);
}

// The hasher of tables keyed by text (std::string, std::string_view).
struct VEKKeyedTextHash {
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(VEKKeyedHash(text.data(), text.size()));
  }
};

#endif
