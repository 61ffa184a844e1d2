// SPDX-License-Identifier: MIT
#include "VEKToolEdit.h"

#include "VEKToolDump.h"
#include "VEKToolJson.h"
#include "VEKToolRun.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double WIDTH_TOLERANCE_S = 0.0005; // mm: a width given as text matches a table width
// The highest table index ParseWidth tries; it counts from 1 up to and including this one, so
// index 0 is never matched or suggested.
constexpr int WIDTH_COUNT_S = 63;

// Takes digits alone, so a sign, a space or an empty text fails. Nine digits at most keep the
// number under 1,000,000,000, which neither strtoul nor a 32-bit unsigned int can overflow.
// `value` is written even when the limit is passed: "300" with limit 255 stores 300 and returns
// false, so a caller must look at the result first.
bool ParseWhole(const std::string& text, unsigned long limit, unsigned int& value) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long number = std::strtoul(text.c_str(), nullptr, 10);
  value = static_cast<unsigned int>(number);
  return number <= limit;
}

bool ParseNumber(const std::string& text, double& value) {
  // strtod skips leading white space by itself, so it is refused here; the end check below only
  // catches what follows the number.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text must have been used, so "0.5mm" fails at the m. The finite check turns away
  // "inf", "nan" and numbers too large for a double, which strtod accepts or returns as infinity.
  return *end == '\0' && std::isfinite(value);
}

bool ParseColour(const std::string& text, unsigned int& red, unsigned int& green,
                 unsigned int& blue) {
  if (text.size() == 7 && text[0] == '#' &&
      text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
    // Two hex digits for each channel, red highest: "#ff8000" reads as 0xFF8000, which splits into
    // 255, 128 and 0.
    const unsigned long rgb = std::strtoul(text.c_str() + 1, nullptr, 16);
    red = static_cast<unsigned int>(rgb >> 16);
    green = static_cast<unsigned int>((rgb >> 8) & 0xFF);
    blue = static_cast<unsigned int>(rgb & 0xFF);
    return true;
  }
  const std::size_t first = text.find(',');
  // With no comma at all `second` becomes npos as well, so the one test below covers one or both
  // commas missing. A third comma stays in the last part and fails there: "1,2,3,4" leaves "3,4",
  // which is not all digits. The outputs may be partly written when this returns false.
  const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
  return second != std::string::npos && ParseWhole(text.substr(0, first), 255, red) &&
         ParseWhole(text.substr(first + 1, second - first - 1), 255, green) &&
         ParseWhole(text.substr(second + 1), 255, blue);
}

// Only these two lower-case words count; for anything else `value` is left untouched.
bool ParseBoolean(const std::string& text, bool& value) {
  if (text == "true" || text == "false") {
    value = text == "true";
    return true;
  }
  return false;
}

// The width index whose thickness `text` gives; false, naming the nearest widths, for none.
bool ParseWidth(const std::string& text, unsigned int& index, std::string& message) {
  double mm = 0;
  if (!ParseNumber(text, mm)) {
    message = "width " + text + " is not a number of millimetres";
    return false;
  }
  // `below` ends as the last index thinner than the width asked for and `above` as the first one
  // that is not thinner, with 0 for none. They are the nearest neighbours as long as thickness
  // rises with the index.
  int below = 0;
  int above = 0;
  for (int i = 1; i <= WIDTH_COUNT_S; ++i) {
    const double thickness = VEKGetMMThickness(i, 1);
    // A width matches either by the very text the reports print for it or by lying within the
    // tolerance, so output of this tool can be given back as input. The lowest matching index
    // wins.
    if (VEKThicknessText(static_cast<unsigned int>(i)) == text ||
        std::fabs(thickness - mm) <= WIDTH_TOLERANCE_S) {
      index = static_cast<unsigned int>(i);
      return true;
    }
    if (thickness < mm) {
      below = i;
    } else if (above == 0) {
      above = i;
    }
  }
  message = "width " + text + " mm is no width of the table; the nearest ";
  // A width between two entries has a neighbour on both sides. One beyond either end of the table
  // has only one, and since each index that did not match set `below` or found `above` set, at
  // least one is there to name.
  if (below != 0 && above != 0) {
    message += "are " + VEKThicknessText(static_cast<unsigned int>(below)) + " and " +
               VEKThicknessText(static_cast<unsigned int>(above));
  } else {
    message += "is " + VEKThicknessText(static_cast<unsigned int>(below != 0 ? below : above));
  }
  return false;
}

