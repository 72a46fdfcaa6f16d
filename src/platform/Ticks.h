// The millisecond tick counter and letting pending events run.
#pragma once

#include <cstdint>

namespace Ticks {

// Milliseconds since the system started, as a 32-bit signed counter that wraps.
int32_t Now();
// Lets pending user-interface events (and timers, port and socket events) run once.
void ProcessEvents();
// Lets pending events run; when none is pending, sleeps until one comes or
// at most `maxMs` milliseconds pass, so a wait spins no core.
void WaitForEvents(int maxMs);

} // namespace Ticks
