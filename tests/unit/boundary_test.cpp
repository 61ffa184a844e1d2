// SPDX-License-Identifier: MIT
#include "VEKElementDouble.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(Marker, ReturnsOneOnEveryCall) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices(), 1);
  }
}

// The host finds the marker by its plain name in the loaded module.
TEST(Marker, IsFoundByPlainNameInTheLoadedModule) {
  void* module = dlopen(VEK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  void* symbol = dlsym(module, "VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices");
  ASSERT_NE(symbol, nullptr) << dlerror();
  int (*marker)() = nullptr;
  static_assert(sizeof(marker) == sizeof(symbol), "function and object pointers differ");
  std::memcpy(&marker, &symbol, sizeof(marker));
  EXPECT_EQ(marker(), 1);
  EXPECT_EQ(dlclose(module), 0);
}

// The colour-child scan, seen through the surface reader (which reads nothing but the colour
// child): which child is read, and that no other colour child is looked at.
TEST(ColorChildScan, ReadsTheFirstColourChildPassingOverNullOnes) {
  enum Child { NUL, FIRST, SECOND };
  struct Case {
    const char* what;
    std::vector<Child> children;
    Child read; // the colour child whose attributes are read, NUL for none
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"no children", {}, NUL, {}},
      {"null children only", {NUL, NUL}, NUL, {}},
      {"null child before the colour child", {NUL, FIRST}, FIRST, {"SetColor(10,20,30,0)"}},
      {"null child after the colour child", {FIRST, NUL}, FIRST, {"SetColor(10,20,30,0)"}},
      {"two colour children", {FIRST, SECOND}, FIRST, {"SetColor(10,20,30,0)"}},
      {"two colour children, null ones around",
       {NUL, SECOND, NUL, FIRST},
       SECOND,
       {"SetColor(40,50,60,0)", "SetOpacity(7,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VEKFakeElement first("Color", {{"red", "10"}, {"green", "20"}, {"blue", "30"}});
    VEKFakeElement second("Color",
                          {{"red", "40"}, {"green", "50"}, {"blue", "60"}, {"alpha", "7"}});
    VEKFakeElement element("Surface");
    for (Child child : c.children) {
      element.children.push_back(child == FIRST ? &first : child == SECOND ? &second : nullptr);
    }
    VEKRecordDouble record;
    EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(&element, record), S_OK);
    EXPECT_THAT(record.calls, ElementsAreArray(c.calls));
    EXPECT_EQ(!first.attributeReads.empty(), c.read == FIRST);
    EXPECT_EQ(!second.attributeReads.empty(), c.read == SECOND);
  }
}
