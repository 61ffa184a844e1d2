// SPDX-License-Identifier: MIT
#include "VEKRecordDouble.h"

#include <cstddef>
#include <type_traits>

namespace {

using Member = VEKRecordMember;

// Writes a scripted answer into the out-values when it says so; gives its result.
template <typename... Out> HRESULT Reply(const VEKRecordAnswer& answer, Out&... out) {
  // S_OK always writes, so `writes` matters only for other results. An answer with S_FALSE and
  // `writes` false leaves the caller's out-values as they were preset.
  if (answer.result == S_OK || answer.writes) {
    // The comma fold below visits the targets from left to right and shares this index, so
    // GetColor's red, green and blue take value[0], value[1] and value[2]. An answer has three
    // slots, so Reply can serve at most three out-values.
    std::size_t i = 0;
    const auto write = [&answer, &i](auto& target) {
      using Target = std::remove_reference_t<decltype(target)>;
      // Enum codes go back through int because the Give helpers store an int as uint32: a scripted
      // -1 is held as 4294967295 and becomes -1 again here.
      if constexpr (std::is_enum_v<Target>) {
        target = static_cast<Target>(static_cast<int>(answer.value[i++]));
      } else {
        target = static_cast<Target>(answer.value[i++]);
      }
    };
    (write(out), ...);
  }
  return answer.result;
}

// Relies on the implicit conversion of an unscoped enum to int, then widens to the argument type
// of the log.
std::int64_t Int(int value) {
  return value;
}

} // namespace

// `given` may hold at most four values, the size of `arguments`, and nothing checks this.
// SetColor, with three channels and a mode, already fills it.
VEKRecordCall::VEKRecordCall(VEKRecordMember called, std::initializer_list<std::int64_t> given)
    : member(called) {
  for (const std::int64_t argument : given) {
    arguments[argumentCount++] = argument;
  }
}

