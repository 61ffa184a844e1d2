// SPDX-License-Identifier: MIT
#include "VEKToolPreview.h"

#include "VEKUnicodeString.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// Layout of the sheet, in pixels.
constexpr double SHEET_WIDTH_S = 1200;
constexpr double MARGIN_S = 24;
// Holds the header's baselines at 30, 52 and 78 and the column headings at 106; DrawHeader must
// stay within it, since the summary starts right below.
constexpr double HEADER_HEIGHT_S = 112;
constexpr double ROW_HEIGHT_S = 56;   // a row without warnings
constexpr double WARNING_LINE_S = 15; // each warning adds this
constexpr double DRAWING_X_S = 300;   // start of the drawing column
constexpr double DRAWING_WIDTH_S = 240;
constexpr double TEXT_X_S = 570;       // start of the text column
constexpr double CENTRE_Y_S = 24;      // the drawing's axis, from the row's top
constexpr double SUMMARY_LINE_S = 18;  // a line of the summary
constexpr double SWATCH_WIDTH_S = 144; // a colour swatch with its values and count
constexpr double SWATCH_ROW_S = 22;
// Eight swatches of 144 px take 1152 px, which is the sheet's 1200 less a margin of 24 on each
// side.
constexpr std::size_t SWATCHES_PER_ROW_S = 8;
// Six full rows of swatches; SummaryHeight and DrawSummary both cap at this, so the space reserved
// fits what is drawn.
constexpr std::size_t SWATCHES_SHOWN_S = 48;

constexpr double PI_S = 3.14159265358979323846;

const char ABSENT_COLOUR_S[] = "#8c8c8c";
const char WARNING_COLOUR_S[] = "#a14d00";
const char ERROR_COLOUR_S[] = "#c00000";

// A number as SVG text, never with a locale's decimal comma.
std::string Num(double value) {
  // Six significant digits keep the file short: 1/3 is written as 0.333333.
  VEKUnicodeString text;
  text.BuildFromNum(value, "%.6g");
  return text.ToUtf8();
}

// Components above 255 are capped, so the text is a valid colour for whatever numbers come in.
std::string Rgb(unsigned int red, unsigned int green, unsigned int blue) {
  return "rgb(" + std::to_string(std::min(red, 255u)) + "," +
         std::to_string(std::min(green, 255u)) + "," + std::to_string(std::min(blue, 255u)) + ")";
}

// A count with a comma between each group of three digits: 1,234,567.
std::string Count(std::uint64_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so the places still to come on the left do not shift: 1234567 becomes
  // 1234,567 at place 4, then 1,234,567 at place 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ',');
  }
  return digits;
}

// How many bytes from `at` make one character of well-formed UTF-8 that XML allows (no
// surrogates, neither U+FFFE nor U+FFFF); 0 when they do not.
std::size_t XmlCharLength(const std::string& text, std::size_t at) {
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the end
  // of the text fails the tests below without a separate length check.
  const auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned int lead = byte(at);
  const auto follows = [&byte, at](std::size_t count) {
    for (std::size_t i = 1; i <= count; ++i) {
      if ((byte(at + i) & 0xC0u) != 0x80u) {
        return false;
      }
    }
    return true;
  };
  const unsigned int second = byte(at + 1);
  // Control characters pass here as well; SheetText runs VEKPrintable over the text beforehand for
  // their sake.
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return follows(1) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte rules out overlong forms after E0 and surrogates after ED. The last test
    // catches EF BF BE and EF BF BF, which are U+FFFE and U+FFFF: masking with FE makes BE and BF
    // equal.
    const bool fits = (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second <= 0x9F) &&
                      !(lead == 0xEF && second == 0xBF && (byte(at + 2) & 0xFEu) == 0xBE);
    return fits && follows(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After F0 a second byte under 90 would be an overlong form; after F4 one over 8F would lie
    // past U+10FFFF.
    const bool fits = (lead != 0xF0 || second >= 0x90) && (lead != 0xF4 || second <= 0x8F);
    return fits && follows(3) ? 4 : 0;
  }
  return 0;
}

// `text` as the sheet may hold it, whatever a file or its name brings: control characters
// escaped as the dump escapes them, and each byte that is no allowed character of UTF-8 as
// \xNN, so that the SVG is always well-formed.
std::string SheetText(const std::string& text) {
  const std::string printable = VEKPrintable(text);
  std::string out;
  out.reserve(printable.size());
  for (std::size_t i = 0; i < printable.size();) {
    const std::size_t length = XmlCharLength(printable, i);
    if (length == 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(printable[i])));
      // Only one byte is passed over, so a good character right after a stray byte is still
      // recognised. The escape takes four characters and the terminating null, which the buffer
      // holds.
      out += escaped;
      ++i;
    } else {
      out.append(printable, i, length);
      i += length;
    }
  }
  return out;
}

// Turns 0..255 into SVG's 0..1, with larger values capped: 51 gives 0.2 and 255 gives 1.
std::string Opacity(unsigned int alpha) {
  return Num(std::min(alpha, 255u) / 255.0);
}

