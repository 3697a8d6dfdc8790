#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(Clock, HonoursSourceDateEpoch)
{
    setenv("SOURCE_DATE_EPOCH", "1234567890", 1);
    EXPECT_EQ(platform::NowSeconds(), 1234567890);
    // A value that is not a whole number is ignored.
    setenv("SOURCE_DATE_EPOCH", "12abc", 1);
    const auto now = platform::NowSeconds();
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(std::time(nullptr)), 5.0);
    unsetenv("SOURCE_DATE_EPOCH");
}
