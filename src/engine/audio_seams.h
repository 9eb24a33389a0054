// Test seams of the sound half of the resource manager: the clock of the
// repeat throttle and an observer of every effect that starts playing.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/resource_manager.h"

namespace vorrak::testing {

// Nanoseconds of a steady clock; empty restores std::chrono::steady_clock.
void setSoundClock(std::function<int64_t()> clock);
// Called with the effect and the mixer channel (-1 when the play failed).
void setSoundPlayObserver(std::function<void(SoundID, int)> observer);

}  // namespace vorrak::testing
