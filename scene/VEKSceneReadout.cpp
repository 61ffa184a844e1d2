// SPDX-License-Identifier: MIT
#include "VEKSceneReadout.h"

#include "VEKOrvoLightServices.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// A record that notes each setter call in a readout before doing it.
class RecordingValues final : public VEKVisPropertiesValues {
public:
  // Holds a reference only, so the readout must outlive this object; VEKReadElement declares it
  // first for that reason.
  explicit RecordingValues(VEKReadout& readout) : readout_(readout) {}

  // The two colour flags exclude each other and the last call wins: a ResetColor followed by
  // SetColor(200, 40, 10) ends with colorSet true and colorReset false. The call is noted before
  // the base setter runs, so it stays noted whatever result that setter returns.
  HRESULT SetColor(unsigned int red, unsigned int green, unsigned int blue, int mode) override {
    readout_.colorSet = true;
    readout_.colorReset = false;
    readout_.red = red;
    readout_.green = green;
    readout_.blue = blue;
    return VEKVisPropertiesValues::SetColor(red, green, blue, mode);
  }
  // Leaves red, green and blue as an earlier SetColor left them, so they mean something only while
  // colorSet is true.
  HRESULT ResetColor() override {
    readout_.colorSet = false;
    readout_.colorReset = true;
    return VEKVisPropertiesValues::ResetColor();
  }
  // The mode goes on to the base setter but is not kept in the readout, as with the other setters
  // that take one.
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
  // Copies just the base part of the recorder, which is what the field holds. This has to come
  // after the reader has run, or the copy would miss what it set.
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
  // The text needs 11 bytes: "0x", eight digits and the terminator. 0x80070005, for example, gives
  // "0x80070005"; the cast is there because %X takes an unsigned value.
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

// Compares whole names with letter case counted, and the first match wins. `code` is left
// untouched when nothing matches, so callers must test the result before using it.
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
      // "%g" keeps six significant digits, which hides the noise of widening a float: 0.35f
      // becomes 0.34999999... as a double but still prints as "0.35".
      text.BuildFromNum(static_cast<double>(VEKGetMMThickness(width, 1)), "%g");
      texts[width] = text.ToUtf8();
    }
  }
};

const std::string& ThicknessOf(unsigned int width) {
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // for callers.
  static const ThicknessTexts TEXTS_S;
  // The index is unsigned, so one comparison covers the whole range: 63 gives the last text, 64
  // and above give the text of 0.
  return TEXTS_S.texts[width < 64 ? width : 0];
}

// Writes a description into a buffer on the stack through a pointer: one append in all, as an
// append of its own for each of a dozen small pieces costs more than the bytes.
class Words {
public:
  // Longer than any description: seven words of a name and at most three 10-digit numbers.
  static constexpr std::size_t ROOM_S = 320;

  void Word(std::string_view name) {
    if (p_ != text_) {
      *p_++ = ' ';
    }
    Put(name);
  }
  // Does not check the room left: everything written to one Words must fit in ROOM_S together. No
  // terminator is added, as Text goes by length.
  void Put(std::string_view text) {
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  void Put(char c) { *p_++ = c; }
  // to_chars returns the place just after the last digit, which becomes the new end of the text.
  void Number(unsigned int value) { p_ = std::to_chars(p_, text_ + ROOM_S, value).ptr; }
  // "CODE" or "CODE(NAME)".
  void WithName(unsigned int code, std::string_view name) {
    Number(code);
    if (!name.empty()) {
      Put('(');
      Put(name);
      Put(')');
    }
  }
  // Searches the table itself rather than through NameIn, which would make a temporary string for
  // each name. Code 3 named "dashed" gives "3(dashed)"; a code the table lacks is written as the
  // bare number.
  template <std::size_t N> void Code(const VEKOrvoNamedCode (&table)[N], unsigned int code) {
    for (const VEKOrvoNamedCode& entry : table) {
      if (entry.code == code) {
        WithName(code, std::string_view(entry.name->ToUtf8(), entry.name->GetSizeInBytes()));
        return;
      }
    }
    Number(code);
  }
  bool Empty() const { return p_ == text_; }
  // The view points into this object's buffer, so it must be used or copied before the object goes
  // away or is written to again.
  std::string_view Text() const { return std::string_view(text_, p_ - text_); }

private:
  char text_[ROOM_S];
  // Points into the object's own buffer, so a copy of a Words would still point into the
  // original's; hand it on by reference, as PutValue takes it.
  char* p_ = text_;
};

} // namespace

std::string VEKThicknessText(unsigned int width) {
  return ThicknessOf(width);
}

