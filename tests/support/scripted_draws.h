// Draws of the global generator scripted by seed: a test lists the draws a rule
// makes and what each must come out as, and finds a seed that gives them, so a
// case can put a roll exactly at a table's bound and beside it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/random.h"

namespace vorrak::testing {

// One draw of the generator as a rule makes it, and whether the value it gives
// is the one a case wants. Every draw of a roll or a real takes one step of the
// generator, so a list of them replays a rule's draws from a seed.
using ScriptedDraw = std::function<bool(Xoshiro256StarStar&)>;
// A draw whose value the case leaves open (a real, or a roll that decides nothing here).
inline ScriptedDraw anyDraw() {
    return [](Xoshiro256StarStar& g) { return g.next(), true; };
}
// A roll of lo..hi that comes out at least `from` and at most `to`.
inline ScriptedDraw rollOf(int lo, int hi, int from, int to) {
    return [=](Xoshiro256StarStar& g) {
        int const v = g.uniformInt(lo, hi);
        return v >= from && v <= to;
    };
}
inline ScriptedDraw rollOf(int lo, int hi, int value) { return rollOf(lo, hi, value, value); }
// A uniform real of 0..1 at or above `least`.
inline ScriptedDraw realAtLeast(float least) {
    return [=](Xoshiro256StarStar& g) { return g.uniformReal(0.0f, 1.0f) >= least; };
}
// A coin flip that comes out as `heads`.
inline ScriptedDraw coinOf(bool heads) {
    return [=](Xoshiro256StarStar& g) { return g.coinFlip() == heads; };
}

// A seed whose draws come out as the script says, and the generator's state
// after them; none when no seed below a million does.
inline std::optional<std::pair<uint64_t, std::array<uint64_t, 4>>> seedForDraws(std::vector<ScriptedDraw> const& script) {
    for (uint64_t seed = 1; seed < 1'000'000; ++seed) {
        Xoshiro256StarStar g;
        g.seed(seed);
        if (std::all_of(script.begin(), script.end(), [&g](ScriptedDraw const& d) { return d(g); }))
            return std::pair(seed, g.state());
    }
    return std::nullopt;
}

}  // namespace vorrak::testing
