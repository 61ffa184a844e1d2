// SPDX-License-Identifier: MIT
// Bytes -> a choice of elements (a depth, or a selector), a sequence of chunk sizes, and a
// document -> the stream reader (its chunk size changed before every Next) and Parse. Checks
// that both give the same verdict, message and place, and that the stream hands out the very
// elements (places included) and ancestors that Parse's tree holds; and that expat's verdict is
// the same, but for the differences the shared predicates allow.
#include "VEKFuzzSupport.h"

#include "VEKDescribe.h"
#include "VEKExpatOracle.h"
#include "VEKLightXmlDocument.h"
#include "VEKXmlStreamReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Chooses elements that have an attribute, at any depth.
bool HasAttribute(void*, const VEKLightXmlParsedElement& element, std::size_t) {
  return element.GetAttributeCount() > 0;
}

// What the stream should hand out from Parse's tree: ancestors' heads, then the subtree.
void Expected(const VEKLightXmlParsedElement& root, std::size_t wanted, bool selector,
              std::vector<std::string>& out) {
  struct Step {
    const VEKLightXmlParsedElement* element;
    std::size_t depth;
    bool leave; // closes the element: its head leaves the ancestors
  };
  std::vector<Step> pending{{&root, 0, false}};
  std::string ancestors;
  std::vector<std::size_t> marks;
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    if (step.leave) {
      ancestors.resize(marks.back());
      marks.pop_back();
      continue;
    }
    const bool chosen =
        selector ? HasAttribute(nullptr, *step.element, step.depth) : step.depth == wanted;
    if (chosen) {
      out.push_back(ancestors + VEKDescribeSubtree(*step.element));
      continue;
    }
    marks.push_back(ancestors.size());
    ancestors += "^" + VEKDescribeHead(*step.element) + "\n";
    pending.push_back({step.element, step.depth, true});
    std::vector<const VEKLightXmlParsedElement*> children;
    ChildPosition position = step.element->GetFirstChildPosition();
    while (position != nullptr) {
      children.push_back(
          static_cast<const VEKLightXmlParsedElement*>(step.element->GetNextChild(position)));
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back({*child, step.depth + 1, false});
    }
  }
}

std::size_t ChunkSize(std::uint8_t byte) {
  return byte < 240 ? std::size_t{1} + byte % 80 : std::size_t{1} << (byte - 230);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::size_t depth = data[0] % 4;
  const bool selector = (data[0] & 0x80) != 0;
  const std::size_t sizes = 1 + data[1] % 8;
  if (size < 2 + sizes) {
    return 0;
  }
  const std::uint8_t* chunkBytes = data + 2;
  // An exact-size copy, so that a read past the end is seen.
  const std::size_t length = size - 2 - sizes;
  std::unique_ptr<char[]> text(new char[length + 1]);
  std::memcpy(text.get(), data + 2 + sizes, length);

  VEKLightXmlDocument document;
  const HRESULT parsed = document.Parse(text.get(), length);
  VEK_FUZZ_CHECK(parsed == S_OK || parsed == E_FAIL);
  VEK_FUZZ_CHECK((parsed == S_OK) == (document.GetRoot() != nullptr));
  VEK_FUZZ_CHECK((parsed == S_OK) == (document.GetErrorMessage().GetSizeInBytes() == 0));
  std::vector<std::string> expected;
  if (parsed == S_OK) {
    Expected(*document.GetRoot(), depth, selector, expected);
  }

  VEKXmlStreamReader reader;
  VEK_FUZZ_CHECK(reader.OpenText(text.get(), length) == S_OK);
  if (selector) {
    reader.SetSelector(HasAttribute, nullptr);
  } else {
    reader.SetDepth(depth);
  }
  std::size_t handedOut = 0;
  HRESULT result = S_OK;
  std::uint64_t bytesRead = 0;
  for (;;) {
    reader.SetChunkSize(ChunkSize(chunkBytes[handedOut % sizes]));
    const VEKLightXmlParsedElement* element = nullptr;
    result = reader.Next(element);
    VEK_FUZZ_CHECK(reader.GetBytesRead() >= bytesRead && reader.GetBytesRead() <= length);
    bytesRead = reader.GetBytesRead();
    if (result != S_OK) {
      VEK_FUZZ_CHECK(element == nullptr);
      break;
    }
    std::string got;
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      got += "^" + VEKDescribeHead(*reader.GetAncestor(i)) + "\n";
    }
    got += VEKDescribeSubtree(*element);
    // Before a fault the stream may hand out elements that Parse, which keeps no tree, has not.
    if (parsed == S_OK) {
      VEK_FUZZ_CHECK(handedOut < expected.size() && got == expected[handedOut]);
    }
    ++handedOut;
  }
  VEK_FUZZ_CHECK(result == (parsed == S_OK ? S_FALSE : E_FAIL));
  VEK_FUZZ_CHECK(reader.GetTotalBytes() == length);
  if (parsed == S_OK) {
    VEK_FUZZ_CHECK(handedOut == expected.size());
    VEK_FUZZ_CHECK(reader.GetBytesRead() == length);
  } else {
    VEK_FUZZ_CHECK(reader.GetErrorMessage() == document.GetErrorMessage());
    const VEKXmlPlace a = reader.GetErrorPlace();
    const VEKXmlPlace b = document.GetErrorPlace();
    VEK_FUZZ_CHECK(a.offset == b.offset && a.line == b.line && a.column == b.column);
  }

  const std::string bytes(text.get(), length);
  const VEKExpatResult expat = VEKReadWithExpat(bytes, false);
  if (expat.accepted != (parsed == S_OK)) {
    VEK_FUZZ_CHECK(VEKAllowedExpatDifference(bytes, expat, parsed == S_OK,
                                             document.GetErrorMessage().ToUtf8(),
                                             document.GetErrorPlace().offset) != nullptr);
  }
  return 0;
}