namespace {

// Writes the value of `property` into `words`; false, writing nothing, when the reader did not
// set it.
// The names of the properties, in the order of VEKReadProperty.
constexpr std::string_view READ_PROPERTY_NAMES_S[] = {"colour", "opacity", "lineType", "width",
                                                      "symbol", "show",    "pick"};

// Inlined into the description's loop, where the property is known at each step.
[[gnu::always_inline]] inline bool PutValue(Words& words, const VEKReadout& readout,
                                            VEKReadProperty property) {
  switch (property) {
  case VEKReadProperty::Colour:
    if (readout.colorSet) {
      words.Number(readout.red);
      words.Put(',');
      words.Number(readout.green);
      words.Put(',');
      words.Number(readout.blue);
      return true;
    }
    // Reached only when no colour is set; a reset counts as a value of its own, distinct from a
    // colour the reader never touched.
    if (readout.colorReset) {
      words.Put("reset");
      return true;
    }
    return false;
  case VEKReadProperty::Opacity:
    if (readout.opacitySet) {
      words.Number(readout.alpha);
    }
    return readout.opacitySet;
  case VEKReadProperty::LineType:
    if (readout.lineTypeSet) {
      words.Code(LINE_TYPE_NAMES_S, readout.lineType);
    }
    return readout.lineTypeSet;
  case VEKReadProperty::Width:
    if (readout.widthSet) {
      // The index is written as the reader set it, even outside the table: 10 gives "10(0.5mm)",
      // while 70 gives "70(0mm)".
      words.Number(readout.width);
      words.Put('(');
      words.Put(ThicknessOf(readout.width));
      words.Put("mm)");
    }
    return readout.widthSet;
  case VEKReadProperty::Symbol:
    if (readout.symbolSet) {
      words.Code(SYMBOL_NAMES_S, readout.symbol);
    }
    return readout.symbolSet;
  case VEKReadProperty::Show:
    if (readout.showSet) {
      // Any value other than VEK_SHOW is worded as hidden, with its number still written in front.
      words.WithName(static_cast<unsigned>(readout.show),
                     readout.show == VEK_SHOW ? "shown" : "hidden");
    }
    return readout.showSet;
  case VEKReadProperty::Pick:
    if (readout.pickSet) {
      words.WithName(static_cast<unsigned>(readout.pick),
                     readout.pick == VEK_PICK ? "pickable" : "not-pickable");
    }
    return readout.pickSet;
  }
  return false;
}

} // namespace

const char* VEKReadPropertyName(VEKReadProperty property) {
  // The views are made from string literals, so data() is a terminated string that lives as long
  // as the program. The property indexes the array unchecked, so the array must keep the order of
  // the enum.
  return READ_PROPERTY_NAMES_S[static_cast<std::size_t>(property)].data();
}

std::string VEKReadPropertyText(const VEKReadout& readout, VEKReadProperty property) {
  Words words;
  // The result can be ignored: a property that was not set writes nothing, and the empty text is
  // the answer.
  PutValue(words, readout, property);
  return std::string(words.Text());
}

void VEKAppendReadout(const VEKReadout& readout, std::string& out) {
  Words words;
  // One step a property, each with its property known, so that PutValue folds to its case.
  const auto step = [&words, &readout](VEKReadProperty property, bool set) {
    // The name and '=' are written before PutValue runs, so `set` must agree with PutValue's own
    // test; otherwise a name would stand with no value after it.
    if (set) {
      words.Word(READ_PROPERTY_NAMES_S[static_cast<std::size_t>(property)]);
      words.Put('=');
      PutValue(words, readout, property);
    }
  };
  // Colour counts as set after either call, as a reset is described too ("colour=reset"). The
  // order of these steps is the order of the words in the description.
  step(VEKReadProperty::Colour, readout.colorSet || readout.colorReset);
  step(VEKReadProperty::Opacity, readout.opacitySet);
  step(VEKReadProperty::LineType, readout.lineTypeSet);
  step(VEKReadProperty::Width, readout.widthSet);
  step(VEKReadProperty::Symbol, readout.symbolSet);
  step(VEKReadProperty::Show, readout.showSet);
  step(VEKReadProperty::Pick, readout.pickSet);
  // Adds to what `out` already holds, with no separator in between; a caller that joins several
  // descriptions puts in its own.
  out += words.Empty() ? std::string_view("nothing set") : words.Text();
}

std::string VEKDescribeReadout(const VEKReadout& readout) {
  std::string words;
  VEKAppendReadout(readout, words);
  return words;
}
