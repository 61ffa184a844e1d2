// SPDX-License-Identifier: MIT
#include "VEKSceneReadout.h"

#include "VEKOrvoLightServices.h"

#include <cstddef>
#include <cstdio>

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

std::string WithName(unsigned int code, const std::string& name) {
  std::string text = std::to_string(code);
  return name.empty() ? text : text + "(" + name + ")";
}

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

std::string VEKThicknessText(unsigned int width) {
  VEKUnicodeString text;
  text.BuildFromNum(static_cast<double>(VEKGetMMThickness(static_cast<int>(width), 1)), "%g");
  return text.ToUtf8();
}

std::string VEKDescribeReadout(const VEKReadout& readout) {
  std::string words;
  auto add = [&words](const std::string& word) { words += (words.empty() ? "" : " ") + word; };
  if (readout.colorSet) {
    add("colour=" + std::to_string(readout.red) + "," + std::to_string(readout.green) + "," +
        std::to_string(readout.blue));
  }
  if (readout.colorReset) {
    add("colour=reset");
  }
  if (readout.opacitySet) {
    add("opacity=" + std::to_string(readout.alpha));
  }
  if (readout.lineTypeSet) {
    add("lineType=" + WithName(readout.lineType, VEKLineTypeName(readout.lineType)));
  }
  if (readout.widthSet) {
    add("width=" + WithName(readout.width, VEKThicknessText(readout.width) + "mm"));
  }
  if (readout.symbolSet) {
    add("symbol=" + WithName(readout.symbol, VEKSymbolName(readout.symbol)));
  }
  if (readout.showSet) {
    add("show=" + WithName(static_cast<unsigned>(readout.show),
                           readout.show == VEK_SHOW ? "shown" : "hidden"));
  }
  if (readout.pickSet) {
    add("pick=" + WithName(static_cast<unsigned>(readout.pick),
                           readout.pick == VEK_PICK ? "pickable" : "not-pickable"));
  }
  return words.empty() ? "nothing set" : words;
}
