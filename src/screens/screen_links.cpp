#include "screens/screen_links.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"

namespace vorrak::screens {

namespace {

// Monsters of dungeon levels 1 to 5 with their ids, until the monster table
// answers for them (its random pick over levels 1 to 5 of the list of all
// monsters, and each profile's sprite).
struct MenuMonster {
    uint16_t id;
    std::string_view name;
};
constexpr std::array menuMonsters{
    MenuMonster{7, "KOBOLD"},          MenuMonster{13, "GIANTSNAIL"},   MenuMonster{20, "GOBLINPEON"},
    MenuMonster{26, "ORC_ARCHER"},     MenuMonster{27, "GIANT_MAGGOT"}, MenuMonster{29, "ZOMBIE"},
    MenuMonster{40, "SKELETON_ARCHER"}, MenuMonster{42, "VULTURE"},     MenuMonster{50, "TOAD"},
    MenuMonster{53, "GIANTSNAKE"},     MenuMonster{64, "GHOUL"},        MenuMonster{66, "GOBLINSHAMAN"},
    MenuMonster{71, "IMP"},            MenuMonster{169, "SKELETON"},    MenuMonster{174, "DARKWOLF"},
    MenuMonster{181, "BAT"},           MenuMonster{206, "ALBINORAT"},   MenuMonster{246, "GIANT_RAT"},
};

void notYetAvailable(char const* what) { writeLogf(LogLevel::DEBUG, "{} is not available yet", what); }

}  // namespace

void retryPendingUploads() {
    // The highscore list and its uploads are not part of the game yet: nothing is pending.
}

std::optional<uint16_t> randomMenuMonster(Xoshiro256StarStar& random) {
    return menuMonsters[random.uniformInt<size_t>(0, menuMonsters.size() - 1)].id;
}

Texture* monsterSprite(uint16_t monster) {
    for (MenuMonster const& entry : menuMonsters) {
        if (entry.id != monster) continue;
        return ResourceManager::getTexture(ResourceManager::getTextureID(fmt::format("monsters/MONSTER_{}.png", entry.name)));
    }
    return nullptr;
}

void continueSavedGame(std::filesystem::path const& folder) {
    writeLogf(LogLevel::DEBUG, "Continuing {}: loading saved games is not available yet", folder.string());
}

void openCharacterCreation(int players) {
    writeLogf(LogLevel::DEBUG, "Character creation for {} players is not available yet", players);
}

void openLoadGame() { notYetAvailable("The load game screen"); }

void openHighscores() { notYetAvailable("The highscore screen"); }

}  // namespace vorrak::screens
