#include "core/mGlobFunc.h"
#include "platform/Ticks.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(Ticks, WaitLetsEventsRunAndTheCounterMove)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    const int32_t t0 = Ticks::Now();
    mGlobFunc::WaitSeconds(0);
    EXPECT_TRUE(fired);
    EXPECT_GE(mGlobFunc::TicksToSeconds(t0, Ticks::Now()), 0.001);
}
