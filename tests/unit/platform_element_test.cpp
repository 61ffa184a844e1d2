// SPDX-License-Identifier: MIT
// The writable element: attribute order and lookup, child iteration, copies and moves of trees,
// and deep trees that are copied, written, parsed and destroyed without recursion.
#include "VEKDescribe.h"
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The children of `element`, as GetFirstChildPosition and GetNextChild give them.
std::vector<const VEKLightXmlElementItf*> Children(const VEKLightXmlElementItf& element) {
  std::vector<const VEKLightXmlElementItf*> children;
  ChildPosition position = element.GetFirstChildPosition();
  while (position != nullptr) {
    const VEKLightXmlElementItf* child = element.GetNextChild(position);
    EXPECT_NE(child, nullptr);
    children.push_back(child);
  }
  EXPECT_EQ(element.GetNextChild(position), nullptr); // past the end: nothing more
  return children;
}

VEKLightXmlElement Leaf(const char* tag) {
  VEKLightXmlElement element;
  element.SetTagName(tag);
  return element;
}

TEST(LightXmlElement, StartsEmpty) {
  const VEKLightXmlElement element;
  EXPECT_STREQ(element.GetTagName().ToUtf8(), "");
  EXPECT_EQ(element.GetAttributeCount(), 0);
  EXPECT_EQ(element.GetChildCount(), 0);
  EXPECT_EQ(element.GetFirstChildPosition(), nullptr);
  ChildPosition none = nullptr;
  EXPECT_EQ(element.GetNextChild(none), nullptr);
  EXPECT_STREQ(element.GetAttribute("red").ToUtf8(), "");
  EXPECT_STREQ(element.GetAttribute("").ToUtf8(), "");
}

TEST(LightXmlElement, SetAttributeAddsAtTheEndOrReplacesInPlace) {
  VEKLightXmlElement element;
  element.SetTagName("Color");
  element.SetAttribute("red", "1");
  element.SetAttribute("green", "2");
  element.SetAttribute("blue", "3");
  EXPECT_EQ(VEKDescribe(element), "Color red=1 green=2 blue=3");
  element.SetAttribute("green", "20"); // keeps its place
  element.SetAttribute("alpha", "4");
  element.SetAttribute("red", ""); // an empty value is still a value
  EXPECT_EQ(VEKDescribe(element), "Color red= green=20 blue=3 alpha=4");
  element.SetAttribute("Red", "5"); // names compare exactly: another attribute
  EXPECT_EQ(VEKDescribe(element), "Color red= green=20 blue=3 alpha=4 Red=5");
  EXPECT_STREQ(element.GetAttribute("green").ToUtf8(), "20");
  EXPECT_STREQ(element.GetAttribute("Red").ToUtf8(), "5");
  EXPECT_STREQ(element.GetAttribute("GREEN").ToUtf8(), "");
  EXPECT_STREQ(element.GetAttribute("green ").ToUtf8(), "");
  EXPECT_STREQ(element.GetAttribute("absent").ToUtf8(), "");
  element.SetTagName("Tint");
  EXPECT_STREQ(element.GetTagName().ToUtf8(), "Tint");
}

TEST(LightXmlElement, IndexOutOfRangeGivesEmptyText) {
  VEKLightXmlElement element;
  element.SetAttribute("a", "1");
  element.SetAttribute("b", "2");
  for (const int i : {-1, 2, 3, INT_MAX, INT_MIN}) {
    EXPECT_STREQ(element.GetAttributeName(i).ToUtf8(), "") << i;
    EXPECT_STREQ(element.GetAttributeValue(i).ToUtf8(), "") << i;
    EXPECT_EQ(element.GetChild(i), nullptr) << i;
  }
  EXPECT_STREQ(element.GetAttributeName(1).ToUtf8(), "b");
  EXPECT_STREQ(element.GetAttributeValue(1).ToUtf8(), "2");
}

TEST(LightXmlElement, AddChildKeepsACopy) {
  VEKLightXmlElement parent = Leaf("Line");
  VEKLightXmlElement child = Leaf("Color");
  child.SetAttribute("red", "1");
  VEKLightXmlElement grandchild = Leaf("Deep");
  child.AddChild(grandchild);
  parent.AddChild(child);

  // Changing or destroying the source afterwards leaves the child alone.
  child.SetAttribute("red", "99");
  child.SetAttribute("green", "2");
  child.SetTagName("Changed");
  child.AddChild(grandchild);
  grandchild.SetTagName("AlsoChanged");
  child = VEKLightXmlElement();
  EXPECT_EQ(VEKDescribe(parent), "Line {Color red=1 {Deep}}");

  // Children come back in the order added, then the position is null.
  parent.AddChild(grandchild);
  VEKLightXmlElement third = Leaf("Third");
  parent.AddChild(third);
  const std::vector<const VEKLightXmlElementItf*> children = Children(parent);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_STREQ(children[0]->GetTagName().ToUtf8(), "Color");
  EXPECT_STREQ(children[1]->GetTagName().ToUtf8(), "AlsoChanged");
  EXPECT_STREQ(children[2]->GetTagName().ToUtf8(), "Third");
  EXPECT_STREQ(children[0]->GetAttribute("red").ToUtf8(), "1");
}

