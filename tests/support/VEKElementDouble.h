// SPDX-License-Identifier: MIT
// Element doubles: a written element whose every write is logged and shown to a hook before it
// is done (and to a second hook after), and a parsed element with any tag, attributes and
// children (null ones included) whose every read is shown to a hook. A hook may count, note the
// element's state or throw.
#ifndef VEK_ELEMENT_DOUBLE_H
#define VEK_ELEMENT_DOUBLE_H

#include "VEKLightXmlElement.h"
#include "VEKLightXmlElementItf.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The members of the two element classes, as a hook sees them.
enum class VEKElementMember {
  SET_TAG_NAME,
  SET_ATTRIBUTE,
  ADD_CHILD,
  GET_FIRST_CHILD_POSITION,
  GET_NEXT_CHILD,
  GET_TAG_NAME,
  GET_ATTRIBUTE
};

// One call: the member and the arguments it has (a name, a value, a child).
struct VEKElementCall {
  VEKElementMember member;
  const VEKUnicodeString* name = nullptr;    // SetTagName, SetAttribute, GetAttribute
  const VEKUnicodeString* value = nullptr;   // SetAttribute
  const VEKLightXmlElement* child = nullptr; // AddChild

  // The member's name, e.g. "SetAttribute".
  const char* Name() const;
  // The call as a line: "SetTagName(Line)", "SetAttribute(lineType=solid)",
  // "AddChild(Color red=1 green=2 blue=3)", "GetAttribute(red)", "GetTagName".
  std::string Text() const;
};

using VEKElementHook = std::function<void(const VEKElementCall&)>;

// A written element that logs each SetTagName, SetAttribute and AddChild call in `calls` (unless
// `logs` is off: the log allocates), shows it to `hook`, does it, then shows it to `done`.
class VEKElementDouble : public VEKLightXmlElement {
public:
  HRESULT SetTagName(const VEKUnicodeString& name) override;
  HRESULT SetAttribute(const VEKUnicodeString& attributeName,
                       const VEKUnicodeString& value) override;
  HRESULT AddChild(VEKLightXmlElement& child) override;

  bool logs = true;
  std::vector<std::string> calls;
  VEKElementHook hook; // before each call
  VEKElementHook done; // after each call that returned

private:
  void Enter(const VEKElementCall& call);
  HRESULT Leave(const VEKElementCall& call, HRESULT result);
};

// A parsed element with a tag name, attributes and children (borrowed; null ones allowed). Every
// read is shown to `hook` first; the names of the attributes asked for are kept in order.
class VEKFakeElement : public VEKLightXmlElementItf {
public:
  VEKFakeElement() = default;
  explicit VEKFakeElement(const char* tag) : tagName(tag) {}
  VEKFakeElement(const char* tag, std::vector<std::pair<std::string, std::string>> attrs)
      : tagName(tag), attributes(std::move(attrs)) {}

  ChildPosition GetFirstChildPosition() const override;
  VEKLightXmlElementItf* GetNextChild(ChildPosition& position) const override;
  const VEKUnicodeString& GetTagName() const override;
  const VEKUnicodeString& GetAttribute(const VEKUnicodeString& attributeName) const override;

  VEKUnicodeString tagName;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<VEKLightXmlElementItf*> children;
  mutable std::vector<std::string> attributeReads; // names asked for, in order
  VEKElementHook hook;

private:
  void Enter(const VEKElementCall& call) const;

  mutable std::deque<VEKUnicodeString> values_; // keeps returned texts alive, never moved
};

#endif
