// SPDX-License-Identifier: MIT
#include "VEKTestDoubles.h"

#include <cstdint>

namespace {

// Turns elements and records into one line of text for tests to compare, and gives the doubles
// their behaviour. Each recording or scripted method pushes its log line before it does anything
// else, so a call shows in `calls` whatever result follows. Scripted getters then pass their
// Answer to Reply, which decides whether the caller's variables change. Scripted setters only log
// and return S_OK, so a value set is not what a getter later gives. The fake element hands out
// children through positions that encode an index, and owns the attribute texts it returns.
std::string Text(const VEKUnicodeString& text) {
  return text.ToUtf8();
}

std::string Number(std::uint32_t value) {
  return std::to_string(value);
}

} // namespace

// Calls itself for each child, so the call stack grows with the depth of the tree. GetChild's
// result is dereferenced at once, so a child at a valid index must not be null.
std::string VEKDescribe(const VEKLightXmlElement& element) {
  std::string out = Text(element.GetTagName());
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    out += " " + Text(element.GetAttributeName(i)) + "=" + Text(element.GetAttributeValue(i));
  }
  for (int i = 0; i < element.GetChildCount(); ++i) {
    out += " {" + VEKDescribe(*element.GetChild(i)) + "}";
  }
  return out;
}

// A part appears only when its getter returns S_OK, so a record whose getters all decline gives an
// empty string. Each part brings its own leading space.
std::string VEKDescribeRecord(const VEKVisPropertiesValues& record) {
  std::string out;
  unsigned r = 0, g = 0, b = 0, value = 0;
  if (record.GetColor(r, g, b) == S_OK) {
    out += " color=" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  }
  if (record.GetOpacity(value) == S_OK) {
    out += " opacity=" + std::to_string(value);
  }
  if (record.GetLineType(value) == S_OK) {
    out += " lineType=" + std::to_string(value);
  }
  if (record.GetWidth(value) == S_OK) {
    out += " width=" + std::to_string(value);
  }
  // The starting enumerator only initialises the variable; it is never printed unless the getter
  // returns S_OK.
  VEKSymbolType symbol = VEK_SYMBOL_DOT;
  if (record.GetSymbolType(symbol) == S_OK) {
    out += " symbol=" + std::to_string(symbol);
  }
  VEKShowAttribut show = VEK_SHOW;
  if (record.GetShowAttr(show) == S_OK) {
    out += " show=" + std::to_string(show);
  }
  VEKPickAttribut pick = VEK_PICK;
  if (record.GetPickAttr(pick) == S_OK) {
    out += " pick=" + std::to_string(pick);
  }
  return out;
}

HRESULT VEKRecordingElement::SetTagName(const VEKUnicodeString& name) {
  calls.push_back("SetTagName(" + Text(name) + ")");
  return VEKLightXmlElement::SetTagName(name);
}

HRESULT VEKRecordingElement::SetAttribute(const VEKUnicodeString& attributeName,
                                          const VEKUnicodeString& value) {
  calls.push_back("SetAttribute(" + Text(attributeName) + "=" + Text(value) + ")");
  return VEKLightXmlElement::SetAttribute(attributeName, value);
}

HRESULT VEKRecordingElement::AddChild(VEKLightXmlElement& child) {
  // The child is described as it stands at this call. Attributes or children given to it later do
  // not show in the log.
  calls.push_back("AddChild(" + VEKDescribe(child) + ")");
  return VEKLightXmlElement::AddChild(child);
}

namespace {

// Fills the out-values when the answer says so; returns the scripted result.
template <typename... Out> HRESULT Reply(const VEKScriptedRecord::Answer& answer, Out&... out) {
  // With any result but S_OK and `writes` unset, the caller's variables keep the values they came
  // in with.
  if (answer.result == S_OK || answer.writes) {
    // The comma fold runs left to right, so the first out-value takes value[0], the second
    // value[1] and the third value[2]. An Answer holds three values, so Reply can serve three
    // out-values at most.
    std::size_t i = 0;
    ((out = static_cast<Out>(answer.value[i++])), ...);
  }
  return answer.result;
}

} // namespace

HRESULT VEKScriptedRecord::GetColor(unsigned int& red, unsigned int& green,
                                    unsigned int& blue) const {
  // Logged before Reply, which may overwrite the three variables; afterwards the caller's presets
  // would be lost.
  calls.push_back("GetColor(" + Number(red) + "," + Number(green) + "," + Number(blue) + ")");
  return Reply(color, red, green, blue);
}

HRESULT VEKScriptedRecord::GetOpacity(unsigned int& alpha) const {
  calls.push_back("GetOpacity(" + Number(alpha) + ")");
  return Reply(opacity, alpha);
}

HRESULT VEKScriptedRecord::GetLineType(unsigned int& code) const {
  calls.push_back("GetLineType");
  return Reply(lineType, code);
}

