// SPDX-License-Identifier: MIT
// The preview of the sample scene, rendered to pixels: strokes, dash gaps, swatches and symbols
// where the sheet says they are.
#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The tests run the preview tool and check its SVG sheet in two ways: as an XML tree for rows, ids
// and texts, and as pixels after rsvg-convert has rendered it. The fixture makes sheet and image
// once for its tests, which then only read them. A pixel check finds a row by its path text, adds
// the row's top to the offset of the shape inside it, and samples the image there, so one sheet
// unit must equal one pixel. The row-limit test stands apart, since it draws a scene of its own.
struct Pixel {
  int red;
  int green;
  int blue;
  int Lightness() const { return red + green + blue; }
};

// An RGBA image read with libpng.
class Image {
public:
  // Returns false when the header or the pixels cannot be read. The first libpng call fills in the
  // size, the second decodes into the buffer.
  bool Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
      return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the byte count from the format as well as
    // the size.
    image.format = PNG_FORMAT_RGBA;
    pixels_.resize(PNG_IMAGE_SIZE(image));
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    // A row stride of 0 means rows packed without padding, which the offset computed in At relies
    // on.
    return png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr) != 0;
  }
  // The pixel whose square starts at (x, y); x and y are sheet coordinates.
  Pixel At(double x, double y) const {
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    EXPECT_TRUE(column >= 0 && column < width_ && row >= 0 && row < height_) << x << "," << y;
    // Four bytes a pixel, row after row: in an image 100 wide, column 5 of row 2 starts at byte (2
    // * 100 + 5) * 4 = 820. The alpha byte is not returned.
    const std::size_t at = (static_cast<std::size_t>(row) * width_ + column) * 4;
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
  }

private:
  std::vector<unsigned char> pixels_;
  int width_ = 0;
  int height_ = 0;
};

// The offset of a "translate(x,y)" transform.
void Translation(const pugi::xml_node& node, double& x, double& y) {
  // A node without the attribute yields an empty text, from which sscanf stores nothing, so the
  // offset stays 0,0.
  x = 0;
  y = 0;
  std::sscanf(node.attribute("transform").value(), "translate(%lf,%lf)", &x, &y);
}

::testing::AssertionResult Near(const Pixel& pixel, int red, int green, int blue) {
  // Per channel and inclusive: an expected 200 accepts 188 to 212.
  const int tolerance = 12;
  if (std::abs(pixel.red - red) <= tolerance && std::abs(pixel.green - green) <= tolerance &&
      std::abs(pixel.blue - blue) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel " << pixel.red << "," << pixel.green << "," << pixel.blue << " is not near "
         << red << "," << green << "," << blue;
}

// Holds one rendered sheet for the whole suite, both parsed and as pixels, because running the
// tool and the converter for each test would repeat the same work.
class Preview : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vek_preview_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::string svg = dir_ + "/sheet.svg";
    const std::string png = dir_ + "/sheet.png";
    // No scene is named on the command line, so the tool draws its sample scene. The steps depend
    // on each other: the SVG must exist before it is parsed and converted, and the PNG before it
    // is loaded.
    ASSERT_EQ(
        std::system(("'" + std::string(VEK_TOOL_PATH) + "' preview -o '" + svg + "'").c_str()), 0);
    ASSERT_TRUE(sheet_.load_file(svg.c_str())) << "the preview is not XML";
    ASSERT_EQ(std::system(("rsvg-convert '" + svg + "' -o '" + png + "'").c_str()), 0);
    ASSERT_TRUE(image_.Load(png));
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // The row whose first text is `path`, with its top.
  static pugi::xml_node Row(const std::string& path, double& top) {
    // The summary is a group at this level too, but its first text is a count line and so matches
    // no element path. When no row matches, the test is marked failed, a null node comes back and
    // `top` keeps the caller's value.
    for (pugi::xml_node row : sheet_.child("svg").children("g")) {
      if (path == row.child("text").text().get()) {
        double x = 0;
        Translation(row, x, top);
        return row;
      }
    }
    ADD_FAILURE() << "no row for " << path;
    return {};
  }

  // The origin of the drawing group of the row of `path` whose id ends in `suffix`, in sheet
  // coordinates.
  static void Origin(const std::string& path, const char* suffix, double& x, double& y) {
    double top = 0;
    const pugi::xml_node row = Row(path, top);
    const std::string id = std::string(row.attribute("id").value()) + suffix;
    const pugi::xml_node group = row.find_child_by_attribute("g", "id", id.c_str());
    // A failed assertion leaves this helper only, not the test that called it; `x` and `y` then
    // keep their earlier values.
    ASSERT_TRUE(group) << id;
    Translation(group, x, y);
    // The group's offset is relative to its row. Only the row's vertical shift is added, so rows
    // are taken to have no horizontal one.
    y += top;
  }

  // Static because the suite's set-up is static and googletest creates a new fixture object for
  // each test.
  static std::string dir_;
  static pugi::xml_document sheet_;
  static Image image_;
};