// Values within `tolerance` count as equal for all six comparisons, so the strict ones leave that
// band out. With a tolerance of 0.0005, 0.3504 against 0.35 passes "=", "<=" and ">=" but not ">".
// Any text not tested for is taken as ">=", so the caller must pass one of the six.
bool Compare(double value, const std::string& comparison, double target, double tolerance) {
  const bool equal = std::fabs(value - target) <= tolerance;
  if (comparison == "=") {
    return equal;
  }
  if (comparison == "!=") {
    return !equal;
  }
  if (comparison == "<") {
    return value < target && !equal;
  }
  if (comparison == "<=") {
    return value < target || equal;
  }
  if (comparison == ">") {
    return value > target && !equal;
  }
  return value > target || equal;
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

} // namespace

// Adds one PROPERTY=VALUE to `plan`, so repeated calls build up one plan and a later value for the
// same property replaces the earlier. The text is split at the first equals sign. Each branch
// writes its error message before the outcome is known, and success clears it at the end.
bool VEKParseSet(const std::string& text, VEKEditPlan& plan, std::string& message) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    message = "--set takes PROPERTY=VALUE: " + text;
    return false;
  }
  const std::string property = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  bool ok = true;
  if (property == "color") {
    // The flag in the plan and `ok` take the same result, so a value that does not parse leaves
    // the property switched off, even if an earlier call had switched it on. The other branches
    // work the same way.
    plan.color = ok = ParseColour(value, plan.red, plan.green, plan.blue);
    message = "color " + value + " is neither R,G,B (each 0..255) nor #rrggbb";
  } else if (property == "opacity") {
    plan.opacity = ok = ParseWhole(value, 255, plan.alpha);
    message = "opacity " + value + " is not a whole number 0..255";
  } else if (property == "lineType") {
    plan.lineType = ok = VEKLineTypeCodeOf(value, plan.lineTypeCode);
    message = "lineType " + value +
              " names no line type (solid, dotted, dashed, dotDashed, "
              "phantom, smallDotted, axis)";
  } else if (property == "width") {
    // ParseWidth writes its own message, with the nearest table widths, so none is set here.
    plan.width = ok = ParseWidth(value, plan.widthIndex, message);
  } else if (property == "symbol") {
    plan.symbol = ok = VEKSymbolCodeOf(value, plan.symbolCode);
    message = "symbol " + value +
              " names no symbol (cross, plus, concentric, coincident, "
              "fullCircle, star, dot, smallDot)";
  } else if (property == "visible") {
    plan.visible = ok = ParseBoolean(value, plan.visibleValue);
    message = "visible " + value + " is neither true nor false";
  } else if (property == "selectable") {
    plan.selectable = ok = ParseBoolean(value, plan.selectableValue);
    message = "selectable " + value + " is neither true nor false";
  } else {
    message = "--set: unknown property " + property +
              " (color, opacity, lineType, width, symbol, visible, selectable)";
    return false;
  }
  if (ok) {
    message.clear();
  }
  return ok;
}

