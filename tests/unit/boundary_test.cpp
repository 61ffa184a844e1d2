#include "VEKOrvoBaseServices.h"

#include <gtest/gtest.h>

TEST(Marker, ReturnsOne) { EXPECT_EQ(VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices(), 1); }
