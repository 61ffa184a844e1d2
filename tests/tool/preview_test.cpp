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

struct Pixel {
  int red;
  int green;
  int blue;
  int Lightness() const { return red + green + blue; }
};

// An RGBA image read with libpng.
class Image {
public:
  bool Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
      return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels_.resize(PNG_IMAGE_SIZE(image));
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr) != 0;
  }
  // The pixel whose square starts at (x, y); x and y are sheet coordinates.
  Pixel At(double x, double y) const {
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    EXPECT_TRUE(column >= 0 && column < width_ && row >= 0 && row < height_) << x << "," << y;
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
  x = 0;
  y = 0;
  std::sscanf(node.attribute("transform").value(), "translate(%lf,%lf)", &x, &y);
}

::testing::AssertionResult Near(const Pixel& pixel, int red, int green, int blue) {
  const int tolerance = 12;
  if (std::abs(pixel.red - red) <= tolerance && std::abs(pixel.green - green) <= tolerance &&
      std::abs(pixel.blue - blue) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel " << pixel.red << "," << pixel.green << "," << pixel.blue << " is not near "
         << red << "," << green << "," << blue;
}

class Preview : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vek_preview_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::string svg = dir_ + "/sheet.svg";
    const std::string png = dir_ + "/sheet.png";
    ASSERT_EQ(
        std::system(("'" + std::string(VEK_TOOL_PATH) + "' preview -o '" + svg + "'").c_str()), 0);
    ASSERT_TRUE(sheet_.load_file(svg.c_str())) << "the preview is not XML";
    ASSERT_EQ(std::system(("rsvg-convert '" + svg + "' -o '" + png + "'").c_str()), 0);
    ASSERT_TRUE(image_.Load(png));
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // The row whose first text is `path`, with its top.
  static pugi::xml_node Row(const std::string& path, double& top) {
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
    ASSERT_TRUE(group) << id;
    Translation(group, x, y);
    y += top;
  }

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
    paths.push_back(row.child("text").text().get());
  }
  ASSERT_EQ(paths.size(), 12u);
  EXPECT_EQ(paths.front(), "/Scene/Object[1]/GeneralAttributes");
  EXPECT_EQ(paths.back(), "/Scene/Object[6]/PointAttributes[3]");
}

TEST_F(Preview, DashedLineRunsInItsColourWithBackgroundBetweenDashes) {
  double top = 0;
  const pugi::xml_node row = Row("/Scene/Object[2]/LineAttributes", top);
  const pugi::xml_node stroke = row.find_child_by_attribute("line", "id", "row-5-stroke");
  ASSERT_TRUE(stroke);
  EXPECT_STREQ(stroke.attribute("stroke-dasharray").value(), "12 6");
  const double x = stroke.attribute("x1").as_double();
  const double y = top + stroke.attribute("y1").as_double();
  // The first dash covers x to x + 12, the first gap x + 12 to x + 18.
  EXPECT_TRUE(Near(image_.At(x + 6, y), 200, 40, 10));
  EXPECT_TRUE(Near(image_.At(x + 24, y), 200, 40, 10));
  EXPECT_TRUE(Near(image_.At(x + 15, y), 255, 255, 255));
  // The stroke is 0.35 mm, 2.8 px: two pixels off its axis is background again.
  EXPECT_TRUE(Near(image_.At(x + 6, y + 2), 255, 255, 255));
}

TEST_F(Preview, HalfTransparentSwatchIsLighterThanTheOpaqueOne) {
  double x = 0;
  double y = 0;
  Origin("/Scene/Object[1]/SurfaceAttributes", "-swatch", x, y);
  const Pixel opaqueOnGrey = image_.At(x + 4, y + 4);
  const Pixel opaqueOnWhite = image_.At(x + 12, y + 4);
  EXPECT_TRUE(Near(opaqueOnGrey, 40, 70, 160));
  EXPECT_TRUE(Near(opaqueOnWhite, 40, 70, 160));

  Origin("/Scene/Object[2]/SurfaceAttributes", "-swatch", x, y);
  const Pixel halfOnGrey = image_.At(x + 4, y + 4);
  const Pixel halfOnWhite = image_.At(x + 12, y + 4);
  EXPECT_GT(halfOnGrey.Lightness(), opaqueOnGrey.Lightness() + 100);
  // The checkerboard shows through.
  EXPECT_GT(halfOnWhite.Lightness(), halfOnGrey.Lightness() + 60);
}

TEST_F(Preview, SymbolsInTheirColourOrGreyWithoutOne) {
  double x = 0;
  double y = 0;
  Origin("/Scene/Object[6]/PointAttributes[1]", "-symbol", x, y);
  EXPECT_TRUE(Near(image_.At(x, y), 220, 150, 0)); // the star's middle
  EXPECT_TRUE(Near(image_.At(x + 14, y), 255, 255, 255));

  Origin("/Scene/Object[6]/PointAttributes[2]", "-symbol", x, y);
  const Pixel cross = image_.At(x, y); // where the two strokes of the cross meet
  EXPECT_LT(cross.Lightness(), 3 * 200);
  EXPECT_LE(std::abs(cross.red - cross.green) + std::abs(cross.green - cross.blue), 6)
      << "a symbol without a colour is grey";
}

} // namespace