// Parses one condition, checks its value now and stores it in the form VEKEditMatches compares: a
// packed code, a number or the text itself. The condition joins the plan only after every check
// has passed, so a refused one leaves the plan as it was.
bool VEKParseWhere(const std::string& text, VEKEditPlan& plan, std::string& message) {
  std::size_t end = 0;
  // The property name is the leading run of letters, and the comparison must start right after it:
  // "width>=0.35" gives end = 5. A space before the comparison is therefore refused.
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  VEKEditPlan::Condition condition;
  condition.property = text.substr(0, end);
  // The two-character comparisons must be tried before their one-character beginnings. If "<" came
  // first, "width<=0.35" would match it and leave "=0.35" as the value.
  for (const char* comparison : {"!=", "<=", ">=", "=", "<", ">"}) {
    if (text.compare(end, std::strlen(comparison), comparison) == 0) {
      condition.comparison = comparison;
      break;
    }
  }
  if (condition.property.empty() || condition.comparison.empty()) {
    message = "--where takes PROPERTY=VALUE (or !=, <, <=, >, >=): " + text;
    return false;
  }
  const std::string& property = condition.property;
  condition.text = text.substr(end + condition.comparison.size());
  const std::string& value = condition.text;
  // Order has a meaning only for the two numeric properties; for names, patterns, colours and
  // flags just equality is offered.
  const bool ordered = condition.comparison != "=" && condition.comparison != "!=";
  if (ordered && property != "width" && property != "opacity") {
    message = "--where: " + property + " takes only = and !=";
    return false;
  }
  bool ok = true;
  if (property == "kind") {
    VEKAttributeKind kind;
    ok = VEKAttributeKindFromName(value.c_str(), kind);
    condition.code = static_cast<unsigned int>(kind);
    message = "kind " + value + " is none of general, surface, line, point";
  } else if (property == "object" || property == "path") {
  } else if (property == "lineType") {
    ok = VEKLineTypeCodeOf(value, condition.code);
    message = "lineType " + value + " names no line type";
  } else if (property == "symbol") {
    ok = VEKSymbolCodeOf(value, condition.code);
    message = "symbol " + value + " names no symbol";
  } else if (property == "width") {
    // Unlike a width in --set, this one need not be in the table, since it is only a bound to
    // compare with: "width<0.4" is fine whether or not a 0.4 mm entry exists.
    ok = ParseNumber(value, condition.number);
    message = "width " + value + " is not a number of millimetres";
  } else if (property == "opacity") {
    ok = ParseNumber(value, condition.number);
    message = "opacity " + value + " is not a number";
  } else if (property == "color") {
    unsigned int red = 0, green = 0, blue = 0;
    ok = ParseColour(value, red, green, blue);
    // Packed as 0xRRGGBB, the same way VEKEditMatches packs the colour it reads: 255,128,0 becomes
    // 0xFF8000. The two must stay alike.
    condition.code = red << 16 | green << 8 | blue;
    message = "color " + value + " is neither R,G,B nor #rrggbb";
  } else if (property == "visible" || property == "selectable") {
    bool flag = false;
    ok = ParseBoolean(value, flag);
    // Stored as 1 or 0 because VEKEditMatches turns the show and pick states into the same 1 or 0
    // before comparing.
    condition.code = flag ? 1 : 0;
    message = property + " " + value + " is neither true nor false";
  } else {
    message = "--where: unknown property " + property +
              " (kind, object, path, color, opacity, lineType, width, symbol, visible, "
              "selectable)";
    return false;
  }
  if (!ok) {
    message = "--where: " + message;
    return false;
  }
  message.clear();
  using Property = VEKEditPlan::Property;
  // Each property accepted by the chain above needs its entry here as well, or its condition would
  // be stored without `which` being set from its name.
  const std::pair<const char*, Property> names[] = {
      {"kind", Property::Kind},       {"object", Property::Object},
      {"path", Property::Path},       {"color", Property::Color},
      {"opacity", Property::Opacity}, {"lineType", Property::LineType},
      {"width", Property::Width},     {"symbol", Property::Symbol},
      {"visible", Property::Visible}, {"selectable", Property::Selectable}};
  for (const auto& name : names) {
    if (property == name.first) {
      condition.which = name.second;
    }
  }
  // Must come last: `property` and `value` refer to strings inside `condition`, which the move
  // takes away.
  plan.conditions.push_back(std::move(condition));
  return true;
}