// Adds an element named `name` with `attributes` (name, value pairs) to `parent`.
pugi::xml_node Add(pugi::xml_node parent, const char* name,
                   std::initializer_list<std::pair<const char*, std::string>> attributes) {
  // pugixml copies names and values into the document, so the temporary strings that callers build
  // in the list may end with the call. Attributes come out in the order given.
  pugi::xml_node node = parent.append_child(name);
  for (const auto& attribute : attributes) {
    node.append_attribute(attribute.first).set_value(attribute.second.c_str());
  }
  return node;
}

// Puts one line of text with its baseline at `y`. The text goes through SheetText here, so callers
// can pass paths and messages as they are; attribute values in `style` do not, and are meant for
// fixed words.
pugi::xml_node AddText(pugi::xml_node parent, double x, double y, const std::string& text,
                       std::initializer_list<std::pair<const char*, std::string>> style = {}) {
  pugi::xml_node node = Add(parent, "text", {{"x", Num(x)}, {"y", Num(y)}});
  for (const auto& attribute : style) {
    node.append_attribute(attribute.first).set_value(attribute.second.c_str());
  }
  node.text().set(SheetText(text).c_str());
  return node;
}

// The word under a drawing that says what the reader did not set.
void AddAbsentWord(pugi::xml_node row, double x, const std::string& word) {
  // The baseline lies at 24 + 24 = 48, below the drawing and still inside the 56 px of the lowest
  // row.
  AddText(row, x, CENTRE_Y_S + 24, word,
          {{"font-size", "10"}, {"font-style", "italic"}, {"fill", ABSENT_COLOUR_S}});
}

// The record's width is an index, turned into millimetres first and then into pixels. The floor of
// 1 px keeps the thinnest lines visible, so strokes under that floor no longer show their true
// proportion.
double StrokeWidth(unsigned int width) {
  const double millimetres = VEKGetMMThickness(static_cast<int>(width), 1);
  return std::max(1.0, millimetres * PREVIEW_PX_PER_MM_S);
}

// Draws the stroke from x 310 to 530 on the row's axis. There are three cases: no width gives an
// outline box, width and colour give the real stroke, and width without colour gives hollow
// dashes. What is missing is gathered in `absent` and written below as one phrase.
void DrawLine(pugi::xml_node row, const std::string& id, const VEKReadout& readout) {
  const double x1 = DRAWING_X_S + 10;
  const double x2 = DRAWING_X_S + DRAWING_WIDTH_S - 10;
  std::vector<std::string> absent;
  if (!readout.widthSet) {
    // No width: an outline of where the line would run, not a line of a made-up width.
    Add(row, "rect",
        {{"id", id},
         {"x", Num(x1)},
         {"y", Num(CENTRE_Y_S - 3)},
         {"width", Num(x2 - x1)},
         {"height", "6"},
         {"fill", "none"},
         {"stroke", ABSENT_COLOUR_S},
         {"stroke-width", "1"},
         {"stroke-dasharray", "3 2"}});
    absent.push_back("no width");
    // The box is grey whether or not a colour was read, so a missing colour has to be told in
    // words.
    if (!readout.colorSet) {
      absent.push_back(readout.colorReset ? "colour reset" : "no colour");
    }
  } else {
    const double width = StrokeWidth(readout.width);
    const std::string dashes = VEKPreviewDashPattern(readout.lineType);
    // An empty id, dash pattern or opacity leaves its attribute out; SVG then draws a solid,
    // opaque line. Both strokes of a colourless line come through here, so they share the same
    // ends and dashes and lie exactly on each other.
    auto stroke = [&](const std::string& strokeId, const std::string& colour, double strokeWidth,
                      const std::string& opacity) {
      pugi::xml_node line = Add(row, "line",
                                {{"x1", Num(x1)},
                                 {"y1", Num(CENTRE_Y_S)},
                                 {"x2", Num(x2)},
                                 {"y2", Num(CENTRE_Y_S)},
                                 {"stroke", colour},
                                 {"stroke-width", Num(strokeWidth)},
                                 {"stroke-linecap", "butt"}});
      if (!strokeId.empty()) {
        // Put in front so that the id is the first attribute, as in the other drawings.
        line.prepend_attribute("id").set_value(strokeId.c_str());
      }
      if (!dashes.empty()) {
        line.append_attribute("stroke-dasharray").set_value(dashes.c_str());
      }
      if (!opacity.empty()) {
        line.append_attribute("stroke-opacity").set_value(opacity.c_str());
      }
    };
    if (readout.colorSet) {
      stroke(id, Rgb(readout.red, readout.green, readout.blue), width,
             readout.opacitySet ? Opacity(readout.alpha) : "");
    } else {
      // No colour: the dashes outlined in grey.
      stroke(id, ABSENT_COLOUR_S, width + 2, "");
      stroke("", "#ffffff", width, "");
      absent.push_back(readout.colorReset ? "colour reset" : "no colour");
    }
  }
  // Joins the missing parts with commas, such as "no width, colour reset"; nothing is written when
  // all was read.
  std::string words;
  for (const std::string& word : absent) {
    words += (words.empty() ? "" : ", ") + word;
  }
  if (!words.empty()) {
    AddAbsentWord(row, x1, words);
  }
}

