#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKTestDoubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(GeneralWriter, KindZeroWritesBothStatesAfterTheType) {
  VEKScriptedRecord record;
  record.GiveShow(0);
  record.GivePick(1);
  VEKRecordingElement element;
  EXPECT_EQ(VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(record, 0, "General", element),
            S_FALSE);
  EXPECT_THAT(element.calls,
              ElementsAre("SetTagName(General)", "SetAttribute(xsi:type=GeneralAttributes)",
                          "SetAttribute(visible=true)", "SetAttribute(selectable=true)"));
  EXPECT_THAT(record.calls, ElementsAre("GetShowAttr", "GetPickAttr"));
}

TEST(GeneralReader, NullElementIsRefusedBeforeAnyCall) {
  VEKScriptedRecord record;
  EXPECT_EQ(VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(nullptr, record),
            E_INVALIDARG);
  EXPECT_THAT(record.calls, IsEmpty());
}