// All conditions must hold, and a plan with none matches every element. Width and opacity settle
// their comparison inside their case; the other properties only work out `equal`, and the test
// after the switch applies = or != to it.
bool VEKEditMatches(const VEKEditPlan& plan, const VEKSceneElement& element,
                    const VEKReadout& readout) {
  using Property = VEKEditPlan::Property;
  for (const VEKEditPlan::Condition& condition : plan.conditions) {
    const bool negated = condition.comparison == "!=";
    bool equal = false;
    switch (condition.which) {
    case Property::Width:
      // A width that is not set leaves `equal` false, so it satisfies only "!=": "width!=0.35"
      // picks an element without a width, while "width<0.35" and "width=0.35" pass it over.
      // Opacity follows the same rule.
      if (!readout.widthSet) {
        break;
      }
      if (!Compare(VEKGetMMThickness(static_cast<int>(readout.width), 1), condition.comparison,
                   condition.number, WIDTH_TOLERANCE_S)) {
        return false;
      }
      // Compare has already dealt with "!=", so the shared test after the switch must be skipped,
      // or it would judge the condition a second time with `equal` still false.
      continue;
    case Property::Opacity:
      if (!readout.opacitySet) {
        break;
      }
      // The value read is compared with no tolerance, so "opacity=127.5" can match no
      // whole-numbered opacity, whereas "opacity>127.5" starts at 128.
      if (!Compare(readout.alpha, condition.comparison, condition.number, 0)) {
        return false;
      }
      continue;
    case Property::Kind:
      equal = static_cast<unsigned int>(element.kind) == condition.code;
      break;
    case Property::Object:
      // The condition text is a shell pattern that must cover the whole name. fnmatch returns 0
      // for a match, and with no flags a * also runs across slashes, which matters for the path
      // case below.
      equal = fnmatch(condition.text.c_str(), element.owner.c_str(), 0) == 0;
      break;
    case Property::Path:
      equal = fnmatch(condition.text.c_str(), element.path.c_str(), 0) == 0;
      break;
    case Property::LineType:
      equal = readout.lineTypeSet && readout.lineType == condition.code;
      break;
    case Property::Symbol:
      equal = readout.symbolSet && readout.symbol == condition.code;
      break;
    case Property::Color:
      equal = readout.colorSet &&
              (readout.red << 16 | readout.green << 8 | readout.blue) == condition.code;
      break;
    case Property::Visible:
      // Here 0 is the shown state, while for pick below it is 1 that means selectable; the two
      // tests are not alike and cannot share one form. A state that is not set equals neither true
      // nor false.
      equal = readout.showSet && (readout.show == 0 ? 1u : 0u) == condition.code;
      break;
    case Property::Selectable:
      equal = readout.pickSet && (readout.pick == 1 ? 1u : 0u) == condition.code;
      break;
    }
    // Fails the element when the values are equal under "!=" or differ under "=".
    if (equal == negated) {
      return false;
    }
  }
  return true;
}

// Writes only those planned properties that go with the element's kind and passes over the rest
// without a word. A plan with color and width changes both on a line, only the color on a surface
// and neither on a general element, so a matching element can come out unchanged.
void VEKEditApply(const VEKEditPlan& plan, VEKAttributeKind kind, VEKVisPropertiesValues& record) {
  if (plan.color && kind != VEKAttributeKind::General) {
    record.SetColor(plan.red, plan.green, plan.blue, 0);
  }
  if (plan.opacity && kind == VEKAttributeKind::Surface) {
    record.SetOpacity(plan.alpha, 0);
  }
  if (kind == VEKAttributeKind::Line) {
    if (plan.lineType) {
      record.SetLineType(plan.lineTypeCode, 0);
    }
    if (plan.width) {
      record.SetWidth(plan.widthIndex, 0);
    }
  }
  if (plan.symbol && kind == VEKAttributeKind::Point) {
    record.SetSymbol(plan.symbolCode);
  }
  if (kind == VEKAttributeKind::General) {
    if (plan.visible) {
      record.SetShowAttr(plan.visibleValue ? VEK_SHOW : VEK_NO_SHOW);
    }
    if (plan.selectable) {
      record.SetPickAttr(plan.selectableValue ? VEK_PICK : VEK_NO_PICK);
    }
  }
}

