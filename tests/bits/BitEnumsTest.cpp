/*
 * Checks the lookups between bit enum values and their names: letter case is ignored, and a value
 * without a name gives a fixed text.
 */
#include "bits/BitEnums.h"

#include <gtest/gtest.h>

TEST(BitEnums, NamesAndValues)
{
    EXPECT_EQ(GetEnumBitTypeEnum("bit_type_keyhole"), BIT_TYPE_KEYHOLE);
    // Unknown and null names both come back as 0.
    EXPECT_EQ(GetEnumBitCarveTypeEnum("nothing"), 0);
    EXPECT_EQ(GetEnumBitCarveTypeEnum(nullptr), 0);
    EXPECT_STREQ(GetStringBitCarveTypeEnum(BIT_CARVE_NONE), "BIT_CARVE_NONE");
    EXPECT_STREQ(GetStringBitIntentEnum(BitIntentEnum(2)), "BIT_INTENT_CUT"); // the first entry wins
    EXPECT_STREQ(GetStringBitTypeEnum(BitTypeEnum(10)), "BIT_TYPE_DRILLING");
    EXPECT_STREQ(GetStringBitTypeEnum(BitTypeEnum(3)), "Unknown enum value");
    EXPECT_EQ(GetEnumBitIntentEnum("Bit_Intent_Miter"), BIT_INTENT_MITER);
}