TEST(LightXmlElement, AddingItselfAddsACopyOfWhatItWas) {
  VEKLightXmlElement element = Leaf("Self");
  VEKLightXmlElement child = Leaf("Child");
  element.AddChild(child);
  element.AddChild(element);
  EXPECT_EQ(VEKDescribe(element), "Self {Child} {Self {Child}}");
  element.AddChild(*const_cast<VEKLightXmlElement*>(element.GetChild(0)));
  EXPECT_EQ(VEKDescribe(element), "Self {Child} {Self {Child}} {Child}");
}

TEST(LightXmlElement, CopiesAndMovesOfATree) {
  VEKLightXmlElement root = Leaf("Root");
  root.SetAttribute("k", "v");
  VEKLightXmlElement middle = Leaf("Middle");
  middle.SetAttribute("m", "1");
  VEKLightXmlElement leaf = Leaf("Leaf");
  middle.AddChild(leaf);
  middle.AddChild(leaf);
  root.AddChild(middle);
  root.AddChild(leaf);
  const std::string tree = "Root k=v {Middle m=1 {Leaf} {Leaf}} {Leaf}";
  ASSERT_EQ(VEKDescribe(root), tree);

  VEKLightXmlElement copy(root);
  EXPECT_EQ(VEKDescribe(copy), tree);
  copy.SetAttribute("k", "changed");
  copy.AddChild(leaf);
  EXPECT_EQ(VEKDescribe(root), tree);

  VEKLightXmlElement assigned = Leaf("Other");
  assigned.AddChild(leaf);
  assigned = root;
  EXPECT_EQ(VEKDescribe(assigned), tree);
  const VEKLightXmlElement& self = assigned;
  assigned = self;
  EXPECT_EQ(VEKDescribe(assigned), tree);

  VEKLightXmlElement moved(std::move(copy));
  EXPECT_EQ(VEKDescribe(moved), "Root k=changed {Middle m=1 {Leaf} {Leaf}} {Leaf} {Leaf}");
  VEKLightXmlElement moveAssigned = Leaf("Other");
  moveAssigned = std::move(moved);
  EXPECT_EQ(VEKDescribe(moveAssigned), "Root k=changed {Middle m=1 {Leaf} {Leaf}} {Leaf} {Leaf}");
  moved = root; // a moved-from element takes a new value
  EXPECT_EQ(VEKDescribe(moved), tree);

  // An element can take the value of one of its own descendants.
  assigned = *assigned.GetChild(0);
  EXPECT_EQ(VEKDescribe(assigned), "Middle m=1 {Leaf} {Leaf}");
  moveAssigned = std::move(*const_cast<VEKLightXmlElement*>(moveAssigned.GetChild(0)));
  EXPECT_EQ(VEKDescribe(moveAssigned), "Middle m=1 {Leaf} {Leaf}");
}

// ---- Deep trees: built, copied, written, parsed and destroyed without recursion.

constexpr int DEPTH_S = 100000;

// A chain of DEPTH nested elements, built in place through the children's positions.
VEKLightXmlElement DeepChain() {
  VEKLightXmlElement root = Leaf("n");
  VEKLightXmlElement* last = &root;
  for (int i = 1; i < DEPTH_S; ++i) {
    VEKLightXmlElement child = Leaf("n");
    child.SetAttribute("i", VEKUnicodeString(std::to_string(i).c_str()));
    last->AddChild(child);
    ChildPosition position = last->GetFirstChildPosition();
    last = static_cast<VEKLightXmlElement*>(last->GetNextChild(position));
  }
  return root;
}

int Depth(const VEKLightXmlElementItf& root) {
  int depth = 1;
  const VEKLightXmlElementItf* element = &root;
  for (ChildPosition position = element->GetFirstChildPosition(); position != nullptr;
       position = element->GetFirstChildPosition()) {
    element = element->GetNextChild(position);
    ++depth;
  }
  return depth;
}

TEST(DeepTree, CopiesWritesAndParsesWithoutRecursion) {
  VEKLightXmlElement root = DeepChain();
  ASSERT_EQ(Depth(root), DEPTH_S);
  {
    const VEKLightXmlElement copy(root);
    EXPECT_EQ(Depth(copy), DEPTH_S);
    VEKLightXmlElement assigned;
    assigned = copy;
    EXPECT_EQ(Depth(assigned), DEPTH_S);
  }
  std::string text;
  ASSERT_EQ(VEKWriteXml(root, text), S_OK);
  VEKLightXmlDocument document;
  ASSERT_EQ(document.Parse(text.data(), text.size()), S_OK);
  EXPECT_EQ(Depth(*document.GetRoot()), DEPTH_S);

  std::string bad = text;
  bad.resize(bad.size() - 4); // cut into the last end tags
  EXPECT_EQ(document.Parse(bad.data(), bad.size()), E_FAIL);
  EXPECT_EQ(document.GetRoot(), nullptr);

  VEKLightXmlElement parent = Leaf("p");
  parent.AddChild(root);
  EXPECT_EQ(Depth(parent), DEPTH_S + 1);
}