// Draws a 96 by 32 swatch centred on the row's axis: a checkerboard, then the colour over it, so
// that a translucent fill lets the squares show through.
void DrawSurface(pugi::xml_node row, const std::string& id, const VEKReadout& readout) {
  const double x = DRAWING_X_S + 10;
  const double y = CENTRE_Y_S - 16;
  // The checkerboard sits in the swatch's own coordinates, so every swatch starts with the
  // same cell.
  pugi::xml_node swatch =
      Add(row, "g", {{"id", id}, {"transform", "translate(" + Num(x) + "," + Num(y) + ")"}});
  // Refers by id to the pattern that Svg defines once for the sheet; renaming it there would leave
  // the swatches without a background.
  Add(swatch, "rect", {{"width", "96"}, {"height", "32"}, {"fill", "url(#checker)"}});
  if (readout.colorSet) {
    pugi::xml_node fill = Add(swatch, "rect",
                              {{"width", "96"},
                               {"height", "32"},
                               {"fill", Rgb(readout.red, readout.green, readout.blue)}});
    // Without a fill-opacity SVG paints the fill opaque, so the words beside it tell this apart
    // from an opacity of 255 that was read.
    if (readout.opacitySet) {
      fill.append_attribute("fill-opacity").set_value(Opacity(readout.alpha).c_str());
    } else {
      AddText(row, x + 106, CENTRE_Y_S + 4, "no opacity: opaque",
              {{"font-size", "10"}, {"font-style", "italic"}, {"fill", ABSENT_COLOUR_S}});
    }
  } else {
    // The half-pixel inset keeps the 1 px outline wholly within the 96 by 32 area. The
    // checkerboard stays visible inside it.
    Add(swatch, "rect",
        {{"x", "0.5"},
         {"y", "0.5"},
         {"width", "95"},
         {"height", "31"},
         {"fill", "none"},
         {"stroke", ABSENT_COLOUR_S},
         {"stroke-dasharray", "4 3"}});
    // With no fill to apply it to, the opacity is given as the number read, 0 to 255, not as a
    // fraction.
    AddText(row, x + 106, CENTRE_Y_S + 4,
            readout.opacitySet ? "no colour (opacity " + std::to_string(readout.alpha) + ")"
                               : "no colour",
            {{"font-size", "10"}, {"font-style", "italic"}, {"fill", ABSENT_COLOUR_S}});
  }
}

// Draws point symbol `code` centred on (0, 0) of `symbol`, in `colour`; a symbol without a
// colour is drawn as a grey outline.
void DrawSymbol(pugi::xml_node symbol, unsigned int code, const std::string& colour, bool absent) {
  // `colour` is ignored when `absent` is true, so the caller may pass any text for it then.
  const std::string ink = absent ? ABSENT_COLOUR_S : colour;
  const std::string strokeWidth = absent ? "1.2" : "2";
  auto lineTo = [&](double x1, double y1, double x2, double y2) {
    Add(symbol, "line",
        {{"x1", Num(x1)},
         {"y1", Num(y1)},
         {"x2", Num(x2)},
         {"y2", Num(y2)},
         {"stroke", ink},
         {"stroke-width", strokeWidth}});
  };
  // Filled circles get no stroke, so `r` is their true radius; an outlined one reaches half the
  // stroke width further. Without a colour, a filled circle turns into an outline.
  auto circle = [&](double cx, double r, bool filled) {
    Add(symbol, "circle",
        {{"cx", Num(cx)},
         {"cy", "0"},
         {"r", Num(r)},
         {"fill", filled && !absent ? ink : "none"},
         {"stroke", filled && !absent ? "none" : ink},
         {"stroke-width", strokeWidth}});
  };
  switch (code) {
  case 1: // cross
    lineTo(-8, -8, 8, 8);
    lineTo(-8, 8, 8, -8);
    break;
  case 2: // plus
    lineTo(-10, 0, 10, 0);
    lineTo(0, -10, 0, 10);
    break;
  case 3: // concentric circles
    circle(0, 10, false);
    circle(0, 5, false);
    break;
  case 4: // coincident: two points on one place, drawn as two overlapping circles
    circle(-4, 7, false);
    circle(4, 7, false);
    break;
  case 5: // full circle
    circle(0, 9, true);
    break;
  case 7: { // star
    std::string points;
    // Ten corners, 36 degrees apart, alternate between radius 11 and 4.5, which makes five points.
    // SVG's y axis runs downwards, so starting at -90 degrees puts the first tip at the top, about
    // (0, -11); the next, inner corner is at about (2.65, -3.64).
    for (int i = 0; i < 10; ++i) {
      const double radius = i % 2 == 0 ? 11 : 4.5;
      const double angle = -PI_S / 2 + i * PI_S / 5;
      points += Num(radius * std::cos(angle)) + "," + Num(radius * std::sin(angle)) + " ";
    }
    Add(symbol, "polygon",
        {{"points", points},
         {"fill", absent ? "none" : ink},
         {"stroke", absent ? ink : "none"},
         {"stroke-width", strokeWidth}});
    break;
  }
  case 8: // dot
    circle(0, 3.5, true);
    break;
  case 9: // small dot
    circle(0, 1.75, true);
    break;
  default: // code 6 and codes without a name have no drawing
    Add(symbol, "rect",
        {{"x", "-8"},
         {"y", "-8"},
         {"width", "16"},
         {"height", "16"},
         {"fill", "none"},
         {"stroke", ABSENT_COLOUR_S},
         {"stroke-dasharray", "3 2"}});
    break;
  }
}

