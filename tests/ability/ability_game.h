// A seeded headless game as the menus start it, for the tables of the
// abilities: one hero on the first level with the running game's answers
// installed, a clear floor around the hero, and a quiet presentation that
// records sounds and log lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ability/skill_screens.h"
#include "ability/spell_kinds.h"
#include "creatures/attribute_table.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "gui/hud_game.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "items/item_hero.h"
#include "screens/running_game_answers.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {

class AbilityGame : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
    }

    void SetUp() override {
        auto player = std::make_shared<Creatures::Player>(0);
        player->getQuestLog().setName("Ann");
        player->learnAvailableSpells();
        vorrak::screens::installRunningGameAnswers();
        SaveGame::startNewGame({player}, 1);
        hero = player;
        level = hero->getCurrentLevel();
        ASSERT_NE(level, nullptr);
        hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
        globalRandom.seed(20261216);
        clearArena();
        shown.clear();
    }

    void TearDown() override {
        hero.reset();
        SaveGame::setCurrent(nullptr);
        vorrak::GUI::HudGame::setCurrent(nullptr);
        vorrak::savegame::RunningGameHooks::install(nullptr);
        vorrak::items::MerchantDirectory::install(nullptr);
        vorrak::level::TileWorld::install(nullptr);
    }

    // The tile `steps` away from the hero along the row, toward the level's middle.
    Position2D<short> besideHero(int steps) const {
        int const dx = hero->getX() < level->getSize() / 2 ? steps : -steps;
        return {short(hero->getX() + dx), hero->getY()};
    }

    // Plain floor without creatures in the 15 x 15 tiles around the hero.
    void clearArena() {
        Position2D<short> const at = hero->getPosition();
        for (int x = at.x - 7; x <= at.x + 7; ++x) {
            for (int y = at.y - 7; y <= at.y + 7; ++y) {
                if (x < 1 || y < 1 || x >= level->getSize() - 1 || y >= level->getSize() - 1) continue;
                if (auto monster = level->getMonsterGrid()[x][y]) level->removeMonster(*monster);
                level->getTileXY(short(x), short(y)) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
            }
        }
    }

    std::shared_ptr<Creatures::Monster> place(Creatures::MonsterID::Enum id, Position2D<short> const& at) {
        auto monster = level->spawnMonster(at.x, at.y, id, false);
        if (monster) monster->setHitPoints(monster->getAttribute(AttributeID::MAX_HEALTH));
        return monster;
    }

    // Whether a log line of the key was written: its text, or the longest piece
    // of it between placeholders, appears in the log.
    bool logged(char const* key) const {
        std::string const text = Creatures::translate(key);
        std::string part;
        for (std::string const& piece : splitAtPlaceholders(text)) {
            if (piece.size() > part.size()) part = piece;
        }
        for (auto const& message : shown.messages) {
            if (message.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    static std::vector<std::string> splitAtPlaceholders(std::string const& text) {
        std::vector<std::string> pieces{""};
        bool inside = false;
        for (char c : text) {
            if (c == '{') inside = true, pieces.emplace_back();
            else if (c == '}') inside = false;
            else if (!inside) pieces.back() += c;
        }
        return pieces;
    }

    ScopedQuietPresentation shown;
    std::shared_ptr<Creatures::Player> hero;
    Level* level = nullptr;
};

}  // namespace vorrak::testing