// ---- Many attributes: past a few, names are found through a hash index

// The attributes as the plain way keeps them: in order, each name searched from the start.
using Plain = std::vector<std::pair<std::string, std::string>>;

void SetPlain(Plain& plain, const std::string& name, const std::string& value) {
  for (auto& attribute : plain) {
    if (attribute.first == name) {
      attribute.second = value;
      return;
    }
  }
  plain.emplace_back(name, value);
}

// Compares every attribute by position and by name, and a name that is absent.
void ExpectSame(const VEKLightXmlElement& element, const Plain& plain, const std::string& where) {
  ASSERT_EQ(element.GetAttributeCount(), static_cast<int>(plain.size())) << where;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const int at = static_cast<int>(i);
    ASSERT_EQ(element.GetAttributeName(at).ToUtf8(), plain[i].first) << where << ", " << i;
    ASSERT_EQ(element.GetAttributeValue(at).ToUtf8(), plain[i].second) << where << ", " << i;
    ASSERT_EQ(element.GetAttribute(plain[i].first.c_str()).ToUtf8(), plain[i].second) << where;
  }
  EXPECT_STREQ(element.GetAttribute("absent").ToUtf8(), "") << where;
}

TEST(ManyAttributes, SetsAsThePlainSearchDoesAcrossTheIndexThreshold) {
  std::mt19937 random(5);
  // Names of 1 to 30 bytes (some alike in their first 8 or 16), values short and long.
  const auto name = [&](unsigned key) {
    return std::string(key % 3 == 0 ? "n" : "attribute-name-long-") + std::to_string(key);
  };
  for (const unsigned size : {1u, 4u, 5u, 15u, 16u, 17u, 18u, 33u, 64u, 65u, 300u}) {
    for (int round = 0; round < 20; ++round) {
      VEKLightXmlElement element;
      Plain plain;
      // About one set in three repeats a name already there.
      const unsigned sets = size + size / 2;
      for (unsigned i = 0; i < sets; ++i) {
        const std::string key = name(static_cast<unsigned>(random() % size));
        const std::string value = std::to_string(i) + std::string(random() % 2 ? 30 : 0, 'v');
        ASSERT_EQ(element.SetAttribute(key.c_str(), value.c_str()), S_OK);
        SetPlain(plain, key, value);
        if (i % 7 == 0) {
          ExpectSame(element, plain, "size " + std::to_string(size) + ", set " + std::to_string(i));
        }
      }
      const std::string where = "size " + std::to_string(size) + ", round " + std::to_string(round);
      ExpectSame(element, plain, where);

      // Copies and moves keep the index in step: later sets still find every name.
      VEKLightXmlElement copy(element);
      VEKLightXmlElement assigned;
      assigned = element;
      VEKLightXmlElement moved(std::move(element));
      for (VEKLightXmlElement* other : {&copy, &assigned, &moved}) {
        Plain expected = plain;
        for (unsigned i = 0; i < size; ++i) {
          const std::string key = name(static_cast<unsigned>(random() % (2 * size)));
          other->SetAttribute(key.c_str(), "again");
          SetPlain(expected, key, "again");
        }
        ExpectSame(*other, expected, where + ", after a copy or move");
      }
      // Setting a name to its own value, and to another attribute's text.
      if (!plain.empty()) {
        const VEKUnicodeString& first = moved.GetAttributeName(0);
        moved.SetAttribute(first, moved.GetAttributeValue(0));
        moved.SetAttribute(first, first);
        EXPECT_EQ(moved.GetAttribute(first), first) << where;
      }
    }
  }
}

TEST(ManyAttributes, AMillionAttributesAreSet) {
  constexpr int COUNT_S = 1000000;
  VEKLightXmlElement element;
  for (int i = 0; i < COUNT_S; ++i) {
    element.SetAttribute(("a" + std::to_string(i)).c_str(), "1");
  }
  for (int i = 0; i < COUNT_S; i += 2) {
    element.SetAttribute(("a" + std::to_string(i)).c_str(), "2");
  }
  ASSERT_EQ(element.GetAttributeCount(), COUNT_S);
  EXPECT_STREQ(element.GetAttributeName(COUNT_S - 1).ToUtf8(), "a999999");
  EXPECT_STREQ(element.GetAttributeValue(COUNT_S - 2).ToUtf8(), "2");
  EXPECT_STREQ(element.GetAttributeValue(COUNT_S - 1).ToUtf8(), "1");
  EXPECT_STREQ(element.GetAttribute("a123456").ToUtf8(), "2");
}

} // namespace