HRESULT VEKScriptedRecord::GetWidth(unsigned int& index) const {
  calls.push_back("GetWidth");
  return Reply(width, index);
}

HRESULT VEKScriptedRecord::GetSymbolType(VEKSymbolType& code) const {
  calls.push_back("GetSymbolType");
  // The answer lands in a local int, and the caller's enum is assigned under the same condition
  // Reply uses. Without that second check an answer that writes nothing would still set the enum
  // to 0.
  int value = 0;
  const HRESULT hr = Reply(symbol, value);
  if (symbol.result == S_OK || symbol.writes) {
    code = static_cast<VEKSymbolType>(value);
  }
  return hr;
}

HRESULT VEKScriptedRecord::GetShowAttr(VEKShowAttribut& state) const {
  calls.push_back("GetShowAttr");
  int value = 0;
  const HRESULT hr = Reply(show, value);
  if (show.result == S_OK || show.writes) {
    state = static_cast<VEKShowAttribut>(value);
  }
  return hr;
}

HRESULT VEKScriptedRecord::GetPickAttr(VEKPickAttribut& state) const {
  calls.push_back("GetPickAttr");
  int value = 0;
  const HRESULT hr = Reply(pick, value);
  if (pick.result == S_OK || pick.writes) {
    state = static_cast<VEKPickAttribut>(value);
  }
  return hr;
}

HRESULT VEKScriptedRecord::GetInheritance(VEKVisPropertyType type, unsigned int& flag) const {
  calls.push_back("GetInheritance(" + std::to_string(static_cast<int>(type)) + "," + Number(flag) +
                  ")");
  const int index = static_cast<int>(type);
  // `inheritance` has eight entries, 0 to 7. Any other type is still logged, then gets S_FALSE
  // with `flag` untouched.
  if (index < 0 || index >= 8) {
    return S_FALSE;
  }
  return Reply(inheritance[index], flag);
}

HRESULT VEKScriptedRecord::SetColor(unsigned int red, unsigned int green, unsigned int blue,
                                    int mode) {
  calls.push_back("SetColor(" + Number(red) + "," + Number(green) + "," + Number(blue) + "," +
                  std::to_string(mode) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::ResetColor() {
  calls.push_back("ResetColor");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetOpacity(unsigned int alpha, int mode) {
  calls.push_back("SetOpacity(" + Number(alpha) + "," + std::to_string(mode) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetLineType(unsigned int code, int mode) {
  calls.push_back("SetLineType(" + Number(code) + "," + std::to_string(mode) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetWidth(unsigned int index, int mode) {
  calls.push_back("SetWidth(" + Number(index) + "," + std::to_string(mode) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetSymbol(unsigned int code) {
  calls.push_back("SetSymbol(" + Number(code) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetShowAttr(VEKShowAttribut state) {
  calls.push_back("SetShowAttr(" + std::to_string(static_cast<int>(state)) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetPickAttr(VEKPickAttribut state) {
  calls.push_back("SetPickAttr(" + std::to_string(static_cast<int>(state)) + ")");
  return S_OK;
}

HRESULT VEKScriptedRecord::SetInheritance(VEKVisPropertyType type, unsigned int flag) {
  calls.push_back("SetInheritance(" + std::to_string(static_cast<int>(type)) + "," + Number(flag) +
                  ")");
  return S_OK;
}

// A position is the index of the child it names, plus one, so that null means "no child".
ChildPosition VEKFakeElement::GetFirstChildPosition() const {
  return children.empty() ? nullptr : reinterpret_cast<ChildPosition>(std::uintptr_t{1});
}

VEKLightXmlElementItf* VEKFakeElement::GetNextChild(ChildPosition& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  // Null is index 0, and an index above the child count can remain from a list that has since
  // shrunk; both end the walk.
  if (index == 0 || index > children.size()) {
    position = nullptr;
    return nullptr;
  }
  // With three children, position 1 gives child 0 and moves on to 2, while position 3 gives child
  // 2 and becomes null. A child may itself be null, so a caller must end its loop on the position,
  // not on the returned pointer.
  position = index < children.size() ? reinterpret_cast<ChildPosition>(index + 1) : nullptr;
  return children[index - 1];
}

const VEKUnicodeString& VEKFakeElement::GetAttribute(const VEKUnicodeString& name) const {
  // Logged before the search, so names the element does not hold are recorded too.
  attributeReads.push_back(name.ToUtf8());
  for (const auto& attribute : attributes) {
    // The match is exact, and the first of two equal names wins.
    if (attribute.first == name.ToUtf8()) {
      // Every hit adds a text, even for a name read before. A deque does not move its elements
      // when it grows at the end, so references returned earlier stay valid as long as this
      // element lives.
      values_.emplace_back(attribute.second.c_str());
      return values_.back();
    }
  }
  return VEKEmptyString();
}
