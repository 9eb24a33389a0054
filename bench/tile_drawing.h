// Shared by the drawing benchmarks: who draws the tiles, and the main thread's
// own CPU time beside the process's.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include "graphics/renderer.h"

// Argument 0 of a drawing benchmark: 0 SDL's renderer, 1 the compositor with
// SSE2 loops, 2 with AVX2 loops. False (and the benchmark skipped) when this
// processor lacks the loops.
inline bool useTileDrawing(Renderer& renderer, benchmark::State& state) {
    using vorrak::graphics::PixelLoops;
    auto const how = state.range(0);
    renderer.setTileCompositorEnabled(how != 0);
    if (how == 0) {
        state.SetLabel("SDL");
        return true;
    }
    PixelLoops const loops = how == 2 ? PixelLoops::AVX2 : PixelLoops::SSE2;
    if (!renderer.getTileCompositor().setLoops(loops)) {
        state.SkipWithError("no AVX2 on this processor");
        return false;
    }
    state.SetLabel(std::string("compositor ") + vorrak::graphics::pixelLoopsName(loops));
    return true;
}

// CPU time of the calling thread across the timed loop.
class MainThreadClock {
public:
    MainThreadClock() : start(now()) {}
    void report(benchmark::State& state) const {
        if (state.iterations() == 0) return;
        state.counters["main_cpu_ms"] = (now() - start) * 1e3 / double(state.iterations());
    }

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double start;
};