// Moves the origin to (330, 24) of the row, since DrawSymbol draws around (0, 0), and writes what
// is missing to the right of the symbol.
void DrawPoint(pugi::xml_node row, const std::string& id, const VEKReadout& readout) {
  const double x = DRAWING_X_S + 30;
  pugi::xml_node symbol = Add(
      row, "g", {{"id", id}, {"transform", "translate(" + Num(x) + "," + Num(CENTRE_Y_S) + ")"}});
  const bool absent = !readout.colorSet;
  // A point without a symbol passes 0, which has no case in DrawSymbol and so gets the dashed box.
  // The Rgb text is built even without a colour, but `absent` keeps it from being used.
  DrawSymbol(symbol, readout.symbolSet ? readout.symbol : 0,
             Rgb(readout.red, readout.green, readout.blue), absent);
  std::string word;
  if (!readout.symbolSet) {
    word = "no symbol";
  } else if (VEKSymbolName(readout.symbol).empty()) {
    word = "symbol " + std::to_string(readout.symbol) + " has no drawing";
  }
  if (absent) {
    // One operand has to be a std::string here: the conditional yields a plain pointer, and two
    // character pointers cannot be added.
    word += (word.empty() ? "" : ", ") + std::string("no colour");
  }
  if (!word.empty()) {
    AddText(row, x + 24, CENTRE_Y_S + 4, word,
            {{"font-size", "10"}, {"font-style", "italic"}, {"fill", ABSENT_COLOUR_S}});
  }
}

// A mark and its label: a filled mark for the "yes" state, an outline crossed out for "no".
void DrawMark(pugi::xml_node marks, double x, bool yes, bool round, const std::string& label) {
  const std::string ink = yes ? "#2e7d32" : "#555555";
  if (round) {
    Add(marks, "circle",
        {{"cx", Num(x + 7)},
         {"cy", Num(CENTRE_Y_S)},
         {"r", "6"},
         {"fill", yes ? ink : "none"},
         {"stroke", ink},
         {"stroke-width", "1.5"}});
  } else {
    Add(marks, "rect",
        {{"x", Num(x + 1)},
         {"y", Num(CENTRE_Y_S - 6)},
         {"width", "12"},
         {"height", "12"},
         {"fill", yes ? ink : "none"},
         {"stroke", ink},
         {"stroke-width", "1.5"}});
  }
  if (!yes) {
    // The stroke runs from x - 1 to x + 15, a little past the mark at both ends, so that it reads
    // as crossing it out.
    Add(marks, "line",
        {{"x1", Num(x - 1)},
         {"y1", Num(CENTRE_Y_S + 8)},
         {"x2", Num(x + 15)},
         {"y2", Num(CENTRE_Y_S - 8)},
         {"stroke", ink},
         {"stroke-width", "1.5"}});
  }
  AddText(marks, x + 20, CENTRE_Y_S + 4, label, {{"font-size", "12"}, {"fill", ink}});
}

// Show and pick are read apart from each other, so each has its own place, 100 px apart, and
// either may be replaced by a grey word without moving the other.
void DrawGeneral(pugi::xml_node row, const std::string& id, const VEKReadout& readout) {
  pugi::xml_node marks = Add(row, "g", {{"id", id}});
  const double x = DRAWING_X_S + 10;
  if (readout.showSet) {
    // Any value other than VEK_SHOW counts as hidden; the pick state below is told in the same
    // way.
    const bool shown = readout.show == VEK_SHOW;
    DrawMark(marks, x, shown, true, shown ? "shown" : "hidden");
  } else {
    AddAbsentWord(row, x, "no show state");
  }
  if (readout.pickSet) {
    const bool pickable = readout.pick == VEK_PICK;
    DrawMark(marks, x + 100, pickable, false, pickable ? "pickable" : "not pickable");
  } else {
    AddAbsentWord(row, x + 100, "no pick state");
  }
}

// Takes the place of the kind's own drawing: an empty dashed box, and beside it the name of the
// result in red.
void DrawRefused(pugi::xml_node row, const std::string& id, const VEKReadout& readout) {
  Add(row, "rect",
      {{"id", id},
       {"x", Num(DRAWING_X_S + 10)},
       {"y", Num(CENTRE_Y_S - 12)},
       {"width", "96"},
       {"height", "24"},
       {"fill", "none"},
       {"stroke", ABSENT_COLOUR_S},
       {"stroke-dasharray", "4 3"}});
  AddText(row, DRAWING_X_S + 116, CENTRE_Y_S + 4, "not read: " + VEKResultName(readout.result),
          {{"font-size", "11"}, {"fill", ERROR_COLOUR_S}});
}

