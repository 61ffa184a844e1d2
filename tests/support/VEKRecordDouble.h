// SPDX-License-Identifier: MIT
// A property record double: every member call is logged, shown to a hook (which may count,
// record or throw), then answered from a script (getters) or by the real record underneath.
#ifndef VEK_RECORD_DOUBLE_H
#define VEK_RECORD_DOUBLE_H

#include "VEKVisPropertiesValues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The members of a record, as a hook sees them.
enum class VEKRecordMember {
  GET_COLOR,
  GET_OPACITY,
  GET_LINE_TYPE,
  GET_WIDTH,
  GET_SYMBOL_TYPE,
  GET_SHOW_ATTR,
  GET_PICK_ATTR,
  GET_INHERITANCE,
  SET_COLOR,
  RESET_COLOR,
  SET_OPACITY,
  SET_LINE_TYPE,
  SET_WIDTH,
  SET_SYMBOL,
  SET_SHOW_ATTR,
  SET_PICK_ATTR,
  SET_INHERITANCE
};

// One call: the member and its arguments in order. A getter's arguments are the out-values as
// the caller preset them where the caller presets them (colour, opacity, inheritance flag, after
// the type); the other getters have none, as their out-values need not be set.
struct VEKRecordCall {
  // Holds the arguments in place: a call allocates nothing until it is logged.
  VEKRecordCall(VEKRecordMember called, std::initializer_list<std::int64_t> given);

  VEKRecordMember member;
  std::int64_t arguments[4] = {0, 0, 0, 0};
  std::size_t argumentCount = 0;

  bool IsGetter() const { return member <= VEKRecordMember::GET_INHERITANCE; }
  // The member's name, e.g. "GetColor".
  const char* Name() const;
  // The call as a line: "GetColor(0,0,0)", "GetLineType", "SetWidth(5,0)", "ResetColor".
  std::string Text() const;
};

// A getter's scripted answer.
struct VEKRecordAnswer {
  HRESULT result = S_FALSE;
  bool writes = false; // with a result other than S_OK: write `value` all the same
  std::uint32_t value[3] = {0, 0, 0};
};

class VEKRecordDouble : public VEKVisPropertiesValues {
public:
  using Answer = VEKRecordAnswer;
  using Hook = std::function<void(const VEKRecordCall&)>;

  // Scripting helpers: the getter returns S_OK with these values.
  void GiveColor(unsigned r, unsigned g, unsigned b) { color = Answer{S_OK, false, {r, g, b}}; }
  void GiveOpacity(unsigned a) { opacity = Answer{S_OK, false, {a, 0, 0}}; }
  void GiveLineType(unsigned code) { lineType = Answer{S_OK, false, {code, 0, 0}}; }
  void GiveWidth(unsigned index) { width = Answer{S_OK, false, {index, 0, 0}}; }
  void GiveSymbol(int code) { symbol = Answer{S_OK, false, {static_cast<std::uint32_t>(code)}}; }
  void GiveShow(int state) { show = Answer{S_OK, false, {static_cast<std::uint32_t>(state)}}; }
  void GivePick(int state) { pick = Answer{S_OK, false, {static_cast<std::uint32_t>(state)}}; }
  // GetInheritance for `type` (0 to 7) returns S_OK with `flag`.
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

  // Getter answers; a getter without one is answered by the real record.
  std::optional<Answer> color, opacity, lineType, width, symbol, show, pick;
  std::optional<Answer> inheritance[8]; // by VEKVisPropertyType value 0..7

  Hook hook;                              // sees every call once it is logged
  mutable std::vector<std::string> calls; // every call, as VEKRecordCall::Text gives it

private:
  // Logs `call` and shows it to the hook.
  void Enter(const VEKRecordCall& call) const;
};

// A record double whose getters give every property: colour 10, 20, 30, opacity 128, line type 2
// (dotted), width 5, symbol 7 (star), shown, pickable, and inheritance flag 1 for types 0 to 7.
VEKRecordDouble VEKFullRecordDouble();

#endif
