#include "screens/encounter_rules.h"

#include <mutex>

#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "game/save_game.h"
#include "world/level.h"

namespace vorrak::GameStates::encounter {

void restoreFully(Creatures::Player& player) {
    player.setHitPoints(player.getAttribute(AttributeID::MAX_HEALTH));
    player.setMana(player.getAttribute(AttributeID::MAX_MANA));
    player.setArmour(player.getAttribute(AttributeID::ARMOUR));
    // Both stores are capped, so this fills them.
    player.changeFood(1000);
    player.changeWater(1000);
    // Every cumulative effect goes, two in a row alike; a walk that erased while
    // stepping on would skip the second.
    std::lock_guard frame(frameLock());
    std::erase_if(player.getSpellEffects(), [](SpellEffect const& effect) { return effect.isCumulative(); });
}

void emptyMonsterGrid(Level& level) {
    std::lock_guard frame(frameLock());
    auto& grid = level.getMonsterGrid();
    for (auto& column : grid) {
        for (auto& cell : column) {
            if (!cell) continue;
            auto const monster = cell;
            level.removeMonster(*monster);
            // A monster whose own position disagrees with its cell is let go too.
            cell.reset();
        }
    }
}

void countWish(Creatures::Player& player) { player.getQuestLog().addToCounter(QuestLog::WISHES_GRANTED, 1); }

void endWishTurn(Creatures::Player& player) {
    player.loseRemainingEnergy(false);
    // A wolf that asked plays no more of this turn than the hero would.
    Creatures::PlayableCharacter& acting = actingCharacter(player);
    if (&acting != &player) acting.loseRemainingEnergy(false);
}

Creatures::PlayableCharacter& actingCharacter(Creatures::PlayableCharacter& player) {
    SaveGame const* game = SaveGame::getCurrent();
    auto const form = game ? game->getFormOf(player) : nullptr;
    return form ? *form : player;
}

Level* actingLevel(Creatures::PlayableCharacter& player) { return actingCharacter(player).getCurrentLevel(); }

}  // namespace vorrak::GameStates::encounter
