/*
 * Checks that a range-checked array and a narrowing conversion raise ERangeError instead of
 * wrapping or truncating.
 */
#include <gtest/gtest.h>
#include "platform/T10Error.h"

TEST(Checked, IndexOutsideRangeRaises)
{
    // Both bounds belong to the range, so 1 to 17 means 17 elements, with index 1 at data()[0].
    CheckedRange<int, 1, 17> a{};
    a[1] = 5;
    a[17] = 6;
    EXPECT_EQ(a.data()[0], 5);
    EXPECT_EQ(a.data()[16], 6);
    EXPECT_THROW(a[0], ERangeError);
    EXPECT_THROW(a[18], ERangeError);
    EXPECT_THROW(a[static_cast<unsigned>(-1)], ERangeError);
}

TEST(Checked, NarrowRaisesWhenValueDoesNotFit)
{
    EXPECT_EQ(Narrow<std::uint8_t>(255), 255);
    EXPECT_THROW(Narrow<std::uint8_t>(256), ERangeError);
    EXPECT_THROW(Narrow<std::uint8_t>(-1), ERangeError);
    EXPECT_THROW(Narrow<std::int16_t>(40000u), ERangeError);
}
