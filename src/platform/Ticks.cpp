#include "platform/Ticks.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <ctime>

namespace Ticks {

int32_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return int32_t(uint32_t(ms));
}

void ProcessEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace Ticks
