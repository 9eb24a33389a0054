// The steady clock behind every short timer of the interface (hover tooltips,
// the caret, animations): never the wall clock, so setting the system time does
// not stall or skip them. Tests install their own time source and so need no
// real waiting.
#pragma once

#include <cstdint>

namespace vorrak {

// Nanoseconds of the steady clock (or of the installed test source).
int64_t steadyNanoseconds();

// Replaces the time source; null restores the steady clock. For tests only.
using SteadyTimeSource = int64_t (*)();
void setSteadyTimeSource(SteadyTimeSource source);

}  // namespace vorrak