// Draws one element's row in three columns: where it stands, its drawing, and what was read. The
// group is shifted down by `top`, so everything inside uses coordinates from the row's own top.
// `height` must come from Svg, which allows for the warnings.
void DrawRow(pugi::xml_node sheet, const VEKElementReport& report, int number, double top,
             double height) {
  // The base of the ids in this row: element 3 has "row-3", and its drawing adds a suffix such as
  // "row-3-stroke". Numbers start at 1 and do not repeat, which keeps the ids unique.
  const std::string id = "row-" + std::to_string(number);
  pugi::xml_node row =
      Add(sheet, "g", {{"id", id}, {"transform", "translate(0," + Num(top) + ")"}});
  // Must come first, as it would otherwise cover the row's content. Even rows are light grey to
  // set them apart.
  Add(row, "rect",
      {{"width", Num(SHEET_WIDTH_S)},
       {"height", Num(height)},
       {"fill", number % 2 == 0 ? "#f4f4f4" : "#ffffff"}});

  const VEKSceneElement& element = report.element;
  AddText(row, MARGIN_S, 20, element.path,
          {{"font-family", "DejaVu Sans Mono, monospace"}, {"font-size", "11"}});
  const bool refused = FAILED(report.readout.result);
  AddText(row, MARGIN_S, 37,
          "line " + std::to_string(element.place.line) +
              (element.owner.empty() ? "" : " (\u201C" + element.owner + "\u201D)") + ", " +
              VEKAttributeKindName(element.kind) + ", " + VEKResultName(report.readout.result),
          {{"font-size", "11"}, {"fill", refused ? ERROR_COLOUR_S : "#555555"}});

  const VEKReadout& readout = report.readout;
  if (refused) {
    DrawRefused(row, id + "-drawing", readout);
  } else {
    // Each kind has its own drawing and id suffix; a new kind needs a case here, or its row would
    // have no drawing.
    switch (element.kind) {
    case VEKAttributeKind::General:
      DrawGeneral(row, id + "-marks", readout);
      break;
    case VEKAttributeKind::Surface:
      DrawSurface(row, id + "-swatch", readout);
      break;
    case VEKAttributeKind::Line:
      DrawLine(row, id + "-stroke", readout);
      break;
    case VEKAttributeKind::Point:
      DrawPoint(row, id + "-symbol", readout);
      break;
    }
  }

  AddText(row, TEXT_X_S, 20, refused ? report.refusal : VEKDescribeReadout(readout),
          {{"font-size", "12"}, {"fill", refused ? ERROR_COLOUR_S : "#000000"}});
  // Warnings follow at 37, 52, 67 and so on, one line each; the height that Svg works out relies
  // on this start and step.
  double y = 37;
  for (const VEKSceneWarning& warning : report.warnings) {
    AddText(row, TEXT_X_S, y, "warning: " + warning.message,
            {{"font-size", "11"}, {"fill", WARNING_COLOUR_S}});
    y += WARNING_LINE_S;
  }
}

void DrawHeader(pugi::xml_node sheet, const std::string& scene, std::uint64_t elements) {
  AddText(sheet, MARGIN_S, 30,
          "Attribute preview of " + scene + ": " + Count(elements) + " element" +
              (elements == 1 ? "" : "s"),
          {{"font-size", "16"}, {"font-weight", "bold"}});
  AddText(sheet, MARGIN_S, 52,
          "Line widths at " + Num(PREVIEW_PX_PER_MM_S) +
              " px per mm (never under 1 px); dash patterns in fixed pixels at every width. "
              "Grey outlines and grey words: what the reader did not set.",
          {{"font-size", "11"}, {"fill", "#555555"}});
  // A width scale to read the strokes against.
  double x = MARGIN_S;
  // Each sample takes 110 px: 40 of line, a gap of 6 and its label. They use the same pixels per
  // millimetre as StrokeWidth, so they can be compared with the strokes in the rows.
  for (double millimetres : {0.25, 0.5, 1.0, 2.0}) {
    Add(sheet, "line",
        {{"x1", Num(x)},
         {"y1", "74"},
         {"x2", Num(x + 40)},
         {"y2", "74"},
         {"stroke", "#000000"},
         {"stroke-width", Num(millimetres * PREVIEW_PX_PER_MM_S)}});
    AddText(sheet, x + 46, 78, Num(millimetres) + " mm", {{"font-size", "11"}});
    x += 110;
  }
  const double columnsY = HEADER_HEIGHT_S - 6;
  // The x values repeat those of the columns below; the second is 310, where the line and surface
  // drawings begin.
  for (const auto& heading :
       {std::make_pair(MARGIN_S, "element"), std::make_pair(DRAWING_X_S + 10, "drawn as read"),
        std::make_pair(TEXT_X_S, "what the reader set")}) {
    AddText(sheet, heading.first, columnsY, heading.second,
            {{"font-size", "10"}, {"fill", "#777777"}, {"text-anchor", "start"}});
  }
}

