// SPDX-License-Identifier: MIT
// Helpers shared by the fuzz targets: invariant checks that abort (so that libFuzzer keeps the
// input that broke them), a record that logs every setter call, snapshots of a record, and
// conversions between parsed and written element trees.
#ifndef VEK_FUZZ_SUPPORT_H
#define VEK_FUZZ_SUPPORT_H

#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"
#include "VEKVisPropertiesValues.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// Aborts with the failed condition: libFuzzer reports a crash and saves the input.
#define VEK_FUZZ_CHECK(condition)                                                                  \
  ((condition) ? static_cast<void>(0) : VEKFuzzFail(#condition, __FILE__, __LINE__))

[[noreturn]] inline void VEKFuzzFail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

// One setter call on a VEKLoggingRecord.
struct VEKSetterCall {
  enum Kind { COLOR, RESET_COLOR, OPACITY, LINE_TYPE, WIDTH, SYMBOL, SHOW, PICK, INHERITANCE };
  Kind kind;
  unsigned int value[3]; // the arguments, in order; unused ones are 0
  int mode;              // the trailing mode argument, where the setter has one
};

// A record that logs every setter call, then stores the value as the platform's record does.
class VEKLoggingRecord final : public VEKVisPropertiesValues {
public:
  HRESULT SetColor(unsigned int red, unsigned int green, unsigned int blue, int mode) override {
    calls.push_back({VEKSetterCall::COLOR, {red, green, blue}, mode});
    return VEKVisPropertiesValues::SetColor(red, green, blue, mode);
  }
  HRESULT ResetColor() override {
    calls.push_back({VEKSetterCall::RESET_COLOR, {0, 0, 0}, 0});
    return VEKVisPropertiesValues::ResetColor();
  }
  HRESULT SetOpacity(unsigned int alpha, int mode) override {
    calls.push_back({VEKSetterCall::OPACITY, {alpha, 0, 0}, mode});
    return VEKVisPropertiesValues::SetOpacity(alpha, mode);
  }
  HRESULT SetLineType(unsigned int code, int mode) override {
    calls.push_back({VEKSetterCall::LINE_TYPE, {code, 0, 0}, mode});
    return VEKVisPropertiesValues::SetLineType(code, mode);
  }
  HRESULT SetWidth(unsigned int index, int mode) override {
    calls.push_back({VEKSetterCall::WIDTH, {index, 0, 0}, mode});
    return VEKVisPropertiesValues::SetWidth(index, mode);
  }
  HRESULT SetSymbol(unsigned int code) override {
    calls.push_back({VEKSetterCall::SYMBOL, {code, 0, 0}, 0});
    return VEKVisPropertiesValues::SetSymbol(code);
  }
  HRESULT SetShowAttr(VEKShowAttribut state) override {
    calls.push_back({VEKSetterCall::SHOW, {static_cast<unsigned int>(state), 0, 0}, 0});
    return VEKVisPropertiesValues::SetShowAttr(state);
  }
  HRESULT SetPickAttr(VEKPickAttribut state) override {
    calls.push_back({VEKSetterCall::PICK, {static_cast<unsigned int>(state), 0, 0}, 0});
    return VEKVisPropertiesValues::SetPickAttr(state);
  }
  HRESULT SetInheritance(VEKVisPropertyType type, unsigned int flag) override {
    calls.push_back({VEKSetterCall::INHERITANCE, {static_cast<unsigned int>(type), flag, 0}, 0});
    return VEKVisPropertiesValues::SetInheritance(type, flag);
  }

  std::vector<VEKSetterCall> calls;
};

// What a record holds, read through its getters; a property it does not hold reads as absent.
struct VEKRecordSnapshot {
  bool hasColor = false;
  unsigned int color[3] = {0, 0, 0};
  bool hasOpacity = false;
  unsigned int opacity = 0;
  bool hasLineType = false;
  unsigned int lineType = 0;
  bool hasWidth = false;
  unsigned int width = 0;
  bool hasSymbol = false;
  int symbol = 0;
  bool hasShow = false;
  int show = 0;
  bool hasPick = false;
  int pick = 0;

  bool operator==(const VEKRecordSnapshot& o) const {
    return hasColor == o.hasColor &&
           (!hasColor ||
            (color[0] == o.color[0] && color[1] == o.color[1] && color[2] == o.color[2])) &&
           hasOpacity == o.hasOpacity && (!hasOpacity || opacity == o.opacity) &&
           hasLineType == o.hasLineType && (!hasLineType || lineType == o.lineType) &&
           hasWidth == o.hasWidth && (!hasWidth || width == o.width) && hasSymbol == o.hasSymbol &&
           (!hasSymbol || symbol == o.symbol) && hasShow == o.hasShow &&
           (!hasShow || show == o.show) && hasPick == o.hasPick && (!hasPick || pick == o.pick);
  }
};

inline VEKRecordSnapshot VEKSnapshot(const VEKVisPropertiesValues& record) {
  VEKRecordSnapshot s;
  s.hasColor = record.GetColor(s.color[0], s.color[1], s.color[2]) == S_OK;
  s.hasOpacity = record.GetOpacity(s.opacity) == S_OK;
  s.hasLineType = record.GetLineType(s.lineType) == S_OK;
  s.hasWidth = record.GetWidth(s.width) == S_OK;
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  s.hasSymbol = record.GetSymbolType(symbol) == S_OK;
  s.symbol = static_cast<int>(symbol);
  VEKShowAttribut show = VEK_SHOW;
  s.hasShow = record.GetShowAttr(show) == S_OK;
  s.show = static_cast<int>(show);
  VEKPickAttribut pick = VEK_PICK;
  s.hasPick = record.GetPickAttr(pick) == S_OK;
  s.pick = static_cast<int>(pick);
  return s;
}

// Copies a parsed tree into a written one, without recursion. Attributes are set in document
// order, so duplicated names would collapse into one.
inline void VEKCopyTree(const VEKLightXmlParsedElement& source, VEKLightXmlElement& target) {
  std::vector<std::pair<const VEKLightXmlParsedElement*, VEKLightXmlElement*>> pending;
  pending.emplace_back(&source, &target);
  while (!pending.empty()) {
    const VEKLightXmlParsedElement* from = pending.back().first;
    VEKLightXmlElement* to = pending.back().second;
    pending.pop_back();
    to->SetTagName(from->GetTagName());
    for (int i = 0; i < from->GetAttributeCount(); ++i) {
      to->SetAttribute(from->GetAttributeName(i), from->GetAttributeValue(i));
    }
    // The children are added empty, then filled: their addresses are stable once all are in.
    std::vector<const VEKLightXmlParsedElement*> children;
    ChildPosition position = from->GetFirstChildPosition();
    while (position != nullptr) {
      children.push_back(
          static_cast<const VEKLightXmlParsedElement*>(from->GetNextChild(position)));
    }
    VEKLightXmlElement empty;
    for (std::size_t i = 0; i < children.size(); ++i) {
      to->AddChild(empty);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      // The child objects belong to `to`, which is not const: filling them is well defined.
      pending.emplace_back(children[i],
                           const_cast<VEKLightXmlElement*>(to->GetChild(static_cast<int>(i))));
    }
  }
}

// True when the written tree and the parsed tree have the same tags, attributes (in order) and
// children.
inline bool VEKSameTree(const VEKLightXmlElement& written, const VEKLightXmlParsedElement& parsed) {
  std::vector<std::pair<const VEKLightXmlElement*, const VEKLightXmlParsedElement*>> pending;
  pending.emplace_back(&written, &parsed);
  while (!pending.empty()) {
    const VEKLightXmlElement* a = pending.back().first;
    const VEKLightXmlParsedElement* b = pending.back().second;
    pending.pop_back();
    if (a->GetTagName() != b->GetTagName() || a->GetAttributeCount() != b->GetAttributeCount()) {
      return false;
    }
    for (int i = 0; i < a->GetAttributeCount(); ++i) {
      if (a->GetAttributeName(i) != b->GetAttributeName(i) ||
          a->GetAttributeValue(i) != b->GetAttributeValue(i)) {
        return false;
      }
    }
    ChildPosition position = b->GetFirstChildPosition();
    int i = 0;
    for (; position != nullptr; ++i) {
      const auto* child = static_cast<const VEKLightXmlParsedElement*>(b->GetNextChild(position));
      if (i >= a->GetChildCount() || child == nullptr) {
        return false;
      }
      pending.emplace_back(a->GetChild(i), child);
    }
    if (i != a->GetChildCount()) {
      return false;
    }
  }
  return true;
}

#endif