namespace {

// The properties of `record` as JSON members, in the names of --set.
VEKJsonObject JsonRecord(const VEKVisPropertiesValues& record) {
  VEKJsonObject object;
  // Scratch values shared by the getters below. Each is read only after its getter returned S_OK,
  // so a property the record does not hold leaves no member in the object.
  unsigned int a = 0, b = 0, c = 0;
  if (record.GetColor(a, b, c) == S_OK) {
    object.AddRaw("color", "[" + std::to_string(a) + "," + std::to_string(b) + "," +
                               std::to_string(c) + "]");
  }
  if (record.GetOpacity(a) == S_OK) {
    object.AddNumber("opacity", a);
  }
  if (record.GetLineType(a) == S_OK) {
    // A code without a name is given as its number, so an unusual value still shows in the report.
    object.Add("lineType", VEKLineTypeName(a).empty() ? std::to_string(a) : VEKLineTypeName(a));
  }
  if (record.GetWidth(a) == S_OK) {
    object.AddRaw("width", VEKThicknessText(a));
  }
  VEKSymbolType symbol;
  if (record.GetSymbolType(symbol) == S_OK) {
    const auto code = static_cast<unsigned int>(symbol);
    object.Add("symbol", VEKSymbolName(code).empty() ? std::to_string(code) : VEKSymbolName(code));
  }
  VEKShowAttribut show;
  if (record.GetShowAttr(show) == S_OK) {
    object.AddBool("visible", show == VEK_SHOW);
  }
  VEKPickAttribut pick;
  if (record.GetPickAttr(pick) == S_OK) {
    object.AddBool("selectable", pick == VEK_PICK);
  }
  return object;
}

} // namespace

