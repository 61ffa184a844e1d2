// SPDX-License-Identifier: MIT
// Test doubles built on the platform's virtual classes: an element that records the calls made
// on it, a record whose getters answer as a test scripts them and which records every call, and
// a parsed element with any children, null ones included.
#ifndef VEK_TEST_DOUBLES_H
#define VEK_TEST_DOUBLES_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"
#include "VEKVisPropertiesValues.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// One line of text for a written element: tag name, attributes in order, children in braces,
// e.g. `Color red=10 green=20 blue=30 alpha=128` or `Line xsi:type=LineAttributes {Color ...}`.
std::string VEKDescribe(const VEKLightXmlElement& element);

// One line for what a record holds, read through its getters, e.g. ` color=1,2,3 width=7`.
std::string VEKDescribeRecord(const VEKVisPropertiesValues& record);

// An element that logs each SetTagName, SetAttribute and AddChild call, then does it:
//   "SetTagName(Line)", "SetAttribute(lineType=solid)", "AddChild(Color red=1 green=2 blue=3)".
class VEKRecordingElement : public VEKLightXmlElement {
public:
  HRESULT SetTagName(const VEKUnicodeString& name) override;
  HRESULT SetAttribute(const VEKUnicodeString& attributeName,
                       const VEKUnicodeString& value) override;
  HRESULT AddChild(VEKLightXmlElement& child) override;

  std::vector<std::string> calls;
};

// A record whose getters answer as scripted and which logs every call it receives, with the
// out-values as the caller preset them:
//   "GetColor(0,0,0)", "GetOpacity(255)", "GetLineType", "GetWidth", "GetSymbolType",
//   "GetShowAttr", "GetPickAttr", "GetInheritance(3,0)",
//   "SetColor(10,20,30,0)", "ResetColor", "SetOpacity(128,0)", "SetLineType(1,0)",
//   "SetWidth(5,0)", "SetSymbol(8)", "SetShowAttr(0)", "SetPickAttr(1)".
// Getters of line type, width, symbol, show and pick states log no preset: callers need not set
// one. A scripted answer with a non-zero result writes its out-values only if `writes` is set.
class VEKScriptedRecord : public VEKVisPropertiesValues {
public:
  struct Answer {
    HRESULT result = S_FALSE; // what the getter returns
    bool writes = false;      // with a non-zero result: write the values all the same
    std::uint32_t value[3] = {0, 0, 0};
  };

  // Scripting helpers: the getter returns S_OK and fills in these values.
  void GiveColor(unsigned r, unsigned g, unsigned b) { color = Answer{S_OK, false, {r, g, b}}; }
  void GiveOpacity(unsigned a) { opacity = Answer{S_OK, false, {a, 0, 0}}; }
  void GiveLineType(unsigned code) { lineType = Answer{S_OK, false, {code, 0, 0}}; }
  void GiveWidth(unsigned index) { width = Answer{S_OK, false, {index, 0, 0}}; }
  void GiveSymbol(int code) { symbol = Answer{S_OK, false, {static_cast<std::uint32_t>(code)}}; }
  void GiveShow(int state) { show = Answer{S_OK, false, {static_cast<std::uint32_t>(state)}}; }
  void GivePick(int state) { pick = Answer{S_OK, false, {static_cast<std::uint32_t>(state)}}; }
  // GetInheritance for `type` returns S_OK with `flag`.
  void GiveInheritance(int type, unsigned flag) {
    inheritance[type] = Answer{S_OK, false, {flag, 0, 0}};
  }

  HRESULT GetColor(unsigned int& red, unsigned int& green, unsigned int& blue) const override;
  HRESULT GetOpacity(unsigned int& alpha) const override;
  HRESULT GetLineType(unsigned int& code) const override;
  HRESULT GetWidth(unsigned int& index) const override;
  HRESULT GetSymbolType(VEKSymbolType& code) const override;
  HRESULT GetShowAttr(VEKShowAttribut& state) const override;
  HRESULT GetPickAttr(VEKPickAttribut& state) const override;
  HRESULT GetInheritance(VEKVisPropertyType type, unsigned int& flag) const override;
  HRESULT SetColor(unsigned int red, unsigned int green, unsigned int blue, int mode) override;
  HRESULT ResetColor() override;
  HRESULT SetOpacity(unsigned int alpha, int mode) override;
  HRESULT SetLineType(unsigned int code, int mode) override;
  HRESULT SetWidth(unsigned int index, int mode) override;
  HRESULT SetSymbol(unsigned int code) override;
  HRESULT SetShowAttr(VEKShowAttribut state) override;
  HRESULT SetPickAttr(VEKPickAttribut state) override;
  HRESULT SetInheritance(VEKVisPropertyType type, unsigned int flag) override;

  Answer color, opacity, lineType, width, symbol, show, pick;
  Answer inheritance[8]; // by VEKVisPropertyType value 0..7
  mutable std::vector<std::string> calls;
};

// A parsed element with a tag name, attributes and children (borrowed; null ones allowed).
class VEKFakeElement : public VEKLightXmlElementItf {
public:
  VEKFakeElement() = default;
  explicit VEKFakeElement(const char* tag) : tagName(tag) {}
  VEKFakeElement(const char* tag, std::vector<std::pair<std::string, std::string>> attrs)
      : tagName(tag), attributes(std::move(attrs)) {}

  ChildPosition GetFirstChildPosition() const override;
  VEKLightXmlElementItf* GetNextChild(ChildPosition& position) const override;
  const VEKUnicodeString& GetTagName() const override { return tagName; }
  const VEKUnicodeString& GetAttribute(const VEKUnicodeString& attributeName) const override;

  VEKUnicodeString tagName;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<VEKLightXmlElementItf*> children;
  mutable std::vector<std::string> attributeReads; // names asked for, in order

private:
  mutable std::deque<VEKUnicodeString> values_; // keeps returned texts alive, never moved
};

#endif
