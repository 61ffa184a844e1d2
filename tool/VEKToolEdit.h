// SPDX-License-Identifier: MIT
// Edit: sets properties of the attribute elements that meet conditions, through the scene
// editor, into a file, standard output, or the scene itself in place.
#ifndef VEK_TOOL_EDIT_H
#define VEK_TOOL_EDIT_H

#include "VEKSceneEditor.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Exit status of an element that had to change and cannot be rewritten in place.
inline constexpr int EXIT_NOT_EDITABLE_S = 5;

// What to set and where: the properties of --set, the conditions of --where.
struct VEKEditPlan {
  bool color = false;
  unsigned int red = 0, green = 0, blue = 0;
  bool opacity = false;
  unsigned int alpha = 0;
  bool lineType = false;
  unsigned int lineTypeCode = 0;
  bool width = false;
  unsigned int widthIndex = 0;
  bool symbol = false;
  unsigned int symbolCode = 0;
  bool visible = false;
  bool visibleValue = true;
  bool selectable = false;
  bool selectableValue = true;
  // A condition: a property, a comparison (=, !=, <, <=, >, >=) and its value.
  // The properties a condition may name.
  enum class Property {
    Kind,
    Object,
    Path,
    Color,
    Opacity,
    LineType,
    Width,
    Symbol,
    Visible,
    Selectable
  };
  struct Condition {
    std::string property;
    Property which = Property::Kind; // the property, told once when parsed
    std::string comparison;
    std::string text;      // the value as given: a glob for object and path
    double number = 0;     // width (mm) and opacity
    unsigned int code = 0; // kind, line type, symbol; colour as 0xRRGGBB; booleans as 0/1
  };
  std::vector<Condition> conditions;
};

// Adds `PROPERTY=VALUE` to `plan`; false, with why, for a property not known or a value the
// writers cannot write.
bool VEKParseSet(const std::string& text, VEKEditPlan& plan, std::string& message);
// Adds the condition `text` to `plan`; false, with why, when it cannot be understood.
bool VEKParseWhere(const std::string& text, VEKEditPlan& plan, std::string& message);

// True when every condition of `plan` holds for `element` as its reader read it.
bool VEKEditMatches(const VEKEditPlan& plan, const VEKSceneElement& element,
                    const VEKReadout& readout);
// Sets in `record` what `plan` sets that an element of `kind` carries.
void VEKEditApply(const VEKEditPlan& plan, VEKAttributeKind kind, VEKVisPropertiesValues& record);

// The properties a record holds, as `name=value` words in the names of --set.
std::string VEKDescribeRecord(const VEKVisPropertiesValues& record);

// How to run the edit.
struct VEKEditSettings {
  std::string file;   // the scene; "-" for standard input
  std::string name;   // the scene as named in messages
  std::string output; // -o; empty for standard output
  bool inPlace = false;
  bool dryRun = false;
  bool json = false;
};

// How an edit ended: the exit status and, unless 0 or 1, why (and, for 4 and 5, where).
struct VEKEditRunOutcome {
  int status = 0;
  std::string message;
  bool hasPlace = false;
  VEKXmlPlace place;
  VEKXmlError error = VEKXmlError::NONE; // the kind of the scene's fault, for status 4
};

// Runs the edit; lines of the report (dry run, JSON) go to `report`.
VEKEditRunOutcome VEKRunEdit(const VEKEditPlan& plan, const VEKEditSettings& settings,
                             std::FILE* report);

#endif
