// SPDX-License-Identifier: MIT
// The cache in front of a table of names: it finds what it was given for a text at an address
// while that text stays, and never an entry of other text, when the address comes back with
// another text or when two addresses share a slot. A run with the cache against the table alone
// gives the same entry at every step.
#include "VEKTextCache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Entry {
  VEKUnicodeString text;
};

constexpr unsigned BITS_S = 4;
using Cache = VEKTextCache<Entry, BITS_S>;

// A table of names: one entry a text, made on first use.
class Table {
public:
  const Entry* Intern(const VEKUnicodeString& text) {
    std::unique_ptr<Entry>& entry = entries_[std::string(text.ToUtf8(), text.GetSizeInBytes())];
    if (!entry) {
      entry = std::make_unique<Entry>(Entry{text});
    }
    return entry.get();
  }

private:
  std::map<std::string, std::unique_ptr<Entry>> entries_;
};

// The table's entry of `text` through the cache; `hits` counts those the cache found.
const Entry* Cached(Cache& cache, Table& table, const VEKUnicodeString& text, std::size_t& hits) {
  if (const Entry* found = cache.Find(text)) {
    ++hits;
    return found;
  }
  const Entry* entry = table.Intern(text);
  cache.Put(text, entry);
  return entry;
}

TEST(TextCache, FindsAnEntryOnlyWhileTheTextAtItsAddressStays) {
  const std::string longText = "a name longer than a short text holds";
  struct Case {
    const char* what;
    std::string before;
    std::string after; // the text then put at the same address
  };
  const Case cases[] = {
      {"one byte of a short text", "color", "colos"},
      {"a short text's size", "color", "colour"},
      {"the last byte of a long text", longText, longText.substr(0, longText.size() - 1) + "T"},
      {"a long text for a short one", longText, "c"},
      {"a short text for a long one", "c", longText},
      {"the empty text", "red", ""},
  };
  for (const Case& c : cases) {
    Table table;
    Cache cache;
    VEKUnicodeString source(c.before.data(), c.before.size());
    EXPECT_EQ(cache.Find(source), nullptr) << c.what;
    const Entry* before = table.Intern(source);
    cache.Put(source, before);
    EXPECT_EQ(cache.Find(source), before) << c.what;
    // An equal text elsewhere is not the text at this address.
    const VEKUnicodeString elsewhere(c.before.data(), c.before.size());
    EXPECT_EQ(cache.Find(elsewhere), nullptr) << c.what;

    source = VEKUnicodeString(c.after.data(), c.after.size());
    EXPECT_EQ(cache.Find(source), nullptr) << c.what;
    const Entry* after = table.Intern(source);
    cache.Put(source, after);
    EXPECT_EQ(cache.Find(source), after) << c.what;
  }
}

TEST(TextCache, TextsSharingASlotEvictEachOtherAndNeverFindTheOthersEntry) {
  // More texts than slots: some must share one.
  Table table;
  Cache cache;
  std::vector<VEKUnicodeString> texts;
  for (std::size_t i = 0; i < (std::size_t{1} << BITS_S) + 1; ++i) {
    texts.emplace_back(("name" + std::to_string(i)).c_str());
  }
  for (const VEKUnicodeString& text : texts) {
    cache.Put(text, table.Intern(text));
  }
  std::size_t found = 0;
  for (const VEKUnicodeString& text : texts) {
    const Entry* entry = cache.Find(text);
    EXPECT_TRUE(entry == nullptr || entry == table.Intern(text)) << text.ToUtf8();
    found += entry != nullptr ? 1 : 0;
  }
  EXPECT_LT(found, texts.size());
  EXPECT_GT(found, 0u);
}

// Random lookups over a pool of texts at fixed addresses, more than the slots, whose texts are
// now and then replaced in place: by another pool text, by one of the same size that differs
// in a byte, or by a long one. The cached way gives the plain way's entry at every step.
TEST(TextCache, GivesTheTablesEntryAtEveryStepOfARandomRun) {
  std::mt19937 random(20270102);
  const std::size_t poolSize = 3 * (std::size_t{1} << BITS_S);
  std::vector<VEKUnicodeString> pool;
  for (std::size_t i = 0; i < poolSize; ++i) {
    pool.emplace_back(("attr" + std::to_string(i % 20)).c_str()); // texts repeat at other places
  }
  Table table;
  Cache cache;
  std::size_t hits = 0;
  for (int step = 0; step < 200000; ++step) {
    VEKUnicodeString& text = pool[random() % poolSize];
    switch (random() % 16) {
    case 0:
      text = pool[random() % poolSize];
      break;
    case 1: {
      std::string bytes(text.ToUtf8(), text.GetSizeInBytes());
      bytes[random() % bytes.size()] ^= 1;
      text = VEKUnicodeString(bytes.data(), bytes.size());
      break;
    }
    case 2:
      text = VEKUnicodeString(
          ("a long attribute name, past a short text " + std::to_string(random() % 3)).c_str());
      break;
    default:
      break;
    }
    ASSERT_EQ(Cached(cache, table, text, hits), table.Intern(text)) << step << ' ' << text.ToUtf8();
  }
  // The cache's way was taken for a good share of them.
  EXPECT_GT(hits, 20000u);
}

} // namespace