// Gives the properties held as words in a fixed order, such as "color=255,0,0 opacity=128", and
// "nothing" for a record that holds none, so that neither side of a dry-run line is ever blank.
std::string VEKDescribeRecord(const VEKVisPropertiesValues& record) {
  std::string text;
  const auto add = [&](const std::string& word) { text += (text.empty() ? "" : " ") + word; };
  unsigned int a = 0, b = 0, c = 0;
  if (record.GetColor(a, b, c) == S_OK) {
    add("color=" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  if (record.GetOpacity(a) == S_OK) {
    add("opacity=" + std::to_string(a));
  }
  if (record.GetLineType(a) == S_OK) {
    add("lineType=" + (VEKLineTypeName(a).empty() ? std::to_string(a) : VEKLineTypeName(a)));
  }
  if (record.GetWidth(a) == S_OK) {
    add("width=" + VEKThicknessText(a));
  }
  VEKSymbolType symbol;
  if (record.GetSymbolType(symbol) == S_OK) {
    const auto code = static_cast<unsigned int>(symbol);
    add("symbol=" + (VEKSymbolName(code).empty() ? std::to_string(code) : VEKSymbolName(code)));
  }
  VEKShowAttribut show;
  if (record.GetShowAttr(show) == S_OK) {
    add(std::string("visible=") + Bool(show == VEK_SHOW));
  }
  VEKPickAttribut pick;
  if (record.GetPickAttr(pick) == S_OK) {
    add(std::string("selectable=") + Bool(pick == VEK_PICK));
  }
  return text.empty() ? "nothing" : text;
}

namespace {

// A file written beside the scene and put in its place only once whole.
class Replacement {
public:
  // Any return before Commit succeeds thus removes the unfinished file. After a successful Commit
  // the path is empty and nothing is removed.
  ~Replacement() { Abandon(); }

  // Creates the file beside `target` with its permission bits, or, for a `target` that does
  // not exist yet, with those of a new file; false with why.
  bool Create(const std::string& target, std::string& message, bool fresh = false) {
    struct stat status {};
    if (!fresh && stat(target.c_str(), &status) != 0) {
      message = target + ": cannot open: " + std::strerror(errno);
      return false;
    }
    const std::size_t slash = target.rfind('/');
    // The folder keeps its slash, so that the new file lands in the same directory as the target;
    // rename cannot move a file across file systems. For "/a/b.xml" the first name tried is
    // "/a/.b.xml.edit-PID-0".
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      path_ = (folder == "." ? std::string() : folder) + "." + base + ".edit-" +
              std::to_string(getpid()) + "-" + std::to_string(attempt);
      // A new file gets the bits the umask lets through, as any file the user makes.
      const int descriptor =
          open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               fresh ? 0666 : S_IRUSR | S_IWUSR);
      // O_EXCL makes open fail if the name is taken, so an existing file is never written over;
      // that case moves on to the next number, and any other error ends the loop.
      if (descriptor >= 0) {
        file_ = fdopen(descriptor, "wb");
        // The file starts out readable and writable by its owner alone, then gets the target's
        // bits through fchmod, which the umask does not cut down as it does the mode given to
        // open.
        if (file_ == nullptr || (!fresh && fchmod(descriptor, status.st_mode & 07777) != 0)) {
          message = path_ + ": cannot write: " + std::strerror(errno);
          // Without a stream nothing else owns the descriptor, so it is closed by hand. Once
          // fdopen has succeeded, the fclose in Abandon closes it.
          if (file_ == nullptr) {
            close(descriptor);
          }
          Abandon();
          return false;
        }
        target_ = target;
        return true;
      }
      if (errno != EEXIST) {
        break;
      }
    }
    message = path_ + ": cannot create: " + std::strerror(errno);
    // No file was created under this name, and it may belong to someone else, so it is forgotten
    // before the destructor could unlink it.
    path_.clear();
    return false;
  }
  std::FILE* File() const { return file_; }

  // Flushes the file to the disk and renames it over the scene; false with why.
  bool Commit(std::string& message) {
    // The contents must reach the disk before the rename, or a crash could leave the scene's name
    // on a file whose data was never stored.
    const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // Kept because fclose may overwrite errno; the message below uses this value when the flush
    // failed and the later one when only the close did.
    const int error = errno;
    const bool closed = std::fclose(file_) == 0;
    // fclose ends the stream even when it fails, so the pointer is dropped here to keep Abandon
    // from closing it twice.
    file_ = nullptr;
    if (!written || !closed) {
      message = path_ + ": cannot write: " + std::strerror(written ? errno : error);
      Abandon();
      return false;
    }
    // The rename swaps the file in one step: whoever opens the target gets either the old scene or
    // the whole new one.
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
      message = target_ + ": cannot replace: " + std::strerror(errno);
      Abandon();
      return false;
    }
    path_.clear();
    return true;
  }

  // Removes the file, the scene left as it was.
  void Abandon() {
    // Both members are reset once dealt with, so a second call, such as the destructor's after a
    // failed Commit, does nothing.
    if (file_ != nullptr) {
      std::fclose(file_);
      file_ = nullptr;
    }
    if (!path_.empty()) {
      unlink(path_.c_str());
      path_.clear();
    }
  }

private:
  std::string path_;
  std::string target_;
  std::FILE* file_ = nullptr;
};

// Compares device and inode rather than names, so other spellings, symbolic links and hard links
// to one file are recognised. If either cannot be looked up, as with an output not made yet, the
// answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