const char* VEKRecordCall::Name() const {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // member added without a name.
  switch (member) {
  case Member::GET_COLOR:
    return "GetColor";
  case Member::GET_OPACITY:
    return "GetOpacity";
  case Member::GET_LINE_TYPE:
    return "GetLineType";
  case Member::GET_WIDTH:
    return "GetWidth";
  case Member::GET_SYMBOL_TYPE:
    return "GetSymbolType";
  case Member::GET_SHOW_ATTR:
    return "GetShowAttr";
  case Member::GET_PICK_ATTR:
    return "GetPickAttr";
  case Member::GET_INHERITANCE:
    return "GetInheritance";
  case Member::SET_COLOR:
    return "SetColor";
  case Member::RESET_COLOR:
    return "ResetColor";
  case Member::SET_OPACITY:
    return "SetOpacity";
  case Member::SET_LINE_TYPE:
    return "SetLineType";
  case Member::SET_WIDTH:
    return "SetWidth";
  case Member::SET_SYMBOL:
    return "SetSymbol";
  case Member::SET_SHOW_ATTR:
    return "SetShowAttr";
  case Member::SET_PICK_ATTR:
    return "SetPickAttr";
  case Member::SET_INHERITANCE:
    return "SetInheritance";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

std::string VEKRecordCall::Text() const {
  std::string text = Name();
  // A call without arguments gets no parentheses, so an expected log line must read "ResetColor",
  // not "ResetColor()".
  if (argumentCount == 0) {
    return text;
  }
  for (std::size_t i = 0; i < argumentCount; ++i) {
    // For SetWidth with 5 and 0 the text grows from "SetWidth" to "SetWidth(5", then
    // "SetWidth(5,0", and the return adds the closing parenthesis.
    text += (i == 0 ? "(" : ",") + std::to_string(arguments[i]);
  }
  return text + ")";
}

// Logging comes before the hook, so a hook that throws still leaves its call in the log. The
// exception then leaves the member before it answers or changes the record. Const because the
// getters call it too, which is why `calls` is mutable.
void VEKRecordDouble::Enter(const VEKRecordCall& call) const {
  calls.push_back(call.Text());
  if (hook) {
    hook(call);
  }
}

HRESULT VEKRecordDouble::GetColor(unsigned int& red, unsigned int& green,
                                  unsigned int& blue) const {
  // The out-values are read here, before any answer is written, so the log shows what the caller
  // passed in. The caller must have set them.
  Enter({Member::GET_COLOR, {red, green, blue}});
  return color ? Reply(*color, red, green, blue)
               : VEKVisPropertiesValues::GetColor(red, green, blue);
}

HRESULT VEKRecordDouble::GetOpacity(unsigned int& alpha) const {
  Enter({Member::GET_OPACITY, {alpha}});
  // The qualified name calls the base version directly; a plain GetOpacity(alpha) would dispatch
  // back to this override without end.
  return opacity ? Reply(*opacity, alpha) : VEKVisPropertiesValues::GetOpacity(alpha);
}

HRESULT VEKRecordDouble::GetLineType(unsigned int& code) const {
  Enter({Member::GET_LINE_TYPE, {}});
  return lineType ? Reply(*lineType, code) : VEKVisPropertiesValues::GetLineType(code);
}

HRESULT VEKRecordDouble::GetWidth(unsigned int& index) const {
  Enter({Member::GET_WIDTH, {}});
  return width ? Reply(*width, index) : VEKVisPropertiesValues::GetWidth(index);
}

HRESULT VEKRecordDouble::GetSymbolType(VEKSymbolType& code) const {
  Enter({Member::GET_SYMBOL_TYPE, {}});
  return symbol ? Reply(*symbol, code) : VEKVisPropertiesValues::GetSymbolType(code);
}

HRESULT VEKRecordDouble::GetShowAttr(VEKShowAttribut& state) const {
  Enter({Member::GET_SHOW_ATTR, {}});
  return show ? Reply(*show, state) : VEKVisPropertiesValues::GetShowAttr(state);
}

HRESULT VEKRecordDouble::GetPickAttr(VEKPickAttribut& state) const {
  Enter({Member::GET_PICK_ATTR, {}});
  return pick ? Reply(*pick, state) : VEKVisPropertiesValues::GetPickAttr(state);
}

HRESULT VEKRecordDouble::GetInheritance(VEKVisPropertyType type, unsigned int& flag) const {
  // The type is logged before the range check, so a call with an unknown type shows up in the log
  // as well.
  Enter({Member::GET_INHERITANCE, {Int(type), flag}});
  const int index = static_cast<int>(type);
  // Guards the array of eight answers. A type such as 8 or -1, or one without a script, goes on to
  // the real record unchanged.
  if (index >= 0 && index < 8 && inheritance[index]) {
    return Reply(*inheritance[index], flag);
  }
  return VEKVisPropertiesValues::GetInheritance(type, flag);
}

// Setters change only the real record, not the script. After GiveColor(10, 20, 30), a SetColor(1,
// 2, 3, 0) is logged and passed on, yet GetColor still answers 10, 20, 30.
HRESULT VEKRecordDouble::SetColor(unsigned int red, unsigned int green, unsigned int blue,
                                  int mode) {
  Enter({Member::SET_COLOR, {red, green, blue, mode}});
  return VEKVisPropertiesValues::SetColor(red, green, blue, mode);
}

HRESULT VEKRecordDouble::ResetColor() {
  Enter({Member::RESET_COLOR, {}});
  return VEKVisPropertiesValues::ResetColor();
}

HRESULT VEKRecordDouble::SetOpacity(unsigned int alpha, int mode) {
  Enter({Member::SET_OPACITY, {alpha, mode}});
  return VEKVisPropertiesValues::SetOpacity(alpha, mode);
}

HRESULT VEKRecordDouble::SetLineType(unsigned int code, int mode) {
  Enter({Member::SET_LINE_TYPE, {code, mode}});
  return VEKVisPropertiesValues::SetLineType(code, mode);
}

HRESULT VEKRecordDouble::SetWidth(unsigned int index, int mode) {
  Enter({Member::SET_WIDTH, {index, mode}});
  return VEKVisPropertiesValues::SetWidth(index, mode);
}

HRESULT VEKRecordDouble::SetSymbol(unsigned int code) {
  Enter({Member::SET_SYMBOL, {code}});
  return VEKVisPropertiesValues::SetSymbol(code);
}

HRESULT VEKRecordDouble::SetShowAttr(VEKShowAttribut state) {
  Enter({Member::SET_SHOW_ATTR, {Int(state)}});
  return VEKVisPropertiesValues::SetShowAttr(state);
}

HRESULT VEKRecordDouble::SetPickAttr(VEKPickAttribut state) {
  Enter({Member::SET_PICK_ATTR, {Int(state)}});
  return VEKVisPropertiesValues::SetPickAttr(state);
}

HRESULT VEKRecordDouble::SetInheritance(VEKVisPropertyType type, unsigned int flag) {
  Enter({Member::SET_INHERITANCE, {Int(type), flag}});
  return VEKVisPropertiesValues::SetInheritance(type, flag);
}

VEKRecordDouble VEKFullRecordDouble() {
  VEKRecordDouble record;
  // The Give helpers only fill the script and do not pass through Enter, so the returned double
  // has an empty log and its underlying record has had no setter called.
  record.GiveColor(10, 20, 30);
  record.GiveOpacity(128);
  record.GiveLineType(2);
  record.GiveWidth(5);
  record.GiveSymbol(7);
  record.GiveShow(0);
  record.GivePick(1);
  // The bound must match the size of `inheritance`, as GiveInheritance indexes it without a check.
  for (int type = 0; type < 8; ++type) {
    record.GiveInheritance(type, 1);
  }
  return record;
}
