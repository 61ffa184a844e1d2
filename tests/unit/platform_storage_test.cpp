// SPDX-License-Identifier: MIT
// The platform's storage kit: stable blocks (references that survive growth past every block
// boundary, runs side by side, clear and free) and the small vector (across its inside room,
// copies, takes, an item of its own appended as it grows), each left as it was by a throw; and
// the element built on them left as it was when any allocation fails. This program replaces the
// global operator new, so that the n-th allocation of a guarded call can fail.
#include "VEKDescribe.h"
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKSmallVector.h"
#include "VEKStableBlocks.h"
#include "VEKXmlStreamReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The program's allocation state: while armed, the failAt-th allocation from now fails.
struct AllocationState {
  bool armed = false;
  std::size_t count = 0;
  std::size_t failAt = 0;
  bool failed = false;
  std::size_t live = 0; // blocks allocated and not freed yet, armed or not
};

AllocationState& Allocations() {
  static AllocationState state;
  return state;
}

} // namespace

void* operator new(std::size_t size) {
  AllocationState& state = Allocations();
  if (state.armed && ++state.count == state.failAt) {
    state.failed = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    ++state.live;
    return block;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
// Out of line, so that the compiler sees no free() of what operator new gave.
[[gnu::noinline]] void operator delete(void* block) noexcept {
  if (block != nullptr) {
    --Allocations().live;
    std::free(block);
  }
}
void operator delete[](void* block) noexcept {
  ::operator delete(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
  ::operator delete(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
  ::operator delete(block);
}

namespace {

// Runs `call` with its 1st, 2nd ... allocation failing until it completes, each run after
// `prepare()`. A failure comes out as std::bad_alloc and leaves `state()` as it was, or is
// absorbed (a teardown's list falls back to recursion) and the call ends as without it. Gives
// the number of failures tried.
std::size_t SweepAllocationFailures(
    const std::function<void()>& call, const std::function<std::string()>& state,
    const std::function<void()>& prepare = [] {}) {
  prepare();
  const std::string before = state();
  std::vector<std::string> absorbed;
  for (std::size_t failAt = 1;; ++failAt) {
    if (failAt != 1) {
      prepare();
    }
    AllocationState& allocations = Allocations();
    allocations.armed = true;
    allocations.count = 0;
    allocations.failAt = failAt;
    allocations.failed = false;
    bool threw = false;
    try {
      call();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = allocations.failed;
    allocations.armed = false;
    if (!failed) {
      for (const std::string& ended : absorbed) {
        EXPECT_EQ(ended, state());
      }
      return failAt - 1;
    }
    if (threw) {
      EXPECT_EQ(state(), before) << "allocation " << failAt << " failing";
    } else {
      absorbed.push_back(state());
    }
  }
}

// An item that counts its lives and throws when a negative one is copied; a made-empty one
// (the filler of a block) counts nothing.
struct Item {
  Item() noexcept = default;
  explicit Item(int v, int* lives) : value(v), alive(lives) { ++*alive; }
  Item(const Item& other) : value(other.value), alive(other.alive) {
    if (value < 0) {
      throw std::runtime_error("refused copy");
    }
    if (alive != nullptr) {
      ++*alive;
    }
  }
  Item(Item&& other) noexcept : value(other.value), alive(other.alive) {
    if (alive != nullptr) {
      ++*alive;
    }
  }
  Item& operator=(const Item&) = delete;
  ~Item() {
    if (alive != nullptr) {
      --*alive;
    }
  }
  int value = 0;
  int* alive = nullptr;
};

// ---- Stable blocks

// Appends 3000 items, keeping every address, and checks each after all of them, by index and in
// order; then frees everything.
template <std::uint32_t FIRST_S, std::uint32_t LIMIT_S> void CheckReferencesStayPut() {
  int lives = 0;
  VEKBlockTable<Item> table;
  VEKStableBlocks<Item, FIRST_S, LIMIT_S> blocks(table);
  std::vector<const Item*> addresses;
  for (int i = 0; i < 3000; ++i) {
    addresses.push_back(&blocks.Append(Item(i, &lives)));
  }
  ASSERT_EQ(blocks.GetSize(), 3000u);
  for (std::uint32_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(&blocks[i], addresses[i]) << FIRST_S << "/" << LIMIT_S << " item " << i;
    ASSERT_EQ(blocks[i].value, static_cast<int>(i));
  }
  int next = 0;
  blocks.ForEach([&](const Item& item) { EXPECT_EQ(item.value, next++); });
  EXPECT_EQ(next, 3000);
  EXPECT_EQ(lives, 3000);
  blocks.Free();
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(table.first, nullptr);
  EXPECT_TRUE(table.more.empty());
}

TEST(StableBlocks, ReferencesStayPutPastEveryBlockBoundary) {
  CheckReferencesStayPut<1, 256>();   // the element's children
  CheckReferencesStayPut<128, 128>(); // the parsed tree's elements
  CheckReferencesStayPut<4, 32>();
}

TEST(StableBlocks, AThrowOrAFailedBlockLeavesTheListAsItWas) {
  int lives = 0;
  VEKBlockTable<Item> table;
  VEKStableBlocks<Item, 1, 4> blocks(table);
  // At each size, one past a block boundary or inside a block, a refused copy changes nothing.
  for (int i = 0; i < 20; ++i) {
    const Item refused(-1, &lives);
    const std::size_t moreBlocks = table.more.size();
    EXPECT_THROW(blocks.Append(refused), std::runtime_error);
    EXPECT_EQ(blocks.GetSize(), static_cast<std::uint32_t>(i));
    EXPECT_EQ(table.first != nullptr, i != 0);
    EXPECT_EQ(table.more.size(), moreBlocks) << "a block left behind at " << i;
    SweepAllocationFailures([&] { blocks.Append(Item(i, &lives)); },
                            [&] { return std::to_string(blocks.GetSize()); });
  }
  EXPECT_EQ(lives, 20);
  blocks.PopBack(); // the last item alone in its block: the block goes
  EXPECT_EQ(table.more.size(), 5u);
  blocks.Free();
  EXPECT_EQ(lives, 0);
}

TEST(StableBlocks, RunsLieSideBySideAndAThrowTakesTheWholeRunBack) {
  int lives = 0;
  VEKBlockTable<Item> table;
  VEKStableBlocks<Item, 8, 8> blocks(table);
  const auto make = [&lives](std::uint32_t k) { return Item(static_cast<int>(k), &lives); };
  EXPECT_EQ(blocks.AppendRun(0, make), nullptr);
  const Item* three = blocks.AppendRun(3, make);
  const Item* five = blocks.AppendRun(5, make); // fills the first block exactly
  const Item* two = blocks.AppendRun(2, make);
  const Item* eight = blocks.AppendRun(8, make); // does not fit after `two`: the next block
  EXPECT_EQ(five, three + 3);
  EXPECT_EQ(two, &blocks[8]);
  EXPECT_EQ(eight, &blocks[16]);
  for (std::uint32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(eight[k].value, static_cast<int>(k));
  }
  EXPECT_EQ(blocks[10].alive, nullptr); // the rest of the block after `two`: empty items
  // A run whose fourth item fails to be made is taken back whole, the filler of its block too.
  const auto failing = [&lives](std::uint32_t k) {
    if (k == 3) {
      throw std::runtime_error("refused item");
    }
    return Item(static_cast<int>(k), &lives);
  };
  blocks.AppendRun(1, make);
  EXPECT_THROW(blocks.AppendRun(8, failing), std::runtime_error);
  EXPECT_EQ(blocks.GetSize(), 25u);
  EXPECT_EQ(table.more.size(), 3u);
  blocks.Free();
  EXPECT_EQ(lives, 0);
}

TEST(StableBlocks, ClearKeepsTheFirstBlockForTheNextItems) {
  int lives = 0;
  VEKBlockTable<Item> table;
  VEKStableBlocks<Item, 2, 4> blocks(table);
  for (int i = 0; i < 9; ++i) {
    blocks.Append(Item(i, &lives));
  }
  const Item* first = &blocks[0];
  blocks.Clear();
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(blocks.GetSize(), 0u);
  EXPECT_EQ(table.first, first);
  EXPECT_TRUE(table.more.empty());
  EXPECT_EQ(&blocks.Append(Item(7, &lives)), first);
  for (int i = 0; i < 5; ++i) {
    blocks.Append(Item(i, &lives));
  }
  EXPECT_EQ(blocks[5].value, 4);
  blocks.Free();
  EXPECT_EQ(lives, 0);
}

TEST(StableBlocks, ForgetEndsTheItemsWithoutTheirDestructors) {
  int lives = 0;
  VEKBlockTable<Item> table;
  VEKStableBlocks<Item, 4, 4> blocks(table);
  for (int i = 0; i < 6; ++i) {
    blocks.Append(Item(i, &lives));
  }
  blocks.Forget();
  blocks.Clear();
  EXPECT_EQ(lives, 6); // no destructor ran
  EXPECT_EQ(blocks.GetSize(), 0u);
  EXPECT_TRUE(table.more.empty());
  blocks.Forget();
  blocks.Free();
  EXPECT_EQ(table.first, nullptr);
}

// ---- Small vector

// The members an owner keeps for a small vector of N items, and the view over them.
template <std::uint32_t N, typename Growth = VEKSmallVectorDoubling> struct SmallOwner {
  SmallOwner() : items(reinterpret_cast<Item*>(room)) {}
  ~SmallOwner() { View().Clear(); }
  SmallOwner(const SmallOwner&) = delete;
  SmallOwner& operator=(const SmallOwner&) = delete;
  VEKSmallVector<Item, N, Growth> View() {
    return VEKSmallVector<Item, N, Growth>(items, size, capacity, reinterpret_cast<Item*>(room));
  }
  std::vector<int> Values() {
    std::vector<int> values;
    for (std::uint32_t i = 0; i < size; ++i) {
      values.push_back(items[i].value);
    }
    return values;
  }
  bool Inside() const { return items == reinterpret_cast<const Item*>(room); }

  Item* items;
  std::uint32_t size = 0;
  std::uint32_t capacity = N;
  alignas(Item) unsigned char room[N * sizeof(Item)];
};

std::vector<int> Range(int size) {
  std::vector<int> values;
  for (int i = 0; i < size; ++i) {
    values.push_back(i);
  }
  return values;
}

TEST(SmallVector, GrowsPastItsInsideRoomKeepingOrder) {
  for (const int size : {0, 3, 4, 5, 8, 9, 100}) {
    int lives = 0;
    {
      SmallOwner<4> owner;
      for (int i = 0; i < size; ++i) {
        owner.View().Append(Item(i, &lives));
      }
      EXPECT_EQ(owner.Values(), Range(size));
      EXPECT_EQ(owner.Inside(), size <= 4) << size;
      EXPECT_EQ(owner.View().GetTail() == nullptr, size <= 4) << size;
      EXPECT_EQ(lives, size);
    }
    EXPECT_EQ(lives, 0) << size;
  }
}

TEST(SmallVector, AppendsACopyOfItsOwnItemAsItGrows) {
  int lives = 0;
  SmallOwner<2> owner;
  owner.View().Append(Item(7, &lives));
  owner.View().Append(Item(8, &lives));
  for (int i = 0; i < 6; ++i) {
    owner.View().Append(owner.items[0]); // full at 2 and 4 and 8: made before the others move
  }
  EXPECT_EQ(owner.Values(), (std::vector<int>{7, 8, 7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(owner.capacity, 8u);
}

TEST(SmallVector, CopiesTakesAndClears) {
  for (const int size : {0, 2, 3, 7}) {
    int lives = 0;
    {
      SmallOwner<3> source;
      for (int i = 0; i < size; ++i) {
        source.View().Append(Item(i, &lives));
      }
      SmallOwner<3> copy;
      copy.View().CopyFrom(source.items, source.size);
      EXPECT_EQ(copy.Values(), Range(size));
      EXPECT_EQ(copy.capacity, size <= 3 ? 3u : static_cast<std::uint32_t>(size)); // exact room
      SmallOwner<3> taken;
      auto from = copy.View();
      const Item* heapItems = copy.Inside() ? nullptr : copy.items;
      taken.View().TakeFrom(from);
      EXPECT_EQ(taken.Values(), Range(size));
      EXPECT_TRUE(copy.Inside());
      EXPECT_EQ(copy.size, 0u);
      if (heapItems != nullptr) {
        EXPECT_EQ(taken.items, heapItems); // the block changed hands
      }
      taken.View().Clear();
      EXPECT_TRUE(taken.Inside());
      EXPECT_EQ(taken.capacity, 3u);
      EXPECT_EQ(lives, size);
    }
    EXPECT_EQ(lives, 0);
  }
}

TEST(SmallVector, AThrowOrAFailedBlockLeavesItAsItWas) {
  int lives = 0;
  SmallOwner<2> owner;
  for (int i = 0; i < 9; ++i) {
    // A refused copy inside, at the moment it grows, and in a heap block.
    const Item refused(-1, &lives);
    EXPECT_THROW(owner.View().Append(refused), std::runtime_error);
    EXPECT_EQ(owner.Values(), Range(i));
    SweepAllocationFailures([&] { owner.View().Append(Item(i, &lives)); },
                            [&] { return ::testing::PrintToString(owner.Values()); });
  }
  EXPECT_EQ(owner.Values(), Range(9));
  // A copy refused at its fifth item leaves the target empty and inside.
  owner.items[4].value = -1;
  SmallOwner<2> copy;
  EXPECT_THROW(copy.View().CopyFrom(owner.items, owner.size), std::runtime_error);
  EXPECT_EQ(copy.size, 0u);
  EXPECT_TRUE(copy.Inside());
  EXPECT_EQ(lives, 9);
}

// A growth that keeps TailBytes after the items: the tail moves with the block.
struct TailGrowth {
  static std::uint32_t Grown(std::uint32_t capacity) { return capacity + 3; }
  static std::size_t TailBytes(std::uint32_t capacity) { return capacity * sizeof(std::uint32_t); }
};

TEST(SmallVector, AHeapBlockHasTheTailItsGrowthAsksFor) {
  int lives = 0;
  SmallOwner<1, TailGrowth> owner;
  owner.View().Append(Item(0, &lives));
  EXPECT_EQ(owner.View().GetTail(), nullptr);
  for (int i = 1; i < 8; ++i) {
    owner.View().Append(Item(i, &lives));
    auto* tail = static_cast<std::uint32_t*>(owner.View().GetTail());
    ASSERT_EQ(static_cast<void*>(tail), static_cast<void*>(owner.items + owner.capacity));
    for (std::uint32_t k = 0; k < owner.capacity; ++k) {
      tail[k] = k; // all of it is the owner's: AddressSanitizer sees a write past it
    }
  }
  EXPECT_EQ(owner.capacity, 10u);
  EXPECT_EQ(owner.Values(), Range(8));
}

// ---- The element on the kit: every allocation of an edit or a copy may fail

// An element with `attributes` attributes and `children` children, each with one child.
VEKLightXmlElement Wide(int attributes, int children) {
  VEKLightXmlElement element;
  element.SetTagName("Wide");
  for (int i = 0; i < attributes; ++i) {
    element.SetAttribute(("a" + std::to_string(i)).c_str(), "a value long enough for the heap");
  }
  VEKLightXmlElement grandchild;
  grandchild.SetTagName("Grandchild");
  for (int i = 0; i < children; ++i) {
    VEKLightXmlElement child;
    child.SetTagName("Child");
    child.SetAttribute("i", std::to_string(i).c_str());
    child.AddChild(grandchild);
    element.AddChild(child);
  }
  return element;
}

TEST(StorageOfTheElement, AFailedAllocationLeavesTheElementAsItWas) {
  std::size_t failures = 0;
  VEKLightXmlElement element;
  // Attributes that fill the inside room, its first heap blocks, and the indexed block beyond.
  for (const int attributes : {3, 4, 8, 16, 17, 32}) {
    failures += SweepAllocationFailures(
        [&] { element.SetAttribute("added", "a value long enough for the heap"); },
        [&] { return VEKDescribe(element); }, [&] { element = Wide(attributes, 0); });
  }
  // Children that open blocks 0, 1, 2, 8 (the first of 256) and 9, or go into one.
  VEKLightXmlElement child = Wide(20, 2);
  for (const int children : {0, 1, 2, 3, 254, 255, 256, 510, 511}) {
    const VEKLightXmlElement start = Wide(0, children);
    failures +=
        SweepAllocationFailures([&] { element.AddChild(child); },
                                [&] { return VEKDescribe(element); }, [&] { element = start; });
  }
  // Copies of whole trees onto an element that has a tree of its own.
  const VEKLightXmlElement source = Wide(20, 300);
  const VEKLightXmlElement start = Wide(2, 2);
  failures += SweepAllocationFailures(
      [&] { element = source; }, [&] { return VEKDescribe(element); }, [&] { element = start; });
  EXPECT_EQ(VEKDescribe(element), VEKDescribe(source));
  EXPECT_GT(failures, 100u);
}

// ---- The parsed tree: its blocks go without a pass over them unless a value is long

// A root with 300 elements of three attributes (900 in blocks of 256) and one element of 300
// (a vector of its own); attribute `longAt`, counted through all of them, has a value too long
// to lie inside its string.
std::string TreeWithALongValueAt(int longAt) {
  std::string text = "<Root>";
  int attribute = 0;
  const auto value = [&] { return attribute++ == longAt ? std::string(40, 'x') : "v"; };
  for (int i = 0; i < 300; ++i) {
    text += "<E a=\"" + value() + "\" b=\"" + value() + "\" c=\"" + value() + "\"/>";
  }
  text += "<Many";
  for (int i = 0; i < 300; ++i) {
    text += " m" + std::to_string(i) + "=\"" + value() + "\"";
  }
  return text + "/></Root>";
}

TEST(StorageOfTheTree, ALongValueAnywhereIsFreedWithItsTree) {
  for (const int longAt : {-1, 0, 255, 256, 511, 899, 900, 1199}) {
    const std::string text = TreeWithALongValueAt(longAt);
    const std::size_t live = Allocations().live;
    {
      VEKLightXmlDocument document;
      ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
      ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK); // the first tree goes
      VEKXmlStreamReader reader;
      ASSERT_EQ(reader.OpenText(text.data(), text.size()), S_OK);
      const VEKLightXmlParsedElement* element = nullptr;
      std::size_t longValues = 0;
      while (reader.Next(element) == S_OK) { // each element goes at the next
        for (int i = 0; i < element->GetAttributeCount(); ++i) {
          longValues += element->GetAttributeValue(i).GetSizeInBytes() == 40 ? 1 : 0;
        }
      }
      EXPECT_EQ(longValues, longAt < 0 ? 0u : 1u) << longAt;
    }
    EXPECT_EQ(Allocations().live, live) << "blocks left by a tree with a long value at " << longAt;
  }
}

} // namespace
