#include "engine/clock.h"

#include <atomic>
#include <chrono>

namespace vorrak {

namespace {
std::atomic<SteadyTimeSource> timeSource{nullptr};
}

int64_t steadyNanoseconds() {
    if (SteadyTimeSource source = timeSource.load()) return source();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setSteadyTimeSource(SteadyTimeSource source) { timeSource.store(source); }

}  // namespace vorrak
