// SPDX-License-Identifier: MIT
// The warnings: what the readers quietly default or drop, with their codes, attributes and the
// names meant; why a reader refused an element.
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKSceneWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char XSI_S[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// The one attribute element of a scene holding `body`, run through `check` while it is read.
template <typename Check> void WithElement(const std::string& body, Check check) {
  VEKSceneReader reader;
  ASSERT_EQ(reader.OpenText("t.xml", std::string("<Scene ") + XSI_S + ">" + body + "</Scene>"),
            VEKSceneStatus::Loaded);
  VEKSceneElement element;
  ASSERT_TRUE(reader.Next(element)) << reader.Message();
  check(element);
  EXPECT_FALSE(reader.Next(element));
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message();
}

std::vector<VEKSceneWarning> WarningsOf(const std::string& body) {
  std::vector<VEKSceneWarning> warnings;
  WithElement(body, [&warnings](const VEKSceneElement& element) {
    VEKFindWarnings(element.kind, *element.element, warnings);
  });
  return warnings;
}

// The warnings' messages, joined by "; ".
std::string Messages(const std::vector<VEKSceneWarning>& warnings) {
  std::string text;
  for (const VEKSceneWarning& warning : warnings) {
    text += (text.empty() ? "" : "; ") + warning.message;
  }
  return text;
}

// The warnings as "code attribute suggestion" (the suggestion left out when there is none),
// joined by "; ".
std::string Codes(const std::vector<VEKSceneWarning>& warnings) {
  std::string text;
  for (const VEKSceneWarning& warning : warnings) {
    text += (text.empty() ? "" : "; ") + std::string(VEKSceneWarningCodeName(warning.code)) + " " +
            warning.attribute + (warning.suggestion.empty() ? "" : " " + warning.suggestion);
  }
  return text;
}

TEST(Warnings, ForWhatTheReadersQuietlyDefault) {
  struct Case {
    const char* element;
    const char* warnings; // joined by "; "
  };
  const Case cases[] = {
      {"<G xsi:type=\"GeneralAttributes\" visible=\"true\" selectable=\"false\"/>", ""},
      {"<G xsi:type=\"GeneralAttributes\"/>", ""},
      {"<G xsi:type=\"GeneralAttributes\" visible=\"no\" selectable=\"True\"/>",
       "visible \"no\" is neither \"true\" nor \"false\"; read as shown; "
       "selectable \"True\" is neither \"true\" nor \"false\"; read as pickable"},
      {"<G xsi:type=\"GeneralAttributes\" visible=\"\"/>",
       "visible \"\" is neither \"true\" nor \"false\"; read as shown"},
      {"<L xsi:type=\"LineAttributes\" lineType=\"dotDashed\" thickness=\"0.37\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" lineType=\"Dashed\"/>",
       "lineType \"Dashed\" matches no line type name; read as 1(solid); did you mean "
       "\"dashed\"?"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"thin\"/>",
       "thickness \"thin\" holds no number; the width is left unset"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"\"/>",
       "thickness \"\" holds no number; the width is left unset"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"nan\"/>",
       "thickness \"nan\" is not a number; the width is left unset"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"1003.15\"/>",
       "thickness \"1003.15\" lies 1000 mm or more from every table width; the width is left "
       "unset"},
      // Just inside the 1000 mm on either side of the table.
      {"<L xsi:type=\"LineAttributes\" thickness=\"1003.1\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" thickness=\"999.99\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" thickness=\"0001003.15\"/>",
       "thickness \"0001003.15\" lies 1000 mm or more from every table width; the width is "
       "left unset"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"-999.9\"/>",
       "thickness \"-999.9\" is negative: read as the nearest width, 1(0.05mm)"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"-999.95\"/>",
       "thickness \"-999.95\" lies 1000 mm or more from every table width; the width is left "
       "unset"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"-999\"/>",
       "thickness \"-999\" is negative: read as the nearest width, 1(0.05mm)"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"0,5\"/>",
       "thickness \"0,5\" has text after its number: read as 0 mm, width 1(0.05mm)"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"0.5mm\"/>",
       "thickness \"0.5mm\" has text after its number: read as 0.5 mm, width 10(0.5mm)"},
      {"<L xsi:type=\"LineAttributes\" thickness=\" 0.5 \"/>", ""},
      // Names right but for letter case: each read as absent or as the default.
      {"<L xsi:type=\"LineAttributes\" LineType=\"dashed\"><color red=\"1\" green=\"2\" "
       "blue=\"3\"/></L>",
       "child <color> is not read; did you mean <Color>?; attribute \"LineType\" is not read; did "
       "you mean \"lineType\"?"},
      {"<L xsi:type=\"LineAttributes\" lineType=\"DotDashed\"/>",
       "lineType \"DotDashed\" matches no line type name; read as 1(solid); did you mean "
       "\"dotDashed\"?"},
      {"<S xsi:type=\"SurfaceAttributes\"><material/><Color red=\"1\" green=\"2\" Blue=\"3\"/>"
       "</S>",
       "child <material> is not read; did you mean <Material>?; colour child attribute \"Blue\" "
       "is not read; did you mean \"blue\"?; colour child gives red, green but not blue; the "
       "colour is left unset"},
      {"<PointAttributes symbol=\"SMALLDOT\"/>",
       "symbol \"SMALLDOT\" matches no symbol name; read as 8(dot); did you mean \"smallDot\"?"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"1e300\"/>",
       "thickness \"1e300\" lies 1000 mm or more from every table width; the width is left "
       "unset"},
      {"<L xsi:type=\"LineAttributes\"><Color red=\"1\" blue=\"\"/></L>",
       "colour child gives red but not green, blue; read as no colour: the colour is reset"},
      {"<L xsi:type=\"LineAttributes\"><Color alpha=\"9\"/></L>",
       "colour child gives an alpha without a full colour; the line reader drops the alpha"},
      {"<S xsi:type=\"SurfaceAttributes\"><Color green=\"1\" blue=\"2\" alpha=\"9\"/></S>",
       "colour child gives green, blue but not red; the colour is left unset"},
      {"<S xsi:type=\"SurfaceAttributes\"><Color alpha=\"9\"/></S>", ""},
      {"<S xsi:type=\"SurfaceAttributes\"><Other/><Color red=\"1\"/><Color/></S>",
       "colour child gives red but not green, blue; the colour is left unset"},
      {"<PointAttributes symbol=\"smallDot\"><Color red=\"1\" green=\"2\" blue=\"3\"/>"
       "</PointAttributes>",
       ""},
      {"<PointAttributes symbol=\"circle\"><Color red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\"/>"
       "</PointAttributes>",
       "colour child gives an alpha; the point reader drops it; "
       "symbol \"circle\" matches no symbol name; read as 8(dot)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(Messages(WarningsOf(c.element)), c.warnings);
  }
}

TEST(Warnings, CarryTheirCodeAttributeAndTheNameMeant) {
  struct Case {
    const char* element;
    const char* codes; // as Codes gives them
  };
  const Case cases[] = {
      {"<G xsi:type=\"GeneralAttributes\" visible=\"no\" selectable=\"True\"/>",
       "not-boolean visible; not-boolean selectable"},
      {"<L xsi:type=\"LineAttributes\" LineType=\"dashed\"><color red=\"1\" green=\"2\" "
       "blue=\"3\"/></L>",
       "child-case color Color; attribute-case LineType lineType"},
      {"<L xsi:type=\"LineAttributes\" lineType=\"Dashed\" thickness=\"thin\"/>",
       "unknown-line-type lineType dashed; thickness-not-number thickness"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"1e300\"/>", "thickness-far thickness"},
      // Just inside the 1000 mm on either side of the table.
      {"<L xsi:type=\"LineAttributes\" thickness=\"1003.1\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" thickness=\"-999.9\"/>", "thickness-negative thickness"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"-999.95\"/>", "thickness-far thickness"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"-999\"/>", "thickness-negative thickness"},
      {"<L xsi:type=\"LineAttributes\" thickness=\"0,5\"><Color alpha=\"9\"/></L>",
       "alpha-dropped alpha; thickness-trailing-text thickness"},
      {"<S xsi:type=\"SurfaceAttributes\"><Color green=\"1\" blue=\"2\" Alpha=\"9\"/></S>",
       "attribute-case Alpha alpha; partial-colour Color"},
      {"<PointAttributes symbol=\"SMALLDOT\"/>", "unknown-symbol symbol smallDot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(Codes(WarningsOf(c.element)), c.codes);
  }
  // The vector's earlier warnings are replaced.
  std::vector<VEKSceneWarning> warnings = WarningsOf("<PointAttributes symbol=\"x\"/>");
  WithElement("<PointAttributes/>", [&warnings](const VEKSceneElement& element) {
    VEKFindWarnings(element.kind, *element.element, warnings);
  });
  EXPECT_TRUE(warnings.empty());
}

TEST(Warnings, RefusedElementsAreExplained) {
  struct Case {
    const char* element;
    const char* result;
    VEKSceneRefusalCode code;
    const char* why;
  };
  const Case cases[] = {
      {"<S xsi:type=\"SurfaceAttributes\"><MaterialId/><Color red=\"1\"/></S>", "E_NOTIMPL",
       VEKSceneRefusalCode::MaterialFirst,
       "a MaterialId child comes before any colour child; materials are not converted"},
      {"<S xsi:type=\"SurfaceAttributes\"><Color red=\"300\" green=\"-1\" blue=\"2\"/></S>",
       "E_FAIL", VEKSceneRefusalCode::BadColor,
       "colour child: red=\"300\", green=\"-1\" is not a decimal integer 0..255"},
      {"<L xsi:type=\"LineAttributes\"><Color red=\"1\" green=\"2\" blue=\"3\" alpha=\"half\"/>"
       "</L>",
       "E_FAIL", VEKSceneRefusalCode::BadColor,
       "colour child: alpha=\"half\" is not a decimal integer 0..255"},
      // The point reader reads no alpha, so a bad one does not stop it.
      {"<PointAttributes><Color red=\"1\" green=\"2\" blue=\"3\" alpha=\"half\"/>"
       "</PointAttributes>",
       "S_OK", VEKSceneRefusalCode::Other, ""},
      {"<PointAttributes><Color red=\" 1\" green=\"2\" blue=\"3\"/></PointAttributes>", "E_FAIL",
       VEKSceneRefusalCode::BadColor, "colour child: red=\" 1\" is not a decimal integer 0..255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    WithElement(c.element, [&c](const VEKSceneElement& element) {
      const VEKReadout readout = VEKReadElement(element.kind, *element.element);
      EXPECT_EQ(VEKResultName(readout.result), c.result);
      EXPECT_EQ(VEKDescribeReadout(readout) == "nothing set", std::string(c.result) != "S_OK");
      if (FAILED(readout.result)) {
        const VEKSceneRefusal refusal =
            VEKExplainRefusal(element.kind, *element.element, readout.result);
        EXPECT_EQ(refusal.code, c.code);
        EXPECT_EQ(refusal.message, c.why);
      }
    });
  }
}

} // namespace