// "name count, name count ..." of a tally, in the order of its keys.
template <typename Key, typename Namer>
std::string Tally(const std::map<Key, std::uint64_t>& counts, Namer name) {
  // Works for any map whose keys `name` can turn into a string. The map keeps its keys sorted, so
  // the same counts give the same text.
  std::string text;
  for (const auto& entry : counts) {
    text += (text.empty() ? "" : ", ") + name(entry.first) + " " + Count(entry.second);
  }
  return text.empty() ? "none" : text;
}

// Height of the summary block for `colours` distinct colours.
double SummaryHeight(std::size_t colours) {
  const std::size_t shown = std::min(colours, SWATCHES_SHOWN_S);
  // Division rounded up, so a started row counts whole. Nine colours need two rows and a height of
  // 72 + 44 + 12 = 128; no colours give 84.
  const std::size_t swatchRows = (shown + SWATCHES_PER_ROW_S - 1) / SWATCHES_PER_ROW_S;
  return 4 * SUMMARY_LINE_S + static_cast<double>(swatchRows) * SWATCH_ROW_S + 12;
}

// Counts by kind, line type and symbol, and the colours in use as swatches with their counts,
// most used first.
void DrawSummary(pugi::xml_node sheet, const VEKPreviewSummary& summary, double top) {
  pugi::xml_node block =
      Add(sheet, "g", {{"id", "summary"}, {"transform", "translate(0," + Num(top) + ")"}});
  // Indexed by the numeric value of VEKAttributeKind, as VEKPreviewSheet::Add fills it; the words
  // below must keep the order of that enumeration.
  const std::uint64_t* byKind = summary.byKind;
  AddText(
      block, MARGIN_S, SUMMARY_LINE_S,
      "Kinds: general " + Count(byKind[0]) + ", surface " + Count(byKind[1]) + ", line " +
          Count(byKind[2]) + ", point " + Count(byKind[3]) + "; refused " + Count(summary.refused) +
          (summary.skipped == 0 ? "" : "; skipped " + Count(summary.skipped) + " of unknown type"),
      {{"font-size", "12"}});
  AddText(block, MARGIN_S, 2 * SUMMARY_LINE_S,
          "Line types: " + Tally(summary.lineTypes,
                                 [](unsigned int code) {
                                   const std::string name = VEKLineTypeName(code);
                                   // A code without a name still shows, as "code" and its number,
                                   // so the tally leaves out nothing that was counted.
                                   return name.empty() ? "code " + std::to_string(code) : name;
                                 }),
          {{"font-size", "12"}});
  AddText(block, MARGIN_S, 3 * SUMMARY_LINE_S,
          "Symbols: " + Tally(summary.symbols,
                              [](unsigned int code) {
                                const std::string name = VEKSymbolName(code);
                                return name.empty() ? "code " + std::to_string(code) : name;
                              }),
          {{"font-size", "12"}});
  // The map is sorted by colour, so its entries are copied with the count first to be sorted by
  // use.
  std::vector<std::pair<std::uint64_t, VEKPreviewSummary::Colour>> colours;
  for (const auto& entry : summary.colours) {
    colours.emplace_back(entry.second, entry.first);
  }
  // Only counts are compared; the order among colours with equal counts is left to std::sort.
  std::sort(colours.begin(), colours.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  const std::size_t shown = std::min(colours.size(), SWATCHES_SHOWN_S);
  // The two differ once the table of counted colours was full and further colours were met. The
  // heading then says that the most used are taken from the first ones met, as later colours have
  // no count of their own.
  const bool allCounted = summary.coloursInUse == colours.size();
  AddText(
      block, MARGIN_S, 4 * SUMMARY_LINE_S,
      colours.empty()
          ? std::string("Colours: none in use")
          : "Colours: " + Count(summary.coloursInUse) + " in use" +
                (shown < colours.size()
                     ? ", the " + std::to_string(shown) + " most used" +
                           (allCounted ? "" : " of the first " + Count(colours.size()) + " met") +
                           " (red,green,blue and how many):"
                     : " (red,green,blue and how many):"),
      {{"font-size", "12"}});
  // Fills the grid row by row. The tenth swatch, i = 9, is in column 1 of row 1: x = 24 + 144 =
  // 168 and y = 72 + 8 + 22 = 102.
  for (std::size_t i = 0; i < shown; ++i) {
    const double x = MARGIN_S + static_cast<double>(i % SWATCHES_PER_ROW_S) * SWATCH_WIDTH_S;
    const double y =
        4 * SUMMARY_LINE_S + 8 + static_cast<double>(i / SWATCHES_PER_ROW_S) * SWATCH_ROW_S;
    const VEKPreviewSummary::Colour& colour = colours[i].second;
    Add(block, "rect",
        {{"id", "swatch-" + std::to_string(i + 1)},
         {"x", Num(x)},
         {"y", Num(y)},
         {"width", "16"},
         {"height", "16"},
         {"fill", Rgb(colour[0], colour[1], colour[2])},
         {"stroke", "#555555"}});
    // Each swatch says its colour as the reader set it, then how many elements have it.
    AddText(block, x + 22, y + 12,
            std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
                std::to_string(colour[2]) + " (" + Count(colours[i].first) + ")",
            {{"font-size", "10"}});
  }
}

// Appends pugixml's output to a string.
class StringWriter final : public pugi::xml_writer {
public:
  explicit StringWriter(std::string& out) : out_(out) {}
  // pugixml may hand over the document in several pieces, so each is appended. The string is held
  // by reference and must outlive the writer.
  void write(const void* data, std::size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

private:
  std::string& out_;
};

} // namespace

// Lengths of dash and gap in turn, in pixels, repeated along the line: "14 4 2 4" starts again
// every 24 px. An empty result means a solid line, and DrawLine then writes no dash attribute.
std::string VEKPreviewDashPattern(unsigned int lineType) {
  switch (lineType) {
  case 2: // dotted
    return "2 4";
  case 3: // dashed
    return "12 6";
  case 4: // dot-dashed
    return "14 4 2 4";
  case 5: // phantom: a long dash and two short ones
    return "20 4 4 4 4 4";
  case 6: // small dotted
    return "1 2";
  case 7: // axis: a long dash and a short one
    return "24 4 6 4";
  default:
    return "";
  }
}

// `rows` limits how many reports are kept, and separately how many skipped elements; the counts in
// the summary go on beyond it.
VEKPreviewSheet::VEKPreviewSheet(std::size_t rows) : rows_(rows) {}

namespace {

// Cuts `text` after `most` bytes, at the start of a character, with an ellipsis: what a row
// keeps of a path or an owner's name, so that a long one costs a row no more than a short one.
void Shorten(std::string& text, std::size_t most) {
  if (text.size() <= most) {
    return;
  }
  std::size_t cut = most;
  // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its first byte. If a
  // two-byte character takes bytes 159 and 160, a limit of 160 cuts at 159 and drops it whole.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  text.resize(cut);
  text += "\u2026";
}

// In bytes, not characters; the ellipsis comes on top and takes three more in UTF-8.
constexpr std::size_t KEPT_TEXT_S = 160;

// The colour's place among the 2^24 (each component is 0..255 as the readers set it).
std::size_t ColourIndex(const VEKPreviewSummary::Colour& colour) {
  // Red, green and blue take eight bits each: 255, 128, 0 gives 0xFF8000. The masks keep the
  // result below 2^24, the size of the table it indexes.
  return (std::size_t{colour[0] & 0xFF} << 16) | (std::size_t{colour[1] & 0xFF} << 8) |
         (colour[2] & 0xFF);
}

} // namespace

// Counts the element first and then keeps it if there is still room, so the summary covers the
// whole scene while memory for rows stays bounded. Rows are the first elements added, in that
// order.
void VEKPreviewSheet::Add(VEKElementReport report) {
  ++summary_.elements;
  // A refused element counts under its kind as well as under `refused`, so the four kinds add up
  // to the number of elements.
  ++summary_.byKind[static_cast<int>(report.element.kind)];
  const VEKReadout& readout = report.readout;
  if (FAILED(readout.result)) {
    ++summary_.refused;
  }
  if (readout.lineTypeSet) {
    ++summary_.lineTypes[readout.lineType];
  }
  if (readout.symbolSet) {
    ++summary_.symbols[readout.symbol];
  }
  if (readout.colorSet) {
    const VEKPreviewSummary::Colour colour{readout.red, readout.green, readout.blue};
    // Three cases follow: a colour in the table gets one more, a new colour is entered while there
    // is room, and one met after that is only noted as in use.
    const auto counted = summary_.colours.find(colour);
    if (counted != summary_.colours.end()) {
      ++counted->second;
    } else if (summary_.colours.size() < VEKPreviewSummary::MOST_COUNTED_COLOURS_S) {
      summary_.colours.emplace(colour, 1);
      ++summary_.coloursInUse;
    } else {
      // The flags, one for each of 2^24 colours, are made when the first colour finds the table
      // full, so a scene with fewer colours never pays for them. Colours already in the table are
      // marked too.
      if (summary_.met.empty()) {
        summary_.met.assign(std::size_t{1} << 24, false);
        for (const auto& entry : summary_.colours) {
          summary_.met[ColourIndex(entry.first)] = true;
        }
      }
      const std::size_t index = ColourIndex(colour);
      // The flag makes a colour outside the table count once towards `coloursInUse`, however many
      // elements have it.
      if (!summary_.met[index]) {
        summary_.met[index] = true;
        ++summary_.coloursInUse;
      }
    }
  }
  if (reports_.size() < rows_) {
    report.element.element = nullptr; // the scene reader moves on; the row keeps what it shows
    Shorten(report.element.path, KEPT_TEXT_S);
    Shorten(report.element.owner, KEPT_TEXT_S);
    // Moves the report away, so it has to stay last: `readout` refers into it and must not be used
    // afterwards.
    reports_.push_back(std::move(report));
  }
}

// Counts each skipped element but keeps only the first `rows_`, with their texts shortened in the
// kept copy.
void VEKPreviewSheet::AddSkipped(const VEKSkippedElement& element) {
  ++summary_.skipped;
  if (skipped_.size() < rows_) {
    skipped_.push_back(element);
    Shorten(skipped_.back().path, KEPT_TEXT_S);
    Shorten(skipped_.back().why, KEPT_TEXT_S);
  }
}

// Goes over the rows twice: first to add up the heights, since the sheet's size is written on its
// root element, then to draw. Each height added in the first part must match a step of `top` in
// the second.
std::string VEKPreviewSheet::Svg(const std::string& scene) const {
  const double summaryTop = HEADER_HEIGHT_S;
  const double rowsTop = summaryTop + SummaryHeight(summary_.colours.size());
  std::vector<double> heights;
  double height = rowsTop + MARGIN_S;
  for (const VEKElementReport& report : reports_) {
    // Room for the warnings from 37 down, 15 each, and 8 below. No warning gives 45, so the
    // minimum of 56 holds; one gives 60 and two give 75.
    heights.push_back(std::max(ROW_HEIGHT_S, 37 + WARNING_LINE_S * report.warnings.size() + 8));
    height += heights.back();
  }
  // Cannot go below zero: Add counts an element before it keeps it, so there are never more
  // reports than elements.
  const std::uint64_t leftOut = summary_.elements - reports_.size();
  if (leftOut > 0) {
    height += SUMMARY_LINE_S + 8;
  }
  height += static_cast<double>(skipped_.size()) * SUMMARY_LINE_S;

  pugi::xml_document document;
  // The leading colons are needed: inside this class plain Add would find the member function,
  // which hides the free one.
  pugi::xml_node sheet = ::Add(document, "svg",
                               {{"xmlns", "http://www.w3.org/2000/svg"},
                                {"width", Num(SHEET_WIDTH_S)},
                                {"height", Num(height)},
                                {"viewBox", "0 0 " + Num(SHEET_WIDTH_S) + " " + Num(height)},
                                {"font-family", "DejaVu Sans, sans-serif"}});
  // A tile of 16 px with two grey squares of 8 on one diagonal, which repeats as a checkerboard. A
  // swatch of 96 by 32 holds six by two tiles.
  pugi::xml_node pattern = ::Add(
      ::Add(sheet, "defs", {}), "pattern",
      {{"id", "checker"}, {"width", "16"}, {"height", "16"}, {"patternUnits", "userSpaceOnUse"}});
  ::Add(pattern, "rect", {{"width", "16"}, {"height", "16"}, {"fill", "#ffffff"}});
  ::Add(pattern, "rect", {{"width", "8"}, {"height", "8"}, {"fill", "#c8c8c8"}});
  ::Add(pattern, "rect",
        {{"x", "8"}, {"y", "8"}, {"width", "8"}, {"height", "8"}, {"fill", "#c8c8c8"}});
  ::Add(sheet, "rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});

  // Given the count of the whole scene, not the number of rows drawn; the line after the rows
  // accounts for the difference.
  DrawHeader(sheet, scene, summary_.elements);
  DrawSummary(sheet, summary_, summaryTop);
  double top = rowsTop;
  for (std::size_t i = 0; i < reports_.size(); ++i) {
    // Row numbers start at 1, while `heights` has the same index as the reports.
    DrawRow(sheet, reports_[i], static_cast<int>(i + 1), top, heights[i]);
    top += heights[i];
  }
  if (leftOut > 0) {
    AddText(sheet, MARGIN_S, top + SUMMARY_LINE_S,
            Count(leftOut) + " more element" + (leftOut == 1 ? "" : "s") +
                " not drawn: the sheet draws the first " + std::to_string(rows_) +
                " (--rows N draws more)",
            {{"id", "left-out"}, {"font-size", "12"}, {"fill", "#555555"}});
    // The same amount that was added to the height above for this line.
    top += SUMMARY_LINE_S + 8;
  }
  for (std::size_t i = 0; i < skipped_.size(); ++i) {
    const VEKSkippedElement& element = skipped_[i];
    // Moved before drawing, because a text's `y` is its baseline: the first line stands 18 px
    // below what came before.
    top += SUMMARY_LINE_S;
    AddText(sheet, MARGIN_S, top,
            "skipped " + std::to_string(element.place.line) + ":" +
                std::to_string(element.place.column) + "  " + element.path + ": " + element.why,
            {{"id", "skipped-" + std::to_string(i + 1)}, {"font-size", "12"}, {"fill", "#555555"}});
  }

  std::string text;
  StringWriter writer(text);
  // Saving escapes characters such as < and & in texts and attributes, so the drawing functions
  // pass them on unescaped.
  document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return text;
}
