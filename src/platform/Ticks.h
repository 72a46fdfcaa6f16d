// The millisecond tick counter and letting pending events run.
#pragma once

#include <cstdint>

namespace Ticks {

// Milliseconds since the system started, as a 32-bit signed counter that wraps.
int32_t Now();
// Lets pending user-interface events (and timers, port and socket events) run once.
void ProcessEvents();

} // namespace Ticks
