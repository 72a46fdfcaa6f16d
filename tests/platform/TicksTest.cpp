#include "core/mGlobFunc.h"
#include "platform/Ticks.h"

#include <QTimer>

#include <ctime>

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

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

// A long wait (a Bluetooth scan waits 13 s) sleeps between events rather than
// keeping a core busy, yet a timer that falls due inside it still runs and the
// wait lasts its whole length.
TEST(Ticks, WaitSleepsBetweenEventsAndStillRunsThem)
{
    int fired = 0;
    QTimer timer;
    timer.setInterval(30);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    const double cpu0 = threadCpuSeconds();
    const int32_t t0 = Ticks::Now();
    mGlobFunc::WaitSeconds(0.5);
    const double waited = mGlobFunc::TicksToSeconds(t0, Ticks::Now());
    const double busy = threadCpuSeconds() - cpu0;
    EXPECT_GT(waited, 0.5);
    EXPECT_GE(fired, 1);
    // Polling would take about the whole half second of processor time.
    EXPECT_LT(busy, 0.15) << "the wait kept the processor busy for " << busy << " s";
}