std::string Preview::dir_;
pugi::xml_document Preview::sheet_;
Image Preview::image_;

TEST_F(Preview, HasOneRowPerElementInDocumentOrder) {
  std::vector<std::string> paths;
  for (pugi::xml_node row : sheet_.child("svg").children("g")) {
    // The prefix test leaves out groups that are not rows, such as the summary.
    if (std::string(row.attribute("id").value()).rfind("row-", 0) == 0) {
      paths.push_back(row.child("text").text().get());
    }
  }
  // Agrees with the kinds in the summary: 2 general + 2 surface + 5 line + 3 point.
  ASSERT_EQ(paths.size(), 12u);
  EXPECT_EQ(paths.front(), "/Scene/Object[1]/GeneralAttributes[1]");
  EXPECT_EQ(paths.back(), "/Scene/Object[6]/PointAttributes[3]");
}

TEST_F(Preview, SumsUpTheSceneBeforeTheRows) {
  const pugi::xml_node summary = sheet_.child("svg").find_child_by_attribute("g", "id", "summary");
  ASSERT_TRUE(summary);
  std::vector<std::string> lines;
  for (pugi::xml_node text : summary.children("text")) {
    lines.push_back(text.text().get());
  }
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Kinds: general 2, surface 2, line 5, point 3; refused 0");
  EXPECT_EQ(lines[1], "Line types: solid 2, dotted 1, dashed 1, dotDashed 1");
  EXPECT_EQ(lines[2], "Symbols: cross 1, star 1, dot 1");
  // The most used colour first: the two surfaces share one.
  const pugi::xml_node first = summary.find_child_by_attribute("rect", "id", "swatch-1");
  EXPECT_STREQ(first.attribute("fill").value(), "rgb(40,70,160)");
  // All rows fit on this sheet, so the note about elements left out must be absent.
  EXPECT_FALSE(sheet_.child("svg").find_child_by_attribute("text", "id", "left-out"));
}

