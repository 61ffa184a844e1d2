// SPDX-License-Identifier: MIT
#include "VEKElementDouble.h"

#include "VEKDescribe.h"

#include <cstdint>

namespace {

using Member = VEKElementMember;

} // namespace

const char* VEKElementCall::Name() const {
  switch (member) {
  case Member::SET_TAG_NAME:
    return "SetTagName";
  case Member::SET_ATTRIBUTE:
    return "SetAttribute";
  case Member::ADD_CHILD:
    return "AddChild";
  case Member::GET_FIRST_CHILD_POSITION:
    return "GetFirstChildPosition";
  case Member::GET_NEXT_CHILD:
    return "GetNextChild";
  case Member::GET_TAG_NAME:
    return "GetTagName";
  case Member::GET_ATTRIBUTE:
    return "GetAttribute";
  }
  // Reached only by a value outside the enumerators listed above.
  return "?";
}

std::string VEKElementCall::Text() const {
  std::string text = Name();
  // The child is tested before the name, because an AddChild call carries no name and would
  // otherwise end as the bare member name.
  if (child != nullptr) {
    return text + "(" + VEKDescribe(*child) + ")";
  }
  if (name == nullptr) {
    return text;
  }
  text += std::string("(") + name->ToUtf8();
  // Only SetAttribute fills in a value; SetTagName and GetAttribute show the name alone in the
  // brackets.
  if (value != nullptr) {
    text += std::string("=") + value->ToUtf8();
  }
  return text + ")";
}

// The log entry is made before the hook runs, so a call whose hook throws is still in `calls`
// although the write never took place. For AddChild the text shows the child as it was at that
// moment.
void VEKElementDouble::Enter(const VEKElementCall& call) {
  if (logs) {
    calls.push_back(call.Text());
  }
  if (hook) {
    hook(call);
  }
}

// The base class call is an argument of this one and so has finished by the time `done` runs,
// which therefore sees the element after the write. A failing result also gets here and is passed
// on unchanged; an exception from the hook or the write skips it.
HRESULT VEKElementDouble::Leave(const VEKElementCall& call, HRESULT result) {
  if (done) {
    done(call);
  }
  return result;
}

HRESULT VEKElementDouble::SetTagName(const VEKUnicodeString& name) {
  // The record only points at the caller's arguments, so a hook must copy whatever it wants to
  // keep after the call.
  const VEKElementCall call{Member::SET_TAG_NAME, &name};
  Enter(call);
  return Leave(call, VEKLightXmlElement::SetTagName(name));
}

HRESULT VEKElementDouble::SetAttribute(const VEKUnicodeString& attributeName,
                                       const VEKUnicodeString& value) {
  const VEKElementCall call{Member::SET_ATTRIBUTE, &attributeName, &value};
  Enter(call);
  return Leave(call, VEKLightXmlElement::SetAttribute(attributeName, value));
}

HRESULT VEKElementDouble::AddChild(VEKLightXmlElement& child) {
  const VEKElementCall call{Member::ADD_CHILD, nullptr, nullptr, &child};
  Enter(call);
  return Leave(call, VEKLightXmlElement::AddChild(child));
}

void VEKFakeElement::Enter(const VEKElementCall& call) const {
  if (hook) {
    hook(call);
  }
}

// A position is the index of the child it names, plus one, so that null means "no child".
ChildPosition VEKFakeElement::GetFirstChildPosition() const {
  Enter({Member::GET_FIRST_CHILD_POSITION});
  return children.empty() ? nullptr : reinterpret_cast<ChildPosition>(std::uintptr_t{1});
}

VEKLightXmlElementItf* VEKFakeElement::GetNextChild(ChildPosition& position) const {
  Enter({Member::GET_NEXT_CHILD});
  const auto index = reinterpret_cast<std::uintptr_t>(position);
  // A null position, or one beyond the list, gives null and ends the walk instead of reading
  // outside the vector.
  if (index == 0 || index > children.size()) {
    position = nullptr;
    return nullptr;
  }
  // With three children, position 1 gives children[0] and becomes 2, while position 3 gives
  // children[2] and becomes null. Since a child may itself be null, the end of a walk shows in the
  // position and not in the returned pointer.
  position = index < children.size() ? reinterpret_cast<ChildPosition>(index + 1) : nullptr;
  return children[index - 1];
}

const VEKUnicodeString& VEKFakeElement::GetTagName() const {
  Enter({Member::GET_TAG_NAME});
  return tagName;
}

const VEKUnicodeString& VEKFakeElement::GetAttribute(const VEKUnicodeString& name) const {
  Enter({Member::GET_ATTRIBUTE, &name});
  // Noted after the hook, so a read whose hook throws leaves no name here. Names that are not
  // found are noted too.
  attributeReads.push_back(name.ToUtf8());
  // With duplicated names the first one wins.
  for (const auto& attribute : attributes) {
    if (attribute.first == name.ToUtf8()) {
      // The caller gets a reference, so the text needs an object that outlives this call.
      // Appending to a deque leaves references to its elements valid, so texts from earlier reads
      // survive later ones.
      values_.emplace_back(attribute.second.c_str());
      return values_.back();
    }
  }
  return VEKEmptyString();
}
