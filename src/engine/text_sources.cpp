/*
 * Keeps the callbacks that game subsystems register in one mutex-guarded registry and hands them
 * out as copies. Registering again replaces the earlier callback.
 */
#include "engine/text_sources.h"

#include <array>
#include <mutex>

namespace vorrak::text_sources {

namespace {

struct Registry {
    std::mutex mutex;  // leaf lock: guards the fields; nothing is called under it
    SpellLookup spells;
    TraitLookup traits;
    std::array<std::function<void()>, static_cast<size_t>(KeyCheck::COUNT)> checks;
};

// Built on first use, so a registration made during another file's static initialisation still
// finds it ready.
Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void setSpellLookup(SpellLookup lookup) {
    std::lock_guard lock(registry().mutex);
    registry().spells = std::move(lookup);
}

void setTraitLookup(TraitLookup lookup) {
    std::lock_guard lock(registry().mutex);
    registry().traits = std::move(lookup);
}

void setKeyCheck(KeyCheck stage, std::function<void()> check) {
    // COUNT is also the array size: with seven stages, index 7 already lies outside.
    if (stage >= KeyCheck::COUNT) return;
    std::lock_guard lock(registry().mutex);
    registry().checks[static_cast<size_t>(stage)] = std::move(check);
}

SpellLookup spellLookup() {
    std::lock_guard lock(registry().mutex);
    return registry().spells;
}

TraitLookup traitLookup() {
    std::lock_guard lock(registry().mutex);
    return registry().traits;
}

void runKeyChecks() {
    // The checks run from a copy, so one that registers a callback does not lock the mutex twice.
    decltype(Registry::checks) checks;
    {
        std::lock_guard lock(registry().mutex);
        checks = registry().checks;
    }
    for (auto const& check : checks)
        if (check) check();
}

}  // namespace vorrak::text_sources