TEST(PreviewRows, ALargeSceneDrawsTheFirstRowsAndSaysHowManyWereLeftOut) {
  char pattern[] = "/tmp/vek_preview_rows.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::string scene = "<Scene xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  for (int i = 0; i < 1500; ++i) {
    // The red value cycles through 0 to 6, giving seven colours. As 1500 = 7 * 214 + 2, red 0 and
    // 1 occur 215 times and the others 214.
    scene += "<L xsi:type=\"LineAttributes\" lineType=\"dashed\" thickness=\"0.5\">"
             "<Color red=\"" +
             std::to_string(i % 7) + "\" green=\"0\" blue=\"0\"/></L>";
  }
  scene += "</Scene>";
  std::FILE* file = std::fopen((dir + "/scene.xml").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(scene.c_str(), file);
  // Closing flushes the buffered text, so the tool started next reads the complete scene.
  std::fclose(file);
  ASSERT_EQ(std::system(("'" + std::string(VEK_TOOL_PATH) + "' preview --rows 3 -o '" + dir +
                         "/sheet.svg' '" + dir + "/scene.xml'")
                            .c_str()),
            0);
  pugi::xml_document sheet;
  ASSERT_TRUE(sheet.load_file((dir + "/sheet.svg").c_str()));
  int rows = 0;
  int swatches = 0;
  for (pugi::xml_node node : sheet.child("svg").children("g")) {
    rows += std::string(node.attribute("id").value()).rfind("row-", 0) == 0 ? 1 : 0;
    for (pugi::xml_node rect : node.children("rect")) {
      swatches += std::string(rect.attribute("id").value()).rfind("swatch-", 0) == 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(rows, 3);
  // Three rows could show three colours at most; seven swatches prove that the summary counts the
  // elements that were not drawn as well.
  EXPECT_EQ(swatches, 7);
  const pugi::xml_node leftOut =
      sheet.child("svg").find_child_by_attribute("text", "id", "left-out");
  EXPECT_STREQ(leftOut.text().get(),
               "1,497 more elements not drawn: the sheet draws the first 3 (--rows N draws more)");
  // Counts in groups of three digits; each swatch with its colour's values and count.
  const pugi::xml_node summary = sheet.child("svg").find_child_by_attribute("g", "id", "summary");
  EXPECT_STREQ(summary.child("text").text().get(),
               "Kinds: general 0, surface 0, line 1,500, point 0; refused 0");
  std::vector<std::string> texts;
  for (pugi::xml_node text : summary.children("text")) {
    texts.push_back(text.text().get());
  }
  // Four heading lines, then one line for each colour.
  ASSERT_EQ(texts.size(), 4u + 7u);
  EXPECT_EQ(texts[3], "Colours: 7 in use (red,green,blue and how many):");
  // Reds 0 and 1 tie at 215; the one that occurs first in the scene is expected first.
  EXPECT_EQ(texts[4], "0,0,0 (215)");
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(Preview, DashedLineRunsInItsColourWithBackgroundBetweenDashes) {
  double top = 0;
  const pugi::xml_node row = Row("/Scene/Object[2]/LineAttributes[1]", top);
  const pugi::xml_node stroke = row.find_child_by_attribute("line", "id", "row-5-stroke");
  ASSERT_TRUE(stroke);
  EXPECT_STREQ(stroke.attribute("stroke-dasharray").value(), "12 6");
  const double x = stroke.attribute("x1").as_double();
  // `y1` is relative to the row, so the row's top is added to reach sheet coordinates.
  const double y = top + stroke.attribute("y1").as_double();
  // The first dash covers x to x + 12, the first gap x + 12 to x + 18.
  EXPECT_TRUE(Near(image_.At(x + 6, y), 200, 40, 10));
  // The pattern repeats every 18, so x + 24 is the middle of the second dash, as x + 6 is of the
  // first. Sampling at middles keeps clear of blended edges.
  EXPECT_TRUE(Near(image_.At(x + 24, y), 200, 40, 10));
  EXPECT_TRUE(Near(image_.At(x + 15, y), 255, 255, 255));
  // The stroke is 0.35 mm, 2.8 px: two pixels off its axis is background again.
  EXPECT_TRUE(Near(image_.At(x + 6, y + 2), 255, 255, 255));
}

TEST_F(Preview, HalfTransparentSwatchIsLighterThanTheOpaqueOne) {
  double x = 0;
  double y = 0;
  Origin("/Scene/Object[1]/SurfaceAttributes[1]", "-swatch", x, y);
  // The two samples fall on neighbouring squares of the checkerboard behind the swatch. An opaque
  // fill must hide it, so both give the same colour.
  const Pixel opaqueOnGrey = image_.At(x + 4, y + 4);
  const Pixel opaqueOnWhite = image_.At(x + 12, y + 4);
  EXPECT_TRUE(Near(opaqueOnGrey, 40, 70, 160));
  EXPECT_TRUE(Near(opaqueOnWhite, 40, 70, 160));

  Origin("/Scene/Object[2]/SurfaceAttributes[1]", "-swatch", x, y);
  const Pixel halfOnGrey = image_.At(x + 4, y + 4);
  const Pixel halfOnWhite = image_.At(x + 12, y + 4);
  // The opaque colour sums to 40 + 70 + 160 = 270, so the half-transparent one must exceed about
  // 370 even over the darker square. This works because both surfaces have the same base colour.
  EXPECT_GT(halfOnGrey.Lightness(), opaqueOnGrey.Lightness() + 100);
  // The checkerboard shows through.
  EXPECT_GT(halfOnWhite.Lightness(), halfOnGrey.Lightness() + 60);
}

TEST_F(Preview, SymbolsInTheirColourOrGreyWithoutOne) {
  double x = 0;
  double y = 0;
  Origin("/Scene/Object[6]/PointAttributes[1]", "-symbol", x, y);
  EXPECT_TRUE(Near(image_.At(x, y), 220, 150, 0)); // the star's middle
  // Far enough from the centre to be outside the star, where the sheet is white.
  EXPECT_TRUE(Near(image_.At(x + 14, y), 255, 255, 255));

  Origin("/Scene/Object[6]/PointAttributes[2]", "-symbol", x, y);
  const Pixel cross = image_.At(x, y); // where the two strokes of the cross meet
  // White sums to 765 and would pass the greyness check below, so this bound of 600 first proves
  // that a stroke was drawn here.
  EXPECT_LT(cross.Lightness(), 3 * 200);
  EXPECT_LE(std::abs(cross.red - cross.green) + std::abs(cross.green - cross.blue), 6)
      << "a symbol without a colour is grey";
}

} // namespace
