// One row per bar percentage, in order. Loaders of tables that are not built yet
// are empty here; the comment in each row names the function that goes there.
#include "engine/loading_steps.h"

#include <array>
#include <chrono>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_kinds.h"
#include "screens/screen_pictures.h"
#include "world/rooms.h"
#include "world/tile_kind.h"

namespace vorrak {
namespace {

bool preferredLanguageIsNotEnglish() { return gameEngine && gameEngine->preferences.language != "english"; }

constexpr std::array steps{
    LoadingStep{0, nullptr, [] {
                    auto const now = std::chrono::system_clock::now().time_since_epoch();
                    globalRandom.seed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                    // Scaled on the engine's workers while the tables load.
                    vorrak::screens::prepareMenuPicture();
                }},
    LoadingStep{5, nullptr, [] { vorrak::ability::SpellProfile::initializeSpells(); }},
    LoadingStep{10, nullptr, [] { initializeAttributes(); }},
    LoadingStep{25, nullptr, [] { TileKind::initializeTiles(); }},
    LoadingStep{35, nullptr, [] { initializeItems(); }},
    LoadingStep{45, nullptr, [] { initializeTraits(); }},
    LoadingStep{55, nullptr, [] { vorrak::Creatures::initializeMonsters(); }},
    LoadingStep{80, nullptr, [] { vorrak::level::Rooms::initialize(); }},
    LoadingStep{86, nullptr, [] { ResourceManager::loadLanguage("english"); }},
    LoadingStep{92, preferredLanguageIsNotEnglish, [] { ResourceManager::loadLanguage(gameEngine->preferences.language); }},
    // The main menu comes next: its first frame shows the logo made ahead.
    LoadingStep{100, nullptr, [] { vorrak::screens::waitForMenuPicture(); }},
};

constexpr bool ascending() {
    for (size_t i = 1; i < steps.size(); ++i) {
        if (steps[i].percent <= steps[i - 1].percent) return false;
    }
    return steps.front().percent == 0 && steps.back().percent == 100;
}
static_assert(ascending(), "loading steps run from 0 to 100 per cent in rising order");

}  // namespace

std::span<LoadingStep const> loadingSteps() { return steps; }

}  // namespace vorrak
