// Input dispatch through a screen's components: each event copies the list
// (one reference count per component) and offers the event in order.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/component_container.h"
#include "gui/gui_component.h"

namespace {

// Overrides drawing only, so every input handler is the inherited one and the benchmarks measure
// dispatch rather than component work.
class Passive : public GUIComponent {
public:
    void draw(Renderer&) override {}
};

void fill(ComponentContainer& container, int count) {
    for (int i = 0; i < count; ++i) {
        auto component = std::make_shared<Passive>();
        // Lays the components out 20 to a row, 40 pixels apart: i = 25 lands at x = 200, y = 40.
        component->setPosition((i % 20) * 40, (i / 20) * 40);
        if (i % 3 == 0) component->setTooltipText("tip");
        container.addComponent(component);
    }
}

void KeyDispatch(benchmark::State& state) {
    ComponentContainer container;
    fill(container, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(container.handleKeyDown(SDLK_a));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KeyDispatch)->Arg(10)->Arg(100)->Arg(1000);

void MotionWithHoverRule(benchmark::State& state) {
    ComponentContainer container;
    fill(container, static_cast<int>(state.range(0)));
    int x = 0;
    for (auto _ : state) {
        // As 7 and 800 share no factor, x visits all 800 values before repeating, sweeping the
        // width of a full row (20 * 40).
        x = (x + 7) % 800;
        benchmark::DoNotOptimize(container.handleMouseMotion(x, 15));
    }
    // Counts components, not events, so the rates for 10, 100 and 1000 compare per component.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MotionWithHoverRule)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
