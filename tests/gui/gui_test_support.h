// Small pieces shared by the GUI tests: a probe component that records what it
// was offered, and a controllable steady clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio_seams.h"
#include "engine/clock.h"
#include "gui/gui_component.h"

namespace vorrak::testing {

// Records every input operation it receives and answers with the configured result.
class ProbeComponent : public GUIComponent {
public:
    explicit ProbeComponent(std::string name = {}, bool consumes = false) : name(std::move(name)), consumes(consumes) {}

    bool handleMouseMotion(int, int) override { return record("motion"); }
    bool handleKeyDown(SDL_Keycode) override { return record("key"); }
    bool handleMouseButtonDown(Uint8, int, int) override { return record("button"); }
    bool handleMouseWheel(int) override { return record("wheel"); }
    bool handleTextInput(char const*) override { return record("text"); }
    void draw(Renderer&) override { ++draws; }

    std::string name;
    bool consumes;
    std::vector<std::string> calls;
    int draws = 0;

private:
    bool record(char const* what) {
        calls.emplace_back(what);
        return consumes;
    }
};

// While alive, the steady clock (and the sound throttle's) stands still at `now`
// and moves only when told.
class FakeClock {
public:
    FakeClock() {
        // Never back in time, also from one test to the next in one process: the
        // sound throttle remembers when each sound last started.
        now = std::max(now, steadyNanoseconds()) + 1'000'000'000;
        setSteadyTimeSource([] { return now; });
        setSoundClock([] { return now; });
    }
    ~FakeClock() {
        setSteadyTimeSource(nullptr);
        setSoundClock(nullptr);
    }
    FakeClock(FakeClock const&) = delete;
    FakeClock& operator=(FakeClock const&) = delete;

    void advanceMilliseconds(int64_t ms) { now += ms * 1'000'000; }

    static inline int64_t now = 0;
};

}  // namespace vorrak::testing
