// SPDX-License-Identifier: MIT
#include "VEKSceneReadout.h"

#include "VEKOrvoLightServices.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// A record that notes each setter call in a readout before doing it.
class RecordingValues final : public VEKVisPropertiesValues {
public:
  explicit RecordingValues(VEKReadout& readout) : readout_(readout) {}

  HRESULT SetColor(unsigned int red, unsigned int green, unsigned int blue, int mode) override {
    readout_.colorSet = true;
    readout_.colorReset = false;
    readout_.red = red;
    readout_.green = green;
    readout_.blue = blue;
    return VEKVisPropertiesValues::SetColor(red, green, blue, mode);
  }
  HRESULT ResetColor() override {
    readout_.colorSet = false;
    readout_.colorReset = true;
    return VEKVisPropertiesValues::ResetColor();
  }
  HRESULT SetOpacity(unsigned int alpha, int mode) override {
    readout_.opacitySet = true;
    readout_.alpha = alpha;
    return VEKVisPropertiesValues::SetOpacity(alpha, mode);
  }
  HRESULT SetLineType(unsigned int code, int mode) override {
    readout_.lineTypeSet = true;
    readout_.lineType = code;
    return VEKVisPropertiesValues::SetLineType(code, mode);
  }
  HRESULT SetWidth(unsigned int index, int mode) override {
    readout_.widthSet = true;
    readout_.width = index;
    return VEKVisPropertiesValues::SetWidth(index, mode);
  }
  HRESULT SetSymbol(unsigned int code) override {
    readout_.symbolSet = true;
    readout_.symbol = code;
    return VEKVisPropertiesValues::SetSymbol(code);
  }
  HRESULT SetShowAttr(VEKShowAttribut state) override {
    readout_.showSet = true;
    readout_.show = state;
    return VEKVisPropertiesValues::SetShowAttr(state);
  }
  HRESULT SetPickAttr(VEKPickAttribut state) override {
    readout_.pickSet = true;
    readout_.pick = state;
    return VEKVisPropertiesValues::SetPickAttr(state);
  }

private:
  VEKReadout& readout_;
};

} // namespace

VEKReadout VEKReadElement(VEKAttributeKind kind, const VEKLightXmlElementItf& element) {
  VEKReadout readout;
  RecordingValues values(readout);
  readout.result = VEKReadAttributes(kind, element, values);
  readout.record = values;
  return readout;
}

std::string VEKResultName(HRESULT result) {
  switch (result) {
  case S_OK:
    return "S_OK";
  case S_FALSE:
    return "S_FALSE";
  case E_FAIL:
    return "E_FAIL";
  case E_INVALIDARG:
    return "E_INVALIDARG";
  case E_NOTIMPL:
    return "E_NOTIMPL";
  case E_OUTOFMEMORY:
    return "E_OUTOFMEMORY";
  default:
    break;
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

namespace {

template <std::size_t N> std::string NameIn(const VEKOrvoNamedCode (&table)[N], unsigned int code) {
  for (const VEKOrvoNamedCode& entry : table) {
    if (entry.code == code) {
      return entry.name->ToUtf8();
    }
  }
  return "";
}

template <std::size_t N>
bool CodeIn(const VEKOrvoNamedCode (&table)[N], const std::string& name, unsigned int& code) {
  for (const VEKOrvoNamedCode& entry : table) {
    if (name == entry.name->ToUtf8()) {
      code = entry.code;
      return true;
    }
  }
  return false;
}

} // namespace

std::string VEKLineTypeName(unsigned int code) {
  return NameIn(LINE_TYPE_NAMES_S, code);
}

bool VEKLineTypeCodeOf(const std::string& name, unsigned int& code) {
  return CodeIn(LINE_TYPE_NAMES_S, name, code);
}

std::string VEKSymbolName(unsigned int code) {
  return NameIn(SYMBOL_NAMES_S, code);
}

bool VEKSymbolCodeOf(const std::string& name, unsigned int& code) {
  return CodeIn(SYMBOL_NAMES_S, name, code);
}

namespace {

// The thickness texts of widths 0 to 63 (0 and any width outside the table: "0"), made once,
// as "%g" costs more than the rest of a readout's description.
struct ThicknessTexts {
  std::string texts[64];
  ThicknessTexts() {
    for (int width = 0; width < 64; ++width) {
      VEKUnicodeString text;
      text.BuildFromNum(static_cast<double>(VEKGetMMThickness(width, 1)), "%g");
      texts[width] = text.ToUtf8();
    }
  }
};

const std::string& ThicknessOf(unsigned int width) {
  static const ThicknessTexts TEXTS_S;
  return TEXTS_S.texts[width < 64 ? width : 0];
}

void AppendNumber(unsigned int value, std::string& out) {
  char digits[16];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

// "CODE" or "CODE(NAME)".
void AppendWithName(unsigned int code, const char* name, std::size_t size, std::string& out) {
  AppendNumber(code, out);
  if (size != 0) {
    out += '(';
    out.append(name, size);
    out += ')';
  }
}

template <std::size_t N>
void AppendCode(const VEKOrvoNamedCode (&table)[N], unsigned int code, std::string& out) {
  for (const VEKOrvoNamedCode& entry : table) {
    if (entry.code == code) {
      AppendWithName(code, entry.name->ToUtf8(), entry.name->GetSizeInBytes(), out);
      return;
    }
  }
  AppendNumber(code, out);
}

} // namespace

std::string VEKThicknessText(unsigned int width) {
  return ThicknessOf(width);
}

void VEKAppendReadout(const VEKReadout& readout, std::string& out) {
  const std::size_t from = out.size();
  const auto word = [&out, from](const char* name) {
    if (out.size() != from) {
      out += ' ';
    }
    out += name;
  };
  if (readout.colorSet) {
    word("colour=");
    AppendNumber(readout.red, out);
    out += ',';
    AppendNumber(readout.green, out);
    out += ',';
    AppendNumber(readout.blue, out);
  }
  if (readout.colorReset) {
    word("colour=reset");
  }
  if (readout.opacitySet) {
    word("opacity=");
    AppendNumber(readout.alpha, out);
  }
  if (readout.lineTypeSet) {
    word("lineType=");
    AppendCode(LINE_TYPE_NAMES_S, readout.lineType, out);
  }
  if (readout.widthSet) {
    word("width=");
    AppendNumber(readout.width, out);
    out += '(';
    out += ThicknessOf(readout.width);
    out += "mm)";
  }
  if (readout.symbolSet) {
    word("symbol=");
    AppendCode(SYMBOL_NAMES_S, readout.symbol, out);
  }
  if (readout.showSet) {
    word("show=");
    const char* name = readout.show == VEK_SHOW ? "shown" : "hidden";
    AppendWithName(static_cast<unsigned>(readout.show), name, std::strlen(name), out);
  }
  if (readout.pickSet) {
    word("pick=");
    const char* name = readout.pick == VEK_PICK ? "pickable" : "not-pickable";
    AppendWithName(static_cast<unsigned>(readout.pick), name, std::strlen(name), out);
  }
  if (out.size() == from) {
    out += "nothing set";
  }
}

std::string VEKDescribeReadout(const VEKReadout& readout) {
  std::string words;
  VEKAppendReadout(readout, words);
  return words;
}