// First chooses where the scene goes, then lets the editor run `callback` to change records and
// `observer` to report them, and lastly puts a finished replacement in place and writes the
// summary. A failure returns early, and the destructor of `replacement` then removes its file.
VEKEditRunOutcome VEKRunEdit(const VEKEditPlan& plan, const VEKEditSettings& settings,
                             std::FILE* report) {
  VEKEditRunOutcome result;
  std::uint64_t refused = 0;
  const auto callback = [&](const VEKSceneElement& element, const VEKReadout& readout,
                            VEKVisPropertiesValues& record) {
    if (FAILED(readout.result)) {
      // Left as it is; told, as dump tells it.
      ++refused;
      const VEKElementReport analysed = VEKAnalyseElement(element);
      std::fprintf(stderr, "vek_attribute_tool: %s\n",
                   VEKRefusalMessage(settings.name, analysed).c_str());
      return;
    }
    if (VEKEditMatches(plan, element, readout)) {
      VEKEditApply(plan, element.kind, record);
    }
  };
  const auto observer = [&](const VEKSceneElement& element, const VEKReadout& before,
                            const VEKVisPropertiesValues& after) {
    // Stays empty when neither JSON nor a dry run is asked for, and then nothing is written to the
    // report.
    std::string line;
    if (settings.json) {
      VEKJsonObject object;
      object.Add("file", settings.name)
          .AddNumber("line", element.place.line)
          .AddNumber("column", element.place.column)
          .Add("path", element.path)
          .Add("kind", VEKAttributeKindName(element.kind));
      if (!element.owner.empty()) {
        object.Add("object", element.owner);
      }
      object.Add("before", JsonRecord(before.record)).Add("after", JsonRecord(after));
      line = object.Text() + "\n";
    } else if (settings.dryRun) {
      // The newline is added outside VEKPrintable, which would otherwise write it as an escape and
      // run the lines together.
      line = VEKPrintable(std::to_string(element.place.line) + ":" +
                          std::to_string(element.place.column) + " " + element.path + " " +
                          VEKAttributeKindName(element.kind) + ": " +
                          VEKDescribeRecord(before.record) + " -> " + VEKDescribeRecord(after)) +
             "\n";
    }
    std::fputs(line.c_str(), report);
  };

  // Where the edited scene goes.
  Replacement replacement;
  // `out` stays null in a dry run, which tells the editor run below that there is nowhere to
  // write. `opened` is set only for a stream opened here by fopen, the one this function must
  // close itself.
  std::FILE* out = nullptr;
  std::FILE* opened = nullptr;
  if (settings.inPlace) {
    char resolved[PATH_MAX];
    // Symbolic links are resolved first, so that the rename replaces the scene itself and not a
    // link that leads to it.
    if (realpath(settings.file.c_str(), resolved) == nullptr) {
      return {
          EXIT_UNREADABLE_S, settings.name + ": cannot open: " + std::strerror(errno), false, {}};
    }
    if (!replacement.Create(resolved, result.message)) {
      result.status = EXIT_UNREADABLE_S;
      return result;
    }
    out = replacement.File();
  } else if (!settings.dryRun && !settings.output.empty()) {
    if (settings.file != "-" && SameFile(settings.file, settings.output)) {
      return {EXIT_USAGE_S, "-o names the scene itself: use --in-place", false, {}};
    }
    // A file of its own (new, or a regular file) is written beside and put in place only once
    // whole, so that a failed edit leaves no half scene there; anything else (a device, a
    // pipe) is written as it goes.
    struct stat status {};
    const bool exists = stat(settings.output.c_str(), &status) == 0;
    char resolved[PATH_MAX];
    if (!exists || S_ISREG(status.st_mode)) {
      // An existing output is resolved through its links for the same reason as the scene above; a
      // new one has nothing to resolve and keeps the name given.
      const std::string target = exists && realpath(settings.output.c_str(), resolved) != nullptr
                                     ? resolved
                                     : settings.output;
      if (!replacement.Create(target, result.message, !exists)) {
        result.status = EXIT_UNREADABLE_S;
        return result;
      }
      out = replacement.File();
    } else {
      opened = out = std::fopen(settings.output.c_str(), "wb");
      if (out == nullptr) {
        return {EXIT_UNREADABLE_S,
                settings.output + ": cannot write: " + std::strerror(errno),
                false,
                {}};
      }
    }
  } else if (!settings.dryRun) {
    out = stdout;
  }

  VEKSceneEditor editor;
  // Paths cost a tenth of the reading: made only for a path condition or a report that gives
  // them (a refusal is then told by line and column).
  bool paths = settings.dryRun || settings.json;
  for (const VEKEditPlan::Condition& condition : plan.conditions) {
    paths = paths || condition.which == VEKEditPlan::Property::Path;
  }
  editor.SetPaths(paths);
  VEKSceneEditOutcome outcome;
  if (settings.file == "-") {
    // Standard input is read twice, so it is kept in a file of its own first.
    std::FILE* kept = std::tmpfile();
    char chunk[1 << 16];
    std::size_t count = 0;
    bool copied = kept != nullptr;
    // The loop ends at the end of input, on a read error or on a short write. `copied` tells of
    // the write and ferror of the read, so both are checked afterwards.
    while (copied && (count = std::fread(chunk, 1, sizeof chunk, stdin)) != 0) {
      copied = std::fwrite(chunk, 1, count, kept) == count;
    }
    // The order matters: without a temporary file `copied` is false and the test stops there, so
    // fflush is not called with null, which would flush every open output stream instead.
    if (!copied || std::ferror(stdin) || std::fflush(kept) != 0) {
      outcome.status = VEKSceneEditStatus::Unreadable;
      outcome.message = "-: cannot read: " + std::string(std::strerror(errno));
    } else {
      // Writing left the position at the end, so the copy must be wound back before the editor
      // reads it.
      std::rewind(kept);
      outcome = editor.EditStream(kept, "-", out, callback, observer);
    }
    if (kept != nullptr) {
      std::fclose(kept);
    }
  } else {
    outcome = editor.EditFile(settings.file, out, callback, observer);
    // The scene is named as the user named it.
    if (settings.name != settings.file && outcome.message.rfind(settings.file, 0) == 0) {
      // Only the name at the very start of the message is exchanged; the same text further on
      // stays.
      outcome.message.replace(0, settings.file.size(), settings.name);
    }
  }
  // Closing writes out the last buffered bytes, so a full device may show only here. The stream is
  // closed whatever the outcome, but an earlier failure keeps its own status and message.
  if (opened != nullptr && std::fclose(opened) != 0 && outcome.status == VEKSceneEditStatus::Done) {
    outcome.status = VEKSceneEditStatus::Unwritable;
    outcome.message = "cannot write the edited scene: " + std::string(std::strerror(errno));
  }
  switch (outcome.status) {
  case VEKSceneEditStatus::Done:
    break;
  case VEKSceneEditStatus::Unreadable:
  case VEKSceneEditStatus::Unwritable:
    return {EXIT_UNREADABLE_S, outcome.message, false, {}};
  case VEKSceneEditStatus::NotXml:
    // This outcome and the next concern a spot in the scene, so they pass its place on; the
    // failures above have none to give.
    return {EXIT_NOT_XML_S, outcome.message, true, outcome.place, outcome.error};
  case VEKSceneEditStatus::NotEditable:
    return {EXIT_NOT_EDITABLE_S, outcome.message, true, outcome.place};
  }
  // Reached only when the editor is done, so a half-written scene never replaces a whole one.
  // There is no replacement file for a dry run, standard output or a device.
  if (replacement.File() != nullptr && !replacement.Commit(result.message)) {
    result.status = EXIT_UNREADABLE_S;
    return result;
  }
  // Refused elements do not stop the edit: the others are changed and the scene is written, and
  // the status alone tells that some were left as they were.
  result.status = refused != 0 ? EXIT_REFUSED_S : EXIT_ALL_READ_S;
  if (settings.json) {
    VEKJsonObject summary;
    summary.Add("file", settings.name)
        .AddNumber("status", result.status)
        .AddNumber("elements", static_cast<long long>(outcome.elements))
        .AddNumber("changed", static_cast<long long>(outcome.changed))
        .AddNumber("refused", static_cast<long long>(refused))
        .AddBool("dryRun", settings.dryRun);
    std::fputs((summary.Text() + "\n").c_str(), report);
  } else if (settings.dryRun) {
    std::fprintf(report, "%s: %llu attribute elements, %llu would change\n",
                 VEKPrintable(settings.name).c_str(),
                 static_cast<unsigned long long>(outcome.elements),
                 static_cast<unsigned long long>(outcome.changed));
  }
  // Buffered report lines may fail only when they are flushed. By now the edited scene is already
  // in place, so this error concerns the report and undoes nothing.
  if (std::fflush(report) != 0) {
    return {EXIT_UNREADABLE_S,
            "cannot write the report: " + std::string(std::strerror(errno)),
            false,
            {}};
  }
  return result;
}
