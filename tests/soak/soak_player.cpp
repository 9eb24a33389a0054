#include "soak_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <SDL.h>
#include <fmt/format.h>

#include "ability/combat_stance.h"
#include "ability/spell_id.h"
#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/playable_character.h"
#include "creatures/trait_id.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/random.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "game/save_game_header.h"
#include "game/serialization.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/inventory_slot.h"
#include "gui/item_button.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_definition.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "gui/attribute_label.h"
#include "screens/ability_screen.h"
#include "screens/character_info_screen.h"
#include "screens/end_of_run_screen.h"
#include "screens/item_selection_screen.h"
#include "screens/perk_selection_screen.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "../screens/screen_support.h"
#include "soak_dialogs.h"
#include "soak_reach.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {

namespace {

using vorrak::Creatures::Monster;
using vorrak::Creatures::PlayableCharacter;
using vorrak::Creatures::Player;
using vorrak::GUI::HudGame;
using SpellID = vorrak::ability::SpellID;
using T = TraitID;

// The heroes the class templates of the trait screen make.
struct HeroTemplate {
    char const* name;
    std::vector<TraitID::Enum> traits;
};
std::vector<HeroTemplate> const& heroTemplates() {
    static std::vector<HeroTemplate> const rows = {
        {"Warrior",
         {T::SHIELD_MASTERY, T::COMBAT_TRAINING, T::SWORD_MASTER, T::FIGHTING_STYLES, T::ARMOUR_MASTERY,
          T::CONSTITUTION, T::SWIMMING, T::GOD_OF_WAR, T::STRONG, T::SECOND_WIND, T::COMBAT_EXPERTISE, T::NO_MAGIC,
          T::ILLITERATE}},
        {"Thief",
         {T::AGILE, T::DODGE, T::PERCEPTIVE, T::DUELIST, T::STEALTHY, T::THIEVERY, T::ASSASSINATE, T::LUCKY,
          T::MERCHANT, T::CLIMBING, T::TRAP_EXPERTISE, T::DUAL_WEAPON_FIGHTING, T::TREASURE_HUNTER, T::WEAK,
          T::NO_MAGIC, T::FRAIL, T::NECROPHOBIA}},
        {"Ranger",
         {T::AGILE, T::HUNTER, T::SHARPSHOOTER, T::ARCHERY, T::FLETCHERY, T::PATHFINDER, T::HERBALISM, T::ZEN_ARCHERY,
          T::SURVIVALIST, T::DRUID_MAGIC, T::DUAL_WEAPON_FIGHTING, T::OUTCAST, T::WEAK, T::ILLITERATE,
          T::HEDGE_WIZARD}},
        {"Necromancer",
         {T::MAGIC_TALENT, T::MANA, T::BLACK_MAGIC, T::SORCERY, T::ELDER_MAGIC, T::FIRE_MAGIC, T::EARTH_MAGIC,
          T::RING_MASTER, T::THAUMATURGY, T::VISIONS, T::NIGHT_VISION, T::SLING_MASTERY, T::ALCHEMY,
          T::MASTER_CONJURER, T::CURSED, T::FRAIL, T::CLUMSY, T::FORSAKEN, T::OUTCAST}},
        {"White mage",
         {T::WHITE_MAGIC, T::WISDOM, T::ACOLYTE, T::STAR_MAGIC, T::MAGIC_TALENT, T::MANA, T::DRUID_MAGIC,
          T::FIRE_MAGIC, T::WATER_MAGIC, T::UNOBSERVANT, T::CRIPPLED}},
        {"Barbarian",
         {T::STRONG, T::BERSERK, T::CONSTITUTION, T::STURDY, T::WHIRLWIND_ATTACK, T::POISON_RESISTANCE,
          T::DANGER_SENSE, T::SWIMMING, T::CLIMBING, T::BLOODLUST, T::AXE_MASTER, T::HUNTER, T::PATHFINDER,
          T::MAGIC_RESISTANCE, T::OUTCAST, T::NO_MAGIC, T::GLUTTONY, T::STUPID, T::ILLITERATE}},
        {"Wizard",
         {T::ELEMENTAL_MASTERY, T::MANA, T::SORCERY, T::STAR_MAGIC, T::ILLUSION_MAGIC, T::ARCANE_WRITINGS,
          T::MAGIC_TALENT, T::ELF_BLOOD, T::FAST_LEARNER, T::GOD_OF_MAGIC, T::UNOBSERVANT, T::POISON_WEAKNESS,
          T::CRIPPLED, T::WEAK}},
        {"Monk",
         {T::AGILE, T::DODGE, T::MARTIAL_ARTS, T::ESCAPE_ARTIST, T::DRUNKEN_MASTER, T::BLIND_FIGHTING, T::EARTH_MAGIC,
          T::WHITE_MAGIC, T::ACOLYTE, T::MYSTIC, T::WISDOM, T::POVERTY, T::HEDGE_WIZARD}},
        // The schools and abilities the class templates leave out: time, high
        // magic and air; warlock and witchcraft; the spellsongs with archery,
        // the stances and the trading and godly traits.
        {"Chronomancer",
         {T::TIME_MAGIC, T::HIGH_MAGIC, T::AIR_MAGIC, T::MAGIC_TALENT, T::MANA, T::SPELL_WEAVING, T::ARCANE_WRITINGS,
          T::GODDESS_OF_WISDOM, T::FAST_LEARNER, T::CONSTITUTION, T::STURDY, T::WEAK}},
        {"Warlock",
         {T::WARLOCK, T::WITCHCRAFT, T::MAGIC_TALENT, T::MANA, T::ELDER_MAGIC, T::VAMPIRISM, T::BLACKSMITHING,
          T::CLIMBING, T::GOD_OF_SECRETS, T::CONSTITUTION, T::CLUMSY}},
        {"Bard",
         {T::SPELLSONGS, T::CHARISMA, T::ARCHERY, T::ARCANE_SHOT, T::FLETCHERY, T::FIGHTING_STYLES, T::THIEVERY,
          T::MERCHANT, T::GOD_OF_WEALTH, T::GODDESS_OF_HEALING, T::LORE_MASTER, T::MAGIC_TALENT, T::SHARPSHOOTER}},
    };
    return rows;
}

// Every logged ERROR, and the warnings that mean a rule broke the game's state.
class LogWatch {
public:
    LogWatch() {
        setLogObserver([this](LogLevel level, std::string const& text) {
            bool const broken = level == LogLevel::ERROR ||
                                (level == LogLevel::WARNING && text.find("Monster placed on another monster") != std::string::npos);
            if (!broken) return;
            std::lock_guard lock(mutex);
            if (first.empty()) first = (level == LogLevel::ERROR ? "ERROR: " : "WARNING: ") + text;
        });
    }
    ~LogWatch() { setLogObserver({}); }
    std::string take() {
        std::lock_guard lock(mutex);
        return std::exchange(first, {});
    }

private:
    std::mutex mutex;
    std::string first;
};

// The save file's bytes without the date of saving (the header's fourth field).
std::string withoutDate(std::string const& bytes) {
    auto u16 = [&](size_t at) { return at + 1 < bytes.size() ? size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8 : 0; };
    size_t const title = 8;
    size_t const date = title + 2 + u16(title) + 16;
    if (date + 2 > bytes.size()) return bytes;
    size_t const end = date + 2 + u16(date);
    return bytes.substr(0, date) + bytes.substr(std::min(end, bytes.size()));
}

// The first place where two byte strings differ, for the failure text.
size_t firstDifference(std::string const& a, std::string const& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

// The frames drawn while the game thread plays. With a count, that many frames
// fall between each two actions, each drawn before the next action starts;
// below 0, the drawing thread draws at the clock's pace whatever the player
// does, as the game's main thread draws. The rules read nothing a frame makes,
// so the pace must not change the game a case plays.
class FramePacing {
public:
    explicit FramePacing(int perAction) : perAction(perAction) {}
    // The game thread, between actions: waits for the frames of a count.
    void betweenActions() {
        if (perAction <= 0) return;
        std::unique_lock lock(mutex);
        asked += perAction;
        changed.notify_all();
        changed.wait(lock, [&] { return drawn >= asked; });
    }
    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }
    // The drawing thread: draws as paced until the play is finished.
    template <typename Draw>
    void serve(Draw&& draw) {
        std::unique_lock lock(mutex);
        for (;;) {
            if (perAction < 0) {
                if (finished) return;
            } else {
                changed.wait(lock, [&] { return asked > drawn || finished; });
                if (asked == drawn) return;
            }
            lock.unlock();
            draw();
            lock.lock();
            ++drawn;
            changed.notify_all();
            if (perAction < 0) changed.wait_for(lock, std::chrono::milliseconds(16), [&] { return finished; });
        }
    }
    long framesDrawn() {
        std::lock_guard lock(mutex);
        return drawn;
    }

private:
    int const perAction;
    std::mutex mutex;
    std::condition_variable changed;
    long asked = 0;
    long drawn = 0;
    bool finished = false;
};

class Soak {
public:
    Soak(SoakCase const& soak, SoakFigures& figures)
        : soak(soak), figures(figures) {
        random.seed(soak.seed ^ 0x50A4'50A4'50A4'50A4ull);
        // A new game draws its identifier and its order of special dungeons
        // before it takes its own seed: from the case's seed too, so that a
        // case plays the same game after any other case, or alone in a replay.
        globalRandom.seed(soak.seed);
    }

    std::optional<std::string> play(FramePacing& frames) {
        for (action = 0; action < soak.actions; ++action) {
            {
                std::lock_guard frame(vorrak::frameLock());
                // As each pass of the input thread does: the screens closed by
                // the last action leave for good (their workers stop).
                gameEngine->releaseRetired();
                if (!partyPlaying() && !startParty()) return failure("no game started");
                answerScreens();
                afterAct.clear();
                if (partyPlaying()) {
                    act();
                    noteStandings(afterAct);
                    // The input thread updates the current screen after every event.
                    update();
                    answerScreens();
                    update();
                }
                if (auto fault = std::exchange(midActionFault, std::nullopt)) return failure(*fault);
                if (auto fault = checkGame()) return failure(*fault);
                if (auto fault = ledger.check(figures.reach, lastAction)) return failure(*fault);
                if (auto fault = log.take(); !fault.empty()) return failure(fault);
                ++figures.actions;
            }
            frames.betweenActions();
        }
        return std::nullopt;
    }

private:
    std::string failure(std::string const& what) const {
        return fmt::format(
            "seed {} kind {} depth {} action {} (party {}): {}\n  last action: {}\n  replay: VORRAK_SOAK_SEED={} VORRAK_SOAK_KIND={} "
            "VORRAK_SOAK_DEPTH={} VORRAK_SOAK_ACTIONS={} VORRAK_SOAK_SAVE_EVERY={} vorrak_soak_tests "
            "--gtest_filter=SoakReplay.*",
            soak.seed, int(soak.kind), int(soak.depth), action, partySeed, what, lastAction, soak.seed, int(soak.kind),
            int(soak.depth), action + 1, soak.saveCheckEvery);
    }

    // The play screen's update; one that finds the character done ends the
    // turn, which hands it over and saves the game.
    void update() {
        auto playing = current<PlayingState>();
        if (!playing) return;
        auto const character = HudGame::currentPlayer();
        if (character && (character->getEnergy() <= 0 || !character->isAlive())) handedOver = true;
        playing->update();
    }

    int roll(int below) { return int(random.uniformInt<uint32_t>(0, uint32_t(below - 1))); }
    bool chance(int percent) { return roll(100) < percent; }

    // A party exists while a game is current, the play screen lies below the
    // top and one of its heroes lives.
    bool partyPlaying() const {
        SaveGame* game = SaveGame::getCurrent();
        return game && started && !game->allPlayersDead() && HudGame::currentPlayer();
    }

    // A new party of one to four heroes of the class templates, as the
    // character generation hands it over, sent down from the first level's exit
    // to a level of the case's kind and depth.
    bool startParty() {
        if (started) endRunningGame();
        started = false;
        monstersInGrids.clear();
        partySeed = soak.seed * 1000 + uint64_t(figures.parties % 1000);
        ++figures.parties;
        setenv("VORRAK_TEST_SEED", std::to_string(partySeed).c_str(), 1);
        vorrak::screens::HeroesMade heroes;
        int const count = 1 + roll(4);
        // The templates come in a rotation, the casters first, each case and
        // each new party of it starting further on: the cases of a soak test
        // together bring every template, each school's spells drilled in a
        // case or two.
        static constexpr std::array<size_t, 11> rotation{8, 9, 10, 6, 3, 4, 7, 2, 0, 1, 5};
        size_t const start = soak.kind + 3 * size_t(figures.parties - 1);
        for (int i = 0; i < count; ++i) {
            auto const& row = heroTemplates()[rotation[(start + size_t(i)) % rotation.size()]];
            auto hero = newHero(fmt::format("{} {}", row.name, i + 1), row.traits, chance(50));
            hero.playerNumber = i;
            heroes.push_back(hero);
        }
        if (!startRunningGame(heroes)) return false;
        started = true;
        SaveGame& game = *SaveGame::getCurrent();
        answerScreens();

        Level& first = *game.getLevel(1);
        uint16_t const id = game.createLevel(soak.kind, soak.depth);
        Level& made = *game.getLevel(id);
        Tile& exit = first.getTile(first.getExit());
        exit.state = uint8_t(id);
        exit.data1 = uint8_t(made.getEntrance().x);
        exit.data2 = uint8_t(made.getEntrance().y);
        Tile& back = made.getTile(made.getEntrance());
        back.state = 1;
        back.data1 = uint8_t(first.getExit().x);
        back.data2 = uint8_t(first.getExit().y);
        for (auto const& character : game.getPlayableCharacters()) {
            character->setPosition(first.getExit(), 1);
            if (!game.changeLevel(*character, first.getExit(), false)) return false;
            answerScreens();
        }
        for (auto const& character : game.getPlayableCharacters())
            if (auto* hero = dynamic_cast<Player*>(character.get()); hero && chance(80)) season(*hero);
        handedOver = false;
        ledger.clear();
        featuresUsed.clear();
        levelsSeen.clear();
        standings.clear();
        afterAct.clear();
        partyShared.clear();
        levelsAtCheck.clear();
        formsOnMonsters.clear();
        levelsSeen.insert(id);
        ++figures.levelsVisited;
        return true;
    }

    // The screens over the play screen, answered as a player would: a perk is
    // chosen, an item picked for a spell, the death screen confirmed, anything
    // else closed with Escape (or its close button).
    void answerScreens() {
        for (int round = 0; round < 16; ++round) {
            auto top = gameEngine->getCurrentState();
            if (!top || std::dynamic_pointer_cast<PlayingState>(top)) return;
            auto end = std::dynamic_pointer_cast<vorrak::GameStates::EndOfRunScreen>(top);
            // The run is over (the menus are back): the next party starts it again.
            if (!end && !partyPlaying()) return;
            ++figures.screensAnswered;
            if (vorrak::testing::answerDialog(top, [this](int n) { return roll(n); }, figures.reach,
                                              midActionFault)) {
            } else if (auto choice = std::dynamic_pointer_cast<vorrak::GameStates::SelectItemState>(top)) {
                auto const& buttons = choice->getItemButtons();
                if (!buttons.empty()) {
                    auto const& button = buttons[size_t(roll(int(std::min<size_t>(buttons.size(), 4))))];
                    choice->handleMouseButtonDown(SDL_BUTTON_LEFT, button->getX() + button->getWidth() / 2,
                                                  button->getY() + button->getHeight() / 2);
                }
                ++figures.reach.dialogs["item choice"];
                if (choice->getSelectedItem())
                    choice->getSelectButton()->click();
                else
                    choice->getAbortButton()->click();
            } else if (end) {
                ++figures.heroDeaths;
                end->getOkButton().click();
            } else {
                top->handleKeyDown(SDLK_ESCAPE);
            }
            if (gameEngine->getCurrentState() == top) {
                // A screen that keeps Escape for itself: the player closes it with its button.
                gameEngine->removeState(top.get());
            }
        }
    }

    // --- The player's choices ---

    void act() {
        auto const character = HudGame::currentPlayer();
        HudGame* hud = HudGame::getCurrent();
        auto playing = current<PlayingState>();
        if (!character || !hud || !playing) return;
        Level* level = character->getCurrentLevel();
        if (!level) return;
        // A turn that took nothing from the hero's energy for long is passed on.
        lastAction = fmt::format("{} at ({}, {}) of level {}: ", character->getName(), character->getPosition().x,
                                 character->getPosition().y, character->getLevelId());
        if (++actionsThisTurn > 24) return skipTurn(*character);
        Position2D<short> const here = character->getPosition();
        Tile& tile = level->getTile(here);

        if (!level->getItemsAt(here).empty() && chance(60)) {
            lastAction += "pick up";
            size_t const before = hud->findItems(*character).size();
            hud->activateTile(*character);
            figures.itemsPickedUp += hud->findItems(*character).size() > before;
            return;
        }
        if ((tile.getFlags() & TileFlag::LEVEL_LINK) && chance(20)) {
            lastAction += "take the stairs";
            uint16_t const from = character->getLevelId();
            hud->activateTile(*character);
            if (character->getLevelId() != from) {
                ++figures.stairsTaken;
                if (levelsSeen.insert(character->getLevelId()).second) ++figures.levelsVisited;
            }
            return;
        }
        if (auto kind = featureKind(tile); kind && !featuresUsed.count(featureAt(*character)) && chance(85)) {
            lastAction += fmt::format("activate feature {}", *kind);
            featuresUsed.insert(featureAt(*character));
            figures.reach.featureKinds.insert(*kind);
            if (chance(keyShare)) return press(*playing, KeyAction::ACTIVATE_TILE);
            return hud->activateTile(*character);
        }
        if (chance(10)) {
            if (auto at = plantFeature(*character, *level)) {
                lastAction += fmt::format("step onto the planted feature {}", level->getTileConst(*at).foreground);
                if (*at != here) character->moveInDirection(Direction(*direction(here, *at, *level)));
                // Stepped off (a monster in the way, a trap sprung): it waits to be visited.
                if (character->getPosition() != *at || character->getLevelId() != level->getLevelId()) return;
                answerScreens();
                featuresUsed.insert(featureAt(*character));
                figures.reach.featureKinds.insert(*featureKind(level->getTileConst(*at)));
                if (chance(keyShare)) return press(*playing, KeyAction::ACTIVATE_TILE);
                return hud->activateTile(*character);
            }
        }
        // Near half the actions cast from the book (the drill goes through the
        // schools the party knows), some use the skills screen's abilities.
        // A hero with nothing left to drill plays on (its idle actions would
        // only pass its turn).
        if (int const drill = roll(100); drill < 65 && (drill < 55 ? hasFreshSpell(*character) : hasFreshAbility(*character))) {
            lastAction += drill < 55 ? "spell" : "ability";
            if (drill < 55) return castSpell(*character, *hud, *playing, *level, false);
            return useAbility(*character, *hud, *playing, *level);
        }
        if (auto enemy = adjacentEnemy(*character, *level); enemy && chance(70)) {
            lastAction += fmt::format("attack direction {}", *enemy);
            if (chance(keyShare)) return press(*playing, moveKeys[*enemy]);
            return character->moveInDirection(Direction(*enemy));
        }
        if (auto* hero = dynamic_cast<Player*>(character.get()); hero && hero->getPendingPerkChoices() != 0 && chance(30)) {
            lastAction += "choose a perk";
            hud->openPerkSelection(*hero);
            return answerScreens();
        }

        if (chance(10)) return hazard(*character, *hud, *level);
        int const pick = roll(100);
        if (pick < 30) {
            uint8_t const d = uint8_t(roll(4));
            lastAction += fmt::format("step direction {}", d);
            if (chance(keyShare)) return press(*playing, moveKeys[d]);
            return character->moveInDirection(Direction(d));
        }
        lastAction += fmt::format("choice {}", pick);
        if (pick < 38) return travel(*character, *level);
        if (pick < 50) return visitFeature(*character, *level);
        if (pick < 72) return castSpell(*character, *hud, *playing, *level, false);
        if (pick < 76) return castSpell(*character, *hud, *playing, *level, true);
        if (pick < 80) return useAbility(*character, *hud, *playing, *level);
        if (pick < 84) return useItem(*character, *hud);
        if (pick < 87) return fire(*character, *playing, *level);
        if (pick < 91) return rearrange(*character, *hud);
        if (pick < 93 && SaveGame::getCurrent()->getPlayableCharacters().size() > 1) return hud->nextPlayableCharacter();
        if (chance(keyShare)) return press(*playing, KeyAction::SKIP_TURN);
        skipTurn(*character);
    }

    // The drill's next spell: the cases of a soak test go through the spells
    // in one scrambled order, each case starting at its own place in it, so
    // that the cases a template plays in drill different spells of it.
    SpellID::Enum firstInTurn(std::vector<SpellID::Enum> const& fresh) const {
        uint32_t const start = uint32_t(soak.kind) * 97u + (soak.depth > 2 ? 48u : 0u);
        auto const place = [&](SpellID::Enum id) { return (uint32_t(id) * 2654435761u % 1543u + 1543u - start % 1543u) % 1543u; };
        return *std::min_element(fresh.begin(), fresh.end(),
                                 [&](SpellID::Enum a, SpellID::Enum b) { return place(a) < place(b); });
    }

    bool hasFreshSpell(PlayableCharacter const& character) {
        for (uint16_t id = 1; id < SpellID::COUNT; ++id)
            if (character.knowsSpell(SpellID::Enum(id)) && !figures.reach.spells.count(id) && attempts[id] < 3)
                return true;
        return false;
    }
    bool hasFreshAbility(PlayableCharacter const& character) {
        for (SpellID::Enum id : vorrak::GameStates::AbilityScreen::gatherAbilities(character))
            if (!figures.reach.abilities.count(id) && attempts[id] < 3) return true;
        return false;
    }

    void skipTurn(PlayableCharacter& character) {
        character.searchForSecrets();
        character.searchForTraps();
        character.loseRemainingEnergy(false);
    }

    // The direction of a neighbouring enemy, if any.
    std::optional<uint8_t> adjacentEnemy(PlayableCharacter& character, Level& level) {
        uint8_t const start = uint8_t(roll(4));
        for (uint8_t i = 0; i < 4; ++i) {
            uint8_t const d = uint8_t((start + i) % 4);
            Position2D<short> const p = character.getPosition() + Direction(d).getOffset();
            if (level.getEnemyAt(level.wrap(p), character.isHostile())) return d;
        }
        return std::nullopt;
    }

    // One step along the shortest walk to the exit (or, now and then, the
    // entrance) of the level.
    void travel(PlayableCharacter& character, Level& level) {
        Position2D<short> const goal = chance(80) ? level.getExit() : level.getEntrance();
        int const size = level.getSize();
        std::vector<int> from(size_t(size * size), -1);
        auto index = [size](Position2D<short> p) { return size_t(p.x * size + p.y); };
        std::deque<Position2D<short>> open{goal};
        from[index(goal)] = int(index(goal));
        while (!open.empty()) {
            Position2D<short> const p = open.front();
            open.pop_front();
            if (p == character.getPosition()) break;
            for (uint8_t d = 0; d < 4; ++d) {
                Position2D<short> const next = level.wrap(p + Direction(d).getOffset());
                if (!level.isInBounds(next) || from[index(next)] >= 0) continue;
                if (!level.getTile(next).isWalkable() && next != character.getPosition()) continue;
                from[index(next)] = int(index(p));
                open.push_back(next);
            }
        }
        if (from[index(character.getPosition())] < 0 || character.getPosition() == goal)
            return character.moveInDirection(Direction(uint8_t(roll(4))));
        int const step = from[index(character.getPosition())];
        Position2D<short> const next{short(step / size), short(step % size)};
        for (uint8_t d = 0; d < 4; ++d)
            if (level.wrap(character.getPosition() + Direction(d).getOffset()) == next)
                return character.moveInDirection(Direction(d));
    }

    // A spell or skill from the hero's book, or an entry of its quick bar,
    // aimed as the play screen aims it (or at a tile near the hero).
    void castSpell(PlayableCharacter& character, HudGame& hud, PlayingState& playing, Level& level, bool fromBar) {
        Marks const before = marks(character);
        std::optional<SpellID::Enum> cast;
        std::optional<Position2D<short>> aim;
        if (fromBar) {
            QuickBarData* bar = hud.getQuickBar(character);
            if (!bar) return;
            std::vector<size_t> filled;
            for (size_t n = 0; n < QuickBarData::SLOTS_PER_ROW; ++n)
                if (!bar->getSlot(n).isEmpty()) filled.push_back(n);
            if (filled.empty()) return;
            size_t const n = filled[size_t(roll(int(filled.size())))];
            QuickBarSlot slot = bar->getSlot(n);
            cast = slot.getSpell();
            bool const item = !cast;
            // The slot's number key on the play screen, or the slot itself.
            if (chance(keyShare)) {
                lastAction += fmt::format(", key of slot {}", n + 1);
                pressKey(current<PlayingState>(), n < 9 ? SDL_Keycode(SDLK_1 + int(n)) : SDLK_0);
            } else {
                slot.activate(std::dynamic_pointer_cast<PlayableCharacter>(character.getSharedPtr()));
            }
            if (item) {
                ++figures.itemsUsed;
                return answerScreens();
            }
        } else {
            std::vector<SpellID::Enum> known, fresh;
            for (uint16_t id = 1; id < SpellID::COUNT; ++id)
                if (character.knowsSpell(SpellID::Enum(id))) {
                    known.push_back(SpellID::Enum(id));
                    figures.reach.known.insert(id);
                    if (!figures.reach.spells.count(id) && attempts[id] < 3) fresh.push_back(SpellID::Enum(id));
                }
            if (known.empty()) return;
            // Mostly a spell this case has not cast yet, with the mana and the
            // energy for it (as potions of mana and of speed give): the deep
            // spells of every school are cast within a short run, several a
            // turn.
            bool const drill = !fresh.empty() && chance(85);
            auto const& from = drill ? fresh : known;
            SpellID::Enum const spell = drill ? firstInTurn(fresh) : from[size_t(roll(int(from.size())))];
            lastAction += fmt::format(", cast {}", int(spell));
            ++figures.reach.tried[spell];
            ++attempts[spell];
            if (drill) {
                // Now and then the hit points too (a potion of healing): a
                // caster at depth lives to drill its deeper spells.
                if (chance(50)) character.heal(character.getAttribute(AttributeID::MAX_HEALTH));
                character.setMana(character.getAttribute(AttributeID::MAX_MANA));
                character.setEnergy(std::max<int16_t>(character.getEnergy(), int16_t(character.getAttribute(AttributeID::MAX_ENERGY))));
            }
            // An enemy's spell finds one next door.
            auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(spell);
            if (drill && profile && profile->getTargetType() == vorrak::ability::SpellTargetType::ENEMY)
                if (auto d = neighbourEnemy(character, level))
                    aim = level.wrap(character.getPosition() + Direction(*d).getOffset());
            hud.prepareSpell(character, spell);
            cast = spell;
        }
        int16_t const energy = character.getEnergy();
        update();
        answerScreens();
        if (hud.getPreparedSpell(character)) {
            Position2D<short> target = aim                  ? *aim
                                       : playing.getTarget() ? playing.getWrappedTarget(level)
                                                             : character.getPosition();
            if (!aim && chance(30)) {
                target.x = short(std::clamp<int>(target.x + roll(7) - 3, 1, level.getSize() - 2));
                target.y = short(std::clamp<int>(target.y + roll(7) - 3, 1, level.getSize() - 2));
            }
            hud.castSpell(character, target);
            answerScreens();
            if (hud.getPreparedSpell(character)) hud.clearPreparedSpell(character);
        }
        if (character.getEnergy() != energy || !character.isAlive()) ++figures.spellsCast;
        if (cast && before != marks(character)) noteCast(*cast);
    }

    void useItem(PlayableCharacter& character, HudGame& hud) {
        auto const items = hud.findItems(character);
        if (items.empty()) return;
        hud.useItem(character, items[size_t(roll(int(items.size())))]);
        ++figures.itemsUsed;
        answerScreens();
    }

    // The character sheet: an item of the backpack dropped, or put on.
    void rearrange(PlayableCharacter& character, HudGame& hud) {
        if (character.getType() != GameObject::PLAYER) return;
        hud.openScreen(HudGame::Screen::CHARACTER_SHEET, std::dynamic_pointer_cast<PlayableCharacter>(character.getSharedPtr()));
        auto sheet = current<CharacterInfoScreen>();
        if (!sheet) return answerScreens();
        std::vector<std::shared_ptr<InventorySlot>> filled;
        for (auto const& slot : sheet->getBackpackSlots())
            if (slot->getItem()) filled.push_back(slot);
        if (!filled.empty()) {
            auto const& slot = filled[size_t(roll(int(filled.size())))];
            std::shared_ptr<Item> const item = slot->getItem();
            // A click lifts the item out of its slot onto the cursor: whether
            // it was dropped shows on the floor, not in the backpack.
            sheet->inventorySlotClicked(slot);
            if (chance(50)) {
                sheet->getDropButton()->click();
                if (Level* level = character.getCurrentLevel()) {
                    auto const lying = level->getItemsAt(character.getPosition());
                    figures.itemsDropped += std::find(lying.begin(), lying.end(), item) != lying.end();
                }
            } else {
                for (auto const& slot : sheet->getEquipmentSlots())
                    if (slot->isHighlighted()) {
                        sheet->handleMouseButtonDown(SDL_BUTTON_LEFT, slot->getX() + slot->getWidth() / 2,
                                                     slot->getY() + slot->getHeight() / 2);
                        break;
                    }
            }
        }
        answerScreens();
    }

    // --- The wider game: features, abilities, shots, seasoned heroes, the keys ---

    // A share of the actions a player makes with the keys goes through the play
    // screen's own input, as the window's key presses come.
    static constexpr int keyShare = 30;
    static constexpr std::array<KeyAction::Enum, 4> moveKeys{KeyAction::MOVE_UP, KeyAction::MOVE_RIGHT,
                                                             KeyAction::MOVE_DOWN, KeyAction::MOVE_LEFT};

    void press(PlayingState&, KeyAction::Enum action) {
        auto const keys = gameEngine->preferences.getKeysFor(action);
        auto playing = current<PlayingState>();
        if (keys.empty() || !playing) return;
        lastAction += fmt::format(" (key {})", KeyAction::names[action]);
        pressKey(playing, keys.front());
    }
    // The key to the play screen; the update the input thread makes after it
    // follows the action (the hand-over it may make is the soak's to see).
    void pressKey(std::shared_ptr<PlayingState> const& playing, SDL_Keycode key) {
        if (!playing) return;
        ++figures.reach.inputEvents;
        playing->handleKeyDown(key);
    }

    // What a cast, a shot or a stance may change of the caster: that anything
    // changed tells the rule took the action.
    struct Marks {
        int energy, mana, health, effects, stance, gold, song;
        bool alive;
        bool operator==(Marks const&) const = default;
    };
    Marks marks(PlayableCharacter const& character) {
        auto const* hero = dynamic_cast<Player const*>(&character);
        return Marks{character.getEnergy(),
                     character.getMana(),
                     character.getHitPoints(),
                     int(character.getSpellEffects().size()),
                     hero ? int(hero->getStoredCombatStance()) : 0,
                     hero ? int(hero->getGold()) : 0,
                     int(SaveGame::getCurrent()->getActiveSpellsong().value_or(SpellID::Enum(0))),
                     character.isAlive()};
    }
    void noteCast(SpellID::Enum spell) {
        if (vorrak::testing::isCastableSpell(spell)) figures.reach.spells.insert(spell);
        if (vorrak::testing::isUsableAbility(spell)) figures.reach.abilities.insert(spell);
    }

    // The level and cell of the feature a character stands on.
    static uint64_t featureAt(uint16_t levelId, Position2D<short> p) {
        return uint64_t(levelId) << 32 | uint64_t(uint16_t(p.x)) << 16 | uint16_t(p.y);
    }
    static uint64_t featureAt(PlayableCharacter const& character) {
        return featureAt(character.getLevelId(), character.getPosition());
    }

    // A feature of a kind the case has not activated yet, laid where the hero
    // stands on plain floor, as the room layouts lay it (a trainer with one of
    // its lessons, a merchant of the game's, a teleporter to the entrance):
    // a level may hold none of the rarer ones (the trainers, the friendly
    // wizard, the genie's lamp), and a short case meets few.
    // Plain floor: walkable, empty of features, links, liquids, pits and
    // items, and (but for the hero's own cell) of creatures.
    static bool plainFloor(Level& level, Position2D<short> p, bool own) {
        Tile const& tile = level.getTileConst(p);
        return level.isInBounds(p) && tile.foreground == fg::EMPTY && tile.isWalkable() &&
               !(tile.getFlags() & (TileFlag::LEVEL_LINK | TileFlag::WATER | TileFlag::LAVA | TileFlag::PIT)) &&
               level.getItemsAt(p).empty() && (own || level.isUnoccupied(p.x, p.y));
    }
    // Where the hero stands (unless only a neighbour will do), or a free
    // neighbouring cell.
    std::optional<Position2D<short>> plainSpot(PlayableCharacter const& character, Level& level, bool beside) {
        if (!beside && plainFloor(level, character.getPosition(), true)) return character.getPosition();
        for (uint8_t i = 0, start = uint8_t(roll(4)); i < 4; ++i) {
            Position2D<short> const next = level.wrap(character.getPosition() + Direction(uint8_t((start + i) % 4)).getOffset());
            if (plainFloor(level, next, false)) return next;
        }
        return std::nullopt;
    }

    std::optional<Position2D<short>> plantFeature(PlayableCharacter& character, Level& level) {
        // Where the hero stands, or a free neighbouring cell it steps onto.
        std::optional<Position2D<short>> const spot = plainSpot(character, level, false);
        if (!spot) return std::nullopt;
        Position2D<short> const p = *spot;
        std::vector<std::vector<uint8_t> const*> fresh;
        // Merchants and trainers again and again: trading is where gold and
        // packs change hands.
        for (auto const& [kind, foregrounds] : featureForegrounds())
            if (!figures.reach.featureKinds.count(kind) || kind == fg::MERCHANT_1 || kind == fg::TRAINER_1)
                fresh.push_back(&foregrounds);
        if (fresh.empty()) return std::nullopt;
        auto const& foregrounds = *fresh[size_t(roll(int(fresh.size())))];
        uint8_t const kind = foregrounds[size_t(roll(int(foregrounds.size())))];
        SaveGame& game = *SaveGame::getCurrent();
        uint8_t state = 0, data1 = 0;
        if (TileKind::foregroundKinds[kind].getFlags() & TileFlag::MERCHANT) {
            if (game.getMerchantCount() == 0) return std::nullopt;
            uint16_t const id = uint16_t(1 + roll(game.getMerchantCount()));
            state = uint8_t(id & 0xFF);
            data1 = uint8_t(id >> 8);
        } else if (TileKind::foregroundKinds[kind].getFlags() & TileFlag::TRAINER) {
            static constexpr std::array<std::pair<uint8_t, uint8_t>, 5> lessons{
                std::pair<uint8_t, uint8_t>{AttributeID::MAX_ENERGY, AttributeID::DEXTERITY},
                {AttributeID::MAX_HEALTH, AttributeID::STRENGTH},
                {AttributeID::ATTACK, AttributeID::ATTACK},
                {AttributeID::PERCEPTION, AttributeID::LUCK},
                {AttributeID::MAX_MANA, AttributeID::SPELL_POWER}};
            auto const [first, second] = lessons[size_t((kind - fg::TRAINER_1) % 5)];
            state = chance(50) ? first : second;
        } else if (kind == fg::TELEPORTER) {
            state = uint8_t(level.getEntrance().x);
            data1 = uint8_t(level.getEntrance().y);
        } else if (kind == fg::BLUE_CHEST_LOCKED || kind == fg::GREEN_CHEST_LOCKED) {
            state = uint8_t(roll(2));
        }
        Tile& tile = level.getTile(p);
        tile.foreground = kind;
        tile.state = state;
        tile.data1 = data1;
        tile.data2 = 0;
        return p;
    }

    // The direction from one cell to its neighbour.
    static std::optional<uint8_t> direction(Position2D<short> from, Position2D<short> to, Level const& level) {
        for (uint8_t d = 0; d < 4; ++d)
            if (level.wrap(from + Direction(d).getOffset()) == to) return d;
        return std::nullopt;
    }

    // One step along the shortest walk to the nearest feature not used yet, or
    // into a room not entered yet (which shows what it holds).
    void visitFeature(PlayableCharacter& character, Level& level) {
        int const size = level.getSize();
        std::vector<int> from(size_t(size * size), -1);
        auto index = [size](Position2D<short> p) { return size_t(p.x * size + p.y); };
        Position2D<short> const start = character.getPosition();
        std::deque<Position2D<short>> open{start};
        from[index(start)] = int(index(start));
        std::optional<Position2D<short>> goal;
        while (!open.empty() && !goal) {
            Position2D<short> const p = open.front();
            open.pop_front();
            for (uint8_t d = 0; d < 4 && !goal; ++d) {
                Position2D<short> const next = level.wrap(p + Direction(d).getOffset());
                if (!level.isInBounds(next) || from[index(next)] >= 0) continue;
                Tile const& tile = level.getTileConst(next);
                bool const wanted = (featureKind(tile) && !featuresUsed.count(featureAt(level.getLevelId(), next))) ||
                                    tile.hasFlag(TileFlag::UNKNOWN_ROOM);
                if (!tile.isWalkable() && !wanted) continue;
                from[index(next)] = int(index(p));
                if (wanted) goal = next;
                open.push_back(next);
            }
        }
        if (!goal) return travel(character, level);
        lastAction += fmt::format(" to the feature at ({}, {})", goal->x, goal->y);
        Position2D<short> step = *goal;
        while (from[index(step)] != int(index(start))) {
            int const back = from[index(step)];
            step = {short(back / size), short(back % size)};
        }
        for (uint8_t d = 0; d < 4; ++d)
            if (level.wrap(start + Direction(d).getOffset()) == step) return character.moveInDirection(Direction(d));
    }

    // An ability of the hero's skills screen, activated as its button does
    // (a stance switched, a skill aimed as a spell is).
    void useAbility(PlayableCharacter& character, HudGame& hud, PlayingState& playing, Level& level) {
        auto const abilities = vorrak::GameStates::AbilityScreen::gatherAbilities(character);
        if (abilities.empty()) return;
        figures.reach.known.insert(abilities.begin(), abilities.end());
        std::vector<SpellID::Enum> fresh;
        for (SpellID::Enum id : abilities)
            if (!figures.reach.abilities.count(id) && attempts[id] < 3) fresh.push_back(id);
        auto const& from = !fresh.empty() && chance(70) ? fresh : abilities;
        SpellID::Enum const ability = &from == &fresh ? firstInTurn(fresh) : from[size_t(roll(int(from.size())))];
        lastAction += fmt::format(", ability {}", int(ability));
        ++figures.reach.tried[ability];
        ++attempts[ability];
        std::optional<Position2D<short>> const aim = &from == &fresh ? stage(ability, character, level) : std::nullopt;
        // The step onto a shaft laid beside the hero may spring a trap: a hero
        // it killed or carried off casts nothing.
        if (character.getLevelId() != level.getLevelId() || !character.isAlive()) return answerScreens();
        Marks const before = marks(character);
        hud.prepareSpell(character, ability);
        update();
        // A skill that asks for an item or opens its own screen took the action.
        bool opened = gameEngine->getCurrentState() != current<PlayingState>();
        answerScreens();
        if (hud.getPreparedSpell(character)) {
            Position2D<short> const target = aim                  ? *aim
                                             : playing.getTarget() ? playing.getWrappedTarget(level)
                                                                   : character.getPosition();
            hud.castSpell(character, target);
            opened = opened || gameEngine->getCurrentState() != current<PlayingState>();
            answerScreens();
            if (hud.getPreparedSpell(character)) hud.clearPreparedSpell(character);
        }
        if (before != marks(character) || opened) noteCast(ability);
        answerScreens();
    }

    // What a skill drilled for the first time needs and play seldom hands
    // the hero, had as a player would have it: a gem, a mushroom, bread or
    // fruit, or a worn pickaxe in the pack, a torch in hand, a mine shaft
    // underfoot (laid on plain floor, as plantFeature lays a feature), a web
    // or an enemy next door (to talk to or shoot at). Returns the cell to aim at, where the skill aims.
    std::optional<Position2D<short>> stage(SpellID::Enum ability, PlayableCharacter& character, Level& level) {
        auto* hero = dynamic_cast<Player*>(&character);
        if (!hero) return std::nullopt;
        auto give = [&](ItemID kind) {
            auto item = createItem(kind, 1);
            if (item) hero->pickUpItem(item, false);
            return item;
        };
        switch (ability) {
        case SpellID::ENCHANT_WEAPON:
        case SpellID::FLETCHING: give(ItemID(ItemKind::GEM_AMBER + roll(12))); break;
        case SpellID::BREW_POTION: give(ItemKind::MUSHROOM); break;
        case SpellID::BREWERY: give(chance(50) ? ItemKind::FOOD_BREAD : ItemKind::FOOD_APPLE); break;
        case SpellID::REPAIR_EQUIPMENT:
            if (auto pickaxe = give(ItemKind::TOOL_PICKAXE))
                pickaxe->setDurability(pickaxe->getProperty(ItemProperty::MAX_DURABILITY) / 2 + roll(40));
            break;
        case SpellID::ARCANE_SHOT:
            // Its one point of mana, as a potion of mana gives it.
            character.setMana(std::max<int16_t>(character.getMana(), 1));
            [[fallthrough]];
        case SpellID::DIPLOMACY:
            if (auto d = neighbourEnemy(character, level)) return level.wrap(character.getPosition() + Direction(*d).getOffset());
            break;
        case SpellID::CLIMB:
            if (auto at = plainSpot(character, level, false)) {
                level.getTile(*at).foreground = fg::SHAFT;
                if (*at != character.getPosition()) character.moveInDirection(Direction(*direction(character.getPosition(), *at, level)));
            }
            break;
        case SpellID::BURN_SPIDERWEBS: {
            Inventory& inventory = hero->getInventory();
            std::shared_ptr<Item> const held = inventory.getEquipmentSlot(ItemType::LIGHT_SOURCE);
            if (!held || held->getId() != ItemKind::LIGHT_TORCH) {
                auto torch = createItem(ItemKind::LIGHT_TORCH, 1);
                // What the hand held goes to the pack; with the pack full the hand keeps it.
                if (!torch || (held && !hero->pickUpItem(held, false))) return std::nullopt;
                if (held) inventory.unequip(held);
                inventory.equip(torch, false);
            }
            auto const web = plainSpot(character, level, true);
            if (!web) return std::nullopt;
            level.getTile(*web).foreground = fg::WEB;
            return web;
        }
        default:
            if (auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(ability);
                profile && profile->getSchool() == vorrak::ability::SpellSchool::COMBAT_STYLE)
                wieldForStance(*hero, ability);
            break;
        }
        return std::nullopt;
    }

    // A stance counts only while the weapon in hand suits it, so a player who
    // switches to one takes up a weapon of its kind first: where the hand
    // holds none that suits it, the hero wields the first of a sword, a whip,
    // a spear, an axe and a club that does (the game's own stance check
    // decides), and what the hand held goes to the pack.
    static void wieldForStance(Player& hero, SpellID::Enum ability) {
        std::optional<CombatStance::Enum> stance;
        for (uint8_t s = CombatStance::NONE + 1; s < CombatStance::COUNT; ++s)
            if (vorrak::ability::CombatStanceSpell::getSpellIDForStance(CombatStance::Enum(s)) == ability)
                stance = CombatStance::Enum(s);
        if (!stance) return;
        auto const suits = [&] {
            CombatStance::Enum const kept = hero.getStoredCombatStance();
            hero.setCombatStance(*stance);
            bool const fits = hero.getCombatStance() == *stance;
            hero.setCombatStance(kept);
            return fits;
        };
        if (suits()) return;
        Inventory& inventory = hero.getInventory();
        std::shared_ptr<Item> const held = inventory.getEquipmentSlot(ItemType::MELEE_WEAPON);
        for (ItemID kind : {ItemKind::WEAPON_LONGSWORD, ItemKind::WEAPON_WHIP_MUNDANE, ItemKind::WEAPON_SPEAR_MUNDANE,
                            ItemKind::WEAPON_BROAD_AXE_MUNDANE, ItemKind::WEAPON_CLUB_MUNDANE}) {
            auto weapon = createItem(kind, 1);
            if (!weapon) continue;
            if (held) inventory.unequip(held);
            inventory.equip(weapon, false);
            if (suits() && (!held || hero.pickUpItem(held, false))) return;
            inventory.unequip(weapon);
            if (held) inventory.equip(held, false);
        }
    }

    // A shot of the ranged weapon (its key now and then): the shot is the
    // ammunition's own ability.
    void fire(PlayableCharacter& character, PlayingState& playing, Level& level, bool armed = false) {
        std::optional<SpellID::Enum> shot;
        if (auto weapon = character.getEquippedItem(ItemType::RANGED_WEAPON))
            if (auto* hero = dynamic_cast<Player*>(&character))
                for (auto const& item : hero->getInventory().getBackpack())
                    if (item && item->getType() == ItemType::AMMO &&
                        item->getProperty(ItemProperty(18)) == weapon->getProperty(ItemProperty(18))) {
                        shot = SpellID::Enum(item->getProperty(ItemProperty::EFFECT));
                        break;
                    }
        // A hero with nothing to shoot, or only a kind shot already, is armed
        // with another kind first.
        if (!armed && (!shot || figures.reach.abilities.count(*shot)) && chance(70))
            return quiver(character, playing, level);
        Marks const before = marks(character);
        if (chance(keyShare))
            press(playing, KeyAction::FIRE_RANGED_WEAPON);
        else
            playing.fireRangedWeapon(character, level);
        answerScreens();
        if (shot && before != marks(character)) noteCast(*shot);
    }

    // A bow or a sling where the hero has no ranged weapon, ammunition of a
    // drawn kind for it first in the pack, and a shot at a neighbour.
    void quiver(PlayableCharacter& character, PlayingState& playing, Level& level) {
        auto* hero = dynamic_cast<Player*>(&character);
        if (!hero) return;
        Inventory& inventory = hero->getInventory();
        std::shared_ptr<Item> weapon = character.getEquippedItem(ItemType::RANGED_WEAPON);
        if (!weapon) {
            weapon = createItem(chance(60) ? ItemKind::RANGED_SHORTBOW_MUNDANE : ItemKind::RANGED_SLING_MUNDANE, 1);
            if (!weapon || inventory.getEquipmentSlot(ItemType::RANGED_WEAPON)) return;
            inventory.equip(weapon, false);
        }
        std::vector<ItemID> kinds;
        for (ItemID id = 0; id < itemDefinitions.size(); ++id)
            if (itemDefinitions[id].getType() == ItemType::AMMO &&
                itemDefinitions[id].getProperty(ItemProperty(18)) == weapon->getProperty(ItemProperty(18)))
                kinds.push_back(id);
        if (kinds.empty()) return;
        std::vector<ItemID> fresh;
        for (ItemID id : kinds)
            if (!figures.reach.abilities.count(uint16_t(itemDefinitions[id].getProperty(ItemProperty::EFFECT))))
                fresh.push_back(id);
        auto const& from = fresh.empty() ? kinds : fresh;
        auto ammunition = createItem(from[size_t(roll(int(from.size())))], uint8_t(1 + roll(5)));
        if (!ammunition || !hero->pickUpItem(ammunition, false)) return;
        auto& backpack = inventory.getBackpack();
        auto const at = std::find(backpack.begin(), backpack.end(), ammunition);
        if (at != backpack.end()) std::iter_swap(backpack.begin(), at);
        neighbourEnemy(character, level);
        fire(character, playing, level, true);
    }

    // A hero of some standing: levels gained (with gold gathered on the way),
    // and the points they bring spent on the character sheet with its "+" buttons, a caster's mostly on spell
    // power (which teaches the deeper spells). A button never raises an
    // attribute past its maximum.
    void season(Player& hero) {
        int const levels = 10 + roll(16);
        for (int n = levels; n > 0; --n) hero.gainLevel();
        // The gold such a hero has gathered, to trade with.
        hero.addGold(levels * (20 + roll(60)), false);
        bool const caster = hero.getTraitLevel(TraitID::MAGIC_TALENT) != 0 || hero.getTraitLevel(TraitID::MANA) != 0;
        hud()->openScreen(HudGame::Screen::CHARACTER_SHEET,
                          std::dynamic_pointer_cast<PlayableCharacter>(hero.getSharedPtr()));
        for (int guard = 0; hero.getUnspentAttributePoints() != 0 && guard < 200; ++guard) {
            auto sheet = current<CharacterInfoScreen>();
            if (!sheet) break;
            std::vector<std::shared_ptr<AttributeLabel>> open;
            std::shared_ptr<AttributeLabel> power;
            for (auto const& label : sheet->getAttributeLabels())
                if (auto plus = label->getAttributeButton(); plus && plus->isVisible()) {
                    open.push_back(label);
                    if (label->getAttributeId() == AttributeID::SPELL_POWER) power = label;
                }
            if (open.empty()) break;
            auto const& label = caster && power && chance(80) ? power : open[size_t(roll(int(open.size())))];
            auto const id = AttributeID::Enum(label->getAttributeId());
            vorrak::testing::clickOn(sheet, *label->getAttributeButton());
            ++figures.reach.inputEvents;
            if (hero.getBaseAttribute(id) > hero.getAttributeMaximum(id) && !midActionFault)
                midActionFault = fmt::format("{}'s {} rose to {} past its maximum {} on the sheet", hero.getName(),
                                             int(id), hero.getBaseAttribute(id), hero.getAttributeMaximum(id));
            // A list of the spells the raise taught opens over the sheet.
            while (current<CharacterInfoScreen>() != sheet && gameEngine->getCurrentState() &&
                   !current<PlayingState>()) {
                auto top = gameEngine->getCurrentState();
                top->handleKeyDown(SDLK_ESCAPE);
                if (gameEngine->getCurrentState() == top) gameEngine->removeState(top.get());
            }
        }
        answerScreens();
    }
    static HudGame* hud() { return HudGame::getCurrent(); }

    // --- Hazards: the rules the plain choices seldom reach ---

    // An item taken off on the sheet, wear on the body, a conjured item that
    // runs out, stealth switched on (and a step into a neighbour) or off, a
    // trap or rune underfoot, sanctuary onto a sanctum a monster holds, vanish,
    // a deadly blow the phylactery rescues from (and a spirit walk onto a
    // neighbour), a bat form sneaking onto a neighbour and ending there, an
    // ethereal step into a mimic or a lurker.
    void hazard(PlayableCharacter& character, HudGame& hud, Level& level) {
        int const pick = roll(12);
        lastAction += fmt::format("hazard {}", pick);
        switch (pick) {
        case 0: return takeOff(character, hud);
        case 1:
            if (character.getType() != GameObject::PLAYER) return;
            ++figures.wearApplied;
            return character.damageRandomEquipment(1 + roll(40));
        case 2: return conjure(character);
        case 3: return switchStealth(character, level, false);
        case 4: return switchStealth(character, level, true);
        case 5: return layTrap(character, level);
        case 6: return sanctuaryOntoMonster(character, level);
        case 7: return phylacteryRescue(character, level);
        case 8: return batForm(character, level);
        case 9: return etherealIntoLurker(character, level);
        case 10:
            if (auto playing = current<PlayingState>()) quiver(character, *playing, level);
            return;
        default:
            ++figures.vanishes;
            castDirectly(character, SpellID::VANISH);
            return;
        }
    }

    // The direction of a neighbouring enemy; where there is none, a monster of
    // the level's depth comes up on a free neighbouring floor cell (as a trap
    // summons one), so that the hazards after it meet a monster next door.
    std::optional<uint8_t> neighbourEnemy(PlayableCharacter& character, Level& level) {
        if (auto enemy = adjacentEnemy(character, level)) return enemy;
        uint8_t const d = uint8_t(roll(4));
        Position2D<short> const p = level.wrap(character.getPosition() + Direction(d).getOffset());
        if (!level.isInBounds(p) || !level.isUnoccupied(p.x, p.y) || !level.getTile(p).isWalkable()) return std::nullopt;
        auto const id = vorrak::Creatures::randomMonsterId(1, level.getDepth(), vorrak::Creatures::MonsterList::LAND);
        if (!id || !level.spawnMonsterAt(p, *id, false)) return std::nullopt;
        return d;
    }

    // A step into a neighbouring enemy: sneaking past it where the sneaking
    // holds, walking through it as a spirit.
    void stepOntoNeighbour(PlayableCharacter& character, Level& level) {
        if (auto enemy = neighbourEnemy(character, level)) character.moveInDirection(Direction(*enemy));
    }

    // A hero carrying a phylactery takes a deadly blow, half the time after
    // sneaking onto a neighbour's cell: the rescue clears every effect, the
    // sneaking too, and starts a spirit walk, in which the hero walks onto a
    // neighbouring enemy (the walk ends a few turns later, wherever it is).
    void phylacteryRescue(PlayableCharacter& character, Level& level) {
        auto* hero = dynamic_cast<Player*>(&character);
        if (!hero || hero->hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) return;
        if (!hero->pickUpItem(createItem(ItemKind::PHYLACTERY, 1), false)) return;
        if (chance(50)) {
            hero->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
            stepOntoNeighbour(*hero, level);
        }
        if (!hero->isAlive()) return;
        hero->takeDamage(nullptr, "soak", hero->getHitPoints(), DamageType::TRUE, true, true);
        answerScreens();
        if (!hero->isAlive() || !hero->hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) return;
        ++figures.phylacteries;
        // The invariant looks at the moment the rescue ended the sneaking, before
        // the spirit walk may lead back onto the cell the hero stepped off.
        if (Level* now = hero->getCurrentLevel(); now && !midActionFault)
            midActionFault = checkSharedCell(std::dynamic_pointer_cast<PlayableCharacter>(hero->getSharedPtr()), *now);
        if (Level* now = hero->getCurrentLevel()) {
            stepOntoNeighbour(*hero, *now);
            figures.spiritWalks += hero->standsOnMonster();
        }
    }

    // A hero becomes a bat (a form standing in for it until the shape change
    // ends), or a bat plays on: it sneaks onto a neighbouring enemy's cell
    // and, half the time, ends the shape change right there (else it runs
    // out later, or the bat is killed there).
    void batForm(PlayableCharacter& character, Level& level) {
        std::shared_ptr<PlayableCharacter> form;
        if (character.getOwner()) {
            form = std::dynamic_pointer_cast<PlayableCharacter>(character.getSharedPtr());
        } else {
            if (character.getType() != GameObject::PLAYER) return;
            castDirectly(character, SpellID::BAT_SHAPE);
            for (auto const& entry : SaveGame::getCurrent()->getPlayableCharacters())
                if (entry->getOwner().get() == &character) form = entry;
            if (!form) return;
            ++figures.formsTaken;
        }
        if (!form->isSneaking()) castDirectly(*form, SpellID::STEALTH);
        if (form->isSneaking()) stepOntoNeighbour(*form, level);
        if (form->isAlive() && form->standsOnMonster() && chance(50))
            figures.formsEndedOnMonsters += castDirectly(*form, SpellID::END_SHAPESHIFT);
    }

    // An ethereal hero steps into a neighbouring mimic chest, bones a lurker
    // waits under, or water a lurker hides in, laid on free floor.
    void etherealIntoLurker(PlayableCharacter& character, Level& level) {
        uint8_t const d = uint8_t(roll(4));
        Position2D<short> const p = level.wrap(character.getPosition() + Direction(d).getOffset());
        if (!level.isInBounds(p) || !level.isUnoccupied(p.x, p.y)) return;
        Tile& tile = level.getTile(p);
        if (tile.foreground != fg::EMPTY || !tile.isWalkable()) return;
        switch (roll(3)) {
        case 0:
            tile.foreground = fg::CHEST;
            tile.state = 1;
            break;
        case 1:
            tile.foreground = fg::BONES_0;
            tile.state = 1;
            break;
        default: {
            auto const id = vorrak::Creatures::randomMonsterId(1, level.getDepth(), vorrak::Creatures::CreatureType::WATER);
            if (!id) return;
            tile.foreground = fg::WATER_LURKER;
            tile.state = uint8_t(*id & 0xFF);
            tile.data1 = uint8_t(*id >> 8);
        }
        }
        character.addSpellEffect(SpellID::ETHERALNESS, 1 + roll(3), false, {});
        character.moveInDirection(Direction(d));
        auto const& risen = std::as_const(level).getMonsterGrid()[size_t(p.x)][size_t(p.y)];
        figures.etherealRaises += risen && risen->isAlive();
    }

    bool castDirectly(PlayableCharacter& character, SpellID::Enum spell) {
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(spell);
        bool const cast = profile && character.castAtTarget(*profile, 50, character.getPosition(), nullptr, false);
        answerScreens();
        return cast;
    }

    // A worn item lifted off on the sheet, then put into the backpack or left
    // on the cursor when the sheet closes (it goes back to the backpack).
    void takeOff(PlayableCharacter& character, HudGame& hud) {
        if (character.getType() != GameObject::PLAYER) return;
        hud.openScreen(HudGame::Screen::CHARACTER_SHEET, std::dynamic_pointer_cast<PlayableCharacter>(character.getSharedPtr()));
        auto sheet = current<CharacterInfoScreen>();
        if (!sheet) return answerScreens();
        std::vector<std::shared_ptr<InventorySlot>> worn;
        for (auto const& slot : sheet->getEquipmentSlots())
            if (slot->getItem()) worn.push_back(slot);
        if (!worn.empty()) {
            sheet->inventorySlotClicked(worn[size_t(roll(int(worn.size())))]);
            ++figures.itemsTakenOff;
            if (chance(50))
                for (auto const& slot : sheet->getBackpackSlots())
                    if (!slot->getItem()) {
                        sheet->inventorySlotClicked(slot);
                        break;
                    }
        }
        answerScreens();
    }

    // A conjured leather armour raising health and mana, worn when the armour
    // slot is free (else carried), the hero filled up to the raised maxima:
    // it runs out within three turns.
    void conjure(PlayableCharacter& character) {
        auto* hero = dynamic_cast<Player*>(&character);
        if (!hero) return;
        auto item = std::make_shared<Item>(getItemDefinition(ItemKind::ARMOUR_LEATHER));
        item->addAttributeBonus(AttributeID::MAX_HEALTH, int16_t(10 + roll(40)));
        item->addAttributeBonus(AttributeID::MAX_MANA, int16_t(10 + roll(40)));
        item->setProperty(ItemProperty::CONJURED_TURNS, int16_t(1 + roll(3)));
        Inventory& inventory = hero->getInventory();
        if (!inventory.getEquipmentSlot(ItemType::ARMOUR))
            inventory.equip(item, false);
        else if (!hero->pickUpItem(item, false))
            return;
        ++figures.conjuredGiven;
        hero->heal(1000);
        hero->setMana(1000);
    }

    // Stealth of a stealthy hero (the skill on its quick bar): switched on
    // and a step into a neighbouring enemy (sneaking onto its cell), now and
    // then switched off again right there; or switched off wherever it stands.
    void switchStealth(PlayableCharacter& character, Level& level, bool on) {
        if (character.getTraitLevel(TraitID::STEALTHY) == 0 || character.isSneaking() == on) return;
        ++figures.stealthSwitched;
        castDirectly(character, SpellID::STEALTH);
        if (!on || !character.isSneaking()) return;
        if (auto enemy = adjacentEnemy(character, level)) {
            character.moveInDirection(Direction(*enemy));
            if (character.isAlive() && chance(50)) castDirectly(character, SpellID::STEALTH);
        }
    }

    // A hidden pit or rune underfoot, sprung as a hero steps onto it.
    void layTrap(PlayableCharacter& character, Level& level) {
        namespace fg = vorrak::level::tiles::fg;
        Tile& tile = level.getTile(character.getPosition());
        if (tile.foreground != fg::EMPTY || !tile.isWalkable()) return;
        constexpr uint8_t laid[] = {fg::TRAP_PITFALL, fg::RUNE_TRAP_CURSE, fg::RUNE_TRAP_CURSE, fg::RUNE_TRAP_FLAMES,
                                    fg::RUNE_TRAP_ANTIMAGIC};
        tile.foreground = laid[roll(int(std::size(laid)))];
        tile.state = 0;
        ++figures.trapsLaid;
        tile.triggerTraps(character);
        answerScreens();
    }

    // A living monster's cell made a known sanctum, and sanctuary cast.
    void sanctuaryOntoMonster(PlayableCharacter& character, Level& level) {
        std::vector<Position2D<short>> held;
        auto const& grid = level.getMonsterGrid();
        for (short x = 0; x < level.getSize(); ++x)
            for (short y = 0; y < level.getSize(); ++y)
                if (grid[size_t(x)][size_t(y)] && grid[size_t(x)][size_t(y)]->isAlive() &&
                    level.getTileXY(x, y).foreground == fg::EMPTY)
                    held.push_back({x, y});
        if (held.empty()) return;
        Position2D<short> const sanctum = held[size_t(roll(int(held.size())))];
        level.getTile(sanctum).foreground = vorrak::level::tiles::fg::SANCTUM;
        level.markExplored(sanctum, true);
        ++figures.sanctuaries;
        castDirectly(character, SpellID::SANCTUARY);
    }

    // --- The game's invariants ---

    std::optional<std::string> checkGame() {
        SaveGame* game = SaveGame::getCurrent();
        if (!game || !started) return std::nullopt;
        auto const characters = game->getPlayableCharacters();
        bool const turnEnded = std::exchange(handedOver, false);
        if (turnEnded) {
            actionsThisTurn = 0;
            ++figures.handOvers;
            // The party's end writes no save (its folder goes).
            if (!game->allPlayersDead() && handOverCount++ % soak.saveCheckEvery == 0)
                if (auto fault = checkSave(*game)) return fault;
        }

        std::set<vorrak::Creatures::Creature const*> seen;
        std::vector<GridMonster> inGrids;
        for (uint16_t id = 1; id <= game->getLevelCount(); ++id) {
            // Read only: a changeable grid would mark the level as changed.
            Level const& level = *game->getLevel(id);
            if (level.getLevelId() != id) return fmt::format("level {} holds id {}", id, level.getLevelId());
            if (auto fault = checkKeptRecord(*game, id)) return fault;
            int const size = level.getSize();
            std::array<int, Level::leaderTypeCount> leaders{};
            auto const& grid = level.getMonsterGrid();
            for (short x = 0; x < size; ++x)
                for (short y = 0; y < size; ++y) {
                    auto const& monster = grid[size_t(x)][size_t(y)];
                    if (!monster) continue;
                    inGrids.push_back({monster, &level});
                    if (!seen.insert(monster.get()).second)
                        return fmt::format("monster {} in two cells (level {} ({}, {}))", monster->getName(), id, x, y);
                    if (monster->getLevelId() != id || monster->getPosition() != Position2D<short>{x, y})
                        return fmt::format("monster {} in the cell ({}, {}) of level {} stands at ({}, {}) of level {}",
                                           monster->getName(), x, y, id, monster->getPosition().x,
                                           monster->getPosition().y, monster->getLevelId());
                    if (monster->getHitPoints() > monster->getAttribute(AttributeID::MAX_HEALTH) &&
                        !monster->hasSpellEffect(SpellID::CURSE_OF_HEX))
                        return fmt::format("monster {} at ({}, {}) of level {} has {} of {} hit points",
                                           monster->getName(), x, y, id, monster->getHitPoints(),
                                           monster->getAttribute(AttributeID::MAX_HEALTH));
                    if (monster->getTraitLevel(TraitID::MONSTER_LEADER) != 0)
                        for (auto type : {monster->getBaseType(), monster->getSubtype()})
                            if (type != 0 && size_t(type) < leaders.size()) ++leaders[size_t(type)];
                }
            for (size_t type = 1; type < leaders.size(); ++type)
                if (std::min(leaders[type], 255) !=
                    level.getLeaderCount(vorrak::Creatures::CreatureType::Enum(type)))
                    return fmt::format("level {} counts {} leaders of type {}, its grid holds {}", id,
                                       level.getLeaderCount(vorrak::Creatures::CreatureType::Enum(type)), type,
                                       leaders[type]);
            for (auto const& item : level.getItems())
                if (!level.isInGrid(item->getPosition().x, item->getPosition().y))
                    return fmt::format("an item lies outside level {} at ({}, {})", id, item->getPosition().x,
                                       item->getPosition().y);
        }

        if (auto fault = checkNoMonsterVanished(*game, seen)) return fault;
        monstersInGrids = std::move(inGrids);

        if (game->allPlayersDead()) return std::nullopt;
        std::set<PlayableCharacter const*> inTurn;
        for (auto const& character : characters) {
            std::string const& name = character->getName();
            if (!inTurn.insert(character.get()).second) return fmt::format("{} is twice in the turn list", name);
            // One hero may kill another in its turn; the hand-over takes the dead out.
            if (!character->isAlive() && (turnEnded || character == characters.front()))
                return fmt::format("{} is dead in the turn list", name);
            Level* level = game->getLevel(character->getLevelId());
            if (!level) return fmt::format("{} stands on level {} of {}", name, character->getLevelId(), game->getLevelCount());
            Position2D<short> const p = character->getPosition();
            if (level->isWrapping() ? !level->isInGrid(p.x, p.y) : !level->isInBounds(p))
                return fmt::format("{} stands outside level {} at ({}, {})", name, character->getLevelId(), p.x, p.y);
            if (auto fault = checkSharedCell(character, *level)) return fault;
            int const maxHealth = character->getAttribute(AttributeID::MAX_HEALTH);
            if (character->getHitPoints() > std::max(maxHealth, 1) && !character->hasSpellEffect(SpellID::CURSE_OF_HEX))
                return fmt::format("{} has {} of {} hit points", name, character->getHitPoints(), maxHealth);
            int const maxMana = character->getAttribute(AttributeID::MAX_MANA);
            if (character->getMana() < 0 || character->getMana() > std::max(maxMana, 0))
                return fmt::format("{} has {} of {} mana", name, character->getMana(), maxMana);
            if (auto owner = std::dynamic_pointer_cast<PlayableCharacter>(character->getOwner()))
                for (auto const& other : characters)
                    if (other == owner) return fmt::format("{} and its form {} are both in the turn list", owner->getName(), name);
        }
        if (auto fault = checkPartyApart(*game, characters)) return fault;
        countFormsEnded(characters);
        return std::nullopt;
    }

    // A monster in a grid at the last check, and the level that held it.
    struct GridMonster {
        std::weak_ptr<vorrak::Creatures::Monster const> monster;
        Level const* level = nullptr;
    };
    // A living monster leaves the grids only by a rule that moves it (into
    // the temporal rift) or by its level being made anew; a monster put onto
    // its cell never takes its place (one that a rule turned into another, a
    // toad, is let go, so it is not alive here any more).
    std::optional<std::string> checkNoMonsterVanished(SaveGame& game, std::set<vorrak::Creatures::Creature const*> const& seen) {
        auto const& rift = game.getTemporalRiftMonsters();
        for (GridMonster const& was : monstersInGrids) {
            auto const monster = was.monster.lock();
            if (!monster || !monster->isAlive() || seen.count(monster.get())) continue;
            if (std::any_of(rift.begin(), rift.end(), [&](auto const& m) { return m.get() == monster.get(); })) continue;
            Level const* now = game.getLevel(monster->getLevelId());
            if (now != was.level) continue;
            return fmt::format("monster {} vanished from level {} at ({}, {}) alive", monster->getName(),
                               monster->getLevelId(), monster->getX(), monster->getY());
        }
        return std::nullopt;
    }

    // The excuses for standing where a living monster stands, as a set of bits.
    static unsigned sharedCellExcuses(PlayableCharacter const& character) {
        return unsigned(character.isSneaking()) | unsigned(character.hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) << 1 |
               unsigned(character.hasSpellEffect(SpellID::ETHERALNESS)) << 2;
    }
    static constexpr unsigned SNEAKING = 1, SPIRIT_WALKING = 2;

    // What a character stood on at the last check: where, with which excuses,
    // and whether a living monster stood there too.
    struct Standing {
        std::weak_ptr<PlayableCharacter const> who;
        uint16_t levelId = 0;
        Position2D<short> at{};
        unsigned excuses = 0;
        bool shared = false;
    };

    // Where each character stands now, with its excuses (the monster's cell
    // is not looked at).
    void noteStandings(std::map<PlayableCharacter const*, Standing>& into) {
        into.clear();
        for (auto const& character : SaveGame::getCurrent()->getPlayableCharacters())
            into[character.get()] = Standing{character, character->getLevelId(), character->getPosition(),
                                             sharedCellExcuses(*character), false};
    }

    // One living creature per cell: a character of the turn list (a hero, a
    // form, a summoned ally alike) stands where a living monster stands only
    // while an excuse for it lasts. It gets there only by sneaking
    // past the monster or walking through it as a spirit (as the action left
    // it, before the turn's end may run the excuse out); and where it stays,
    // the excuse that let it stay must go on: the moment the excuses it had end
    // (a new one, like the spirit walk of the phylactery's rescue, does not
    // count), it must have stepped off.
    std::optional<std::string> checkSharedCell(std::shared_ptr<PlayableCharacter> const& held, Level const& level) {
        PlayableCharacter const& character = *held;
        Position2D<short> const p = character.getPosition();
        auto const& monster = level.getMonsterGrid()[size_t(p.x)][size_t(p.y)];
        bool const shared = monster && monster->isAlive();
        unsigned const excuses = sharedCellExcuses(character);
        Standing& last = standings[&character];
        bool const known = last.who.lock().get() == &character;
        bool const stayed = known && last.levelId == character.getLevelId() && last.at == p;
        auto const acted = afterAct.find(&character);
        unsigned const arrivedWith =
            excuses | (acted != afterAct.end() && acted->second.who.lock().get() == &character &&
                               acted->second.levelId == character.getLevelId() && acted->second.at == p
                           ? acted->second.excuses
                           : 0u);
        if (known && last.shared && (last.excuses & ~excuses) != 0 && (!stayed || !shared)) ++figures.excusesEnded;
        std::string const where = fmt::format("{} at ({}, {}) of level {}", character.getName(), p.x, p.y,
                                              character.getLevelId());
        if (shared) {
            if (excuses == 0) return fmt::format("{} shares the cell with {}", where, monster->getName());
            if (stayed && last.shared && (last.excuses & excuses) == 0)
                return fmt::format("{} stays on {}'s cell after its excuses (bits {}) ended; now bits {}", where,
                                   monster->getName(), last.excuses, excuses);
            if (!stayed && (arrivedWith & (SNEAKING | SPIRIT_WALKING)) == 0)
                return fmt::format("{} came onto {}'s cell neither sneaking nor spirit walking (excuse bits {}; "
                                   "before at ({}, {}) of level {})",
                                   where, monster->getName(), excuses, last.at.x, last.at.y, last.levelId);
        }
        last = Standing{held, character.getLevelId(), p, excuses, shared};
        if (shared && character.getOwner() &&
            std::none_of(formsOnMonsters.begin(), formsOnMonsters.end(),
                         [&](auto const& form) { return form.lock().get() == &character; }))
            formsOnMonsters.push_back(last.who);
        return std::nullopt;
    }

    // The party counts against itself: two characters of the turn list (a
    // hero, a form, a summons) stand on one cell only when they were placed
    // there at once (the heroes and forms on a level made anew since the last
    // check land together on its entrance) or shared it at the last check,
    // until one steps off. A later arrival, by the stairs or any way back to
    // the entrance, never lands on one standing there. A form stands in for
    // its owner and shares what it shared.
    template <typename Characters>
    std::optional<std::string> checkPartyApart(SaveGame& game, Characters const& characters) {
        auto const standingFor = [](PlayableCharacter const& c) -> vorrak::Creatures::Creature const* {
            auto const owner = c.getOwner();
            return owner ? owner.get() : &c;
        };
        auto const ofParty = [](PlayableCharacter const& c) {
            return c.getType() == GameObject::PLAYER || c.getOwner() != nullptr;
        };
        auto const madeAnew = [&](Level const* level) {
            auto const was = levelsAtCheck.find(level->getLevelId());
            return was != levelsAtCheck.end() && was->second != level;
        };
        std::set<std::pair<vorrak::Creatures::Creature const*, vorrak::Creatures::Creature const*>> now;
        for (auto a = characters.begin(); a != characters.end(); ++a) {
            if (!(*a)->isAlive()) continue;
            for (auto b = std::next(a); b != characters.end(); ++b) {
                if (!(*b)->isAlive() || (*a)->getLevelId() != (*b)->getLevelId() ||
                    (*a)->getPosition() != (*b)->getPosition())
                    continue;
                auto const* const one = standingFor(**a);
                auto const* const other = standingFor(**b);
                auto const pair = std::make_pair(std::min(one, other), std::max(one, other));
                now.insert(pair);
                Level const* level = (*a)->getCurrentLevel();
                bool const placedAtOnce = level && madeAnew(level) && level->getEntrance() == (*a)->getPosition() &&
                                          ofParty(**a) && ofParty(**b);
                if (placedAtOnce || partyShared.count(pair)) continue;
                return fmt::format("{} and {} share ({}, {}) of level {}, not placed there at once", (*a)->getName(),
                                   (*b)->getName(), (*a)->getX(), (*a)->getY(), (*a)->getLevelId());
            }
        }
        partyShared = std::move(now);
        levelsAtCheck.clear();
        for (uint16_t id = 1; id <= game.getLevelCount(); ++id) levelsAtCheck[id] = game.getLevel(id);
        return std::nullopt;
    }

    // Forms last seen on a monster's cell that have left the turn list since
    // (run out or killed there); one that stepped off as a form counts no more.
    template <typename Characters>
    void countFormsEnded(Characters const& characters) {
        std::erase_if(formsOnMonsters, [&](std::weak_ptr<PlayableCharacter const> const& weak) {
            auto const form = weak.lock();
            bool const playing = form && form->isAlive() &&
                                 std::any_of(characters.begin(), characters.end(),
                                             [&](auto const& c) { return c.get() == form.get(); });
            if (!playing) {
                ++figures.formsEndedOnMonsters;
                return true;
            }
            return !standings[form.get()].shared;
        });
    }

    // A level the next save takes from the bytes kept at an earlier save must
    // still be what they say: anything that changed it without marking it
    // would reach the file as the level of an earlier turn.
    std::optional<std::string> checkKeptRecord(SaveGame& game, uint16_t id) {
        if (!game.keepsLevelRecord(id)) return std::nullopt;
        Level& level = *game.getLevel(id);
        using vorrak::serialization::FileOutputStream;
        FileOutputStream fresh(FileOutputStream::inMemory);
        level.serialize(fresh);
        std::string const now = fresh.takeBytes();
        std::string const& kept = level.keptRecord()->bytes;
        ++figures.keptLevelsChecked;
        if (now != kept)
            return fmt::format("level {} changed after the last save without being marked: {} and {} bytes, first "
                               "difference at {}",
                               id, kept.size(), now.size(), firstDifference(kept, now));
        return std::nullopt;
    }

    // The save the hand-over wrote, read back: the game it gives saves to the
    // same bytes (the date of saving aside). Making a game draws from the
    // game's generator, so how often saves are checked is part of the case.
    std::optional<std::string> checkSave(SaveGame const& game) {
        std::filesystem::path const folder = std::filesystem::current_path() / game.getSaveFolder();
        if (auto* writer = vorrak::serialization::RecordWriter::getActive()) writer->waitForPath(folder / "vorrak.sav");
        if (!std::filesystem::exists(folder / "vorrak.sav")) return std::string("the hand-over saved no game");
        auto loaded = SaveGame::fromFile(folder);
        if (!loaded) return std::string("the save does not load back");
        std::string const file = withoutDate(readFile(folder / "vorrak.sav"));
        vorrak::serialization::FileOutputStream again("unused");
        again.discard();
        loaded->writeTo(again);
        std::string const second = withoutDate(std::string(again.bytes()));
        loaded.reset();
        ++figures.savesChecked;
        if (file != second)
            return fmt::format("the loaded save writes other bytes: {} and {} bytes, first difference at {}",
                               file.size(), second.size(), firstDifference(file, second));
        return std::nullopt;
    }

    SoakCase const soak;
    SoakFigures& figures;
    Xoshiro256StarStar random;
    LogWatch log;
    int action = 0;
    int actionsThisTurn = 0;
    long handOverCount = 0;
    bool started = false;
    bool handedOver = false;
    std::string lastAction;
    uint64_t partySeed = 0;
    std::set<uint16_t> levelsSeen;
    std::map<PlayableCharacter const*, Standing> standings;
    std::map<PlayableCharacter const*, Standing> afterAct;
    // The pairs of the party that shared a cell at the last check.
    std::set<std::pair<vorrak::Creatures::Creature const*, vorrak::Creatures::Creature const*>> partyShared;
    // The levels of the game at the last check, by id: one that differs now was made anew.
    std::map<uint16_t, Level const*> levelsAtCheck;
    // A fault the invariant found in the middle of an action.
    std::optional<std::string> midActionFault;
    std::vector<std::weak_ptr<PlayableCharacter const>> formsOnMonsters;
    std::vector<GridMonster> monstersInGrids;
    HeroLedger ledger;
    // The features each hero has used, by level and cell: each is used once.
    std::set<uint64_t> featuresUsed;
    // How often each spell or ability was drilled in this case: one the rule
    // refused a few times (no valid target, a missing reagent) gives way to
    // the rest.
    std::map<uint16_t, int> attempts;
};

}  // namespace

SoakFigures& SoakFigures::operator+=(SoakFigures const& o) {
    actions += o.actions;
    handOvers += o.handOvers;
    levelsVisited += o.levelsVisited;
    spellsCast += o.spellsCast;
    itemsUsed += o.itemsUsed;
    itemsPickedUp += o.itemsPickedUp;
    itemsDropped += o.itemsDropped;
    stairsTaken += o.stairsTaken;
    savesChecked += o.savesChecked;
    keptLevelsChecked += o.keptLevelsChecked;
    parties += o.parties;
    heroDeaths += o.heroDeaths;
    screensAnswered += o.screensAnswered;
    itemsTakenOff += o.itemsTakenOff;
    wearApplied += o.wearApplied;
    conjuredGiven += o.conjuredGiven;
    stealthSwitched += o.stealthSwitched;
    trapsLaid += o.trapsLaid;
    sanctuaries += o.sanctuaries;
    vanishes += o.vanishes;
    framesDrawn += o.framesDrawn;
    phylacteries += o.phylacteries;
    spiritWalks += o.spiritWalks;
    formsTaken += o.formsTaken;
    formsEndedOnMonsters += o.formsEndedOnMonsters;
    etherealRaises += o.etherealRaises;
    excusesEnded += o.excusesEnded;
    reach += o.reach;
    return *this;
}

std::string SoakFigures::describe() const {
    return fmt::format(
        "{} actions, {} turns handed over, {} levels visited, {} stairs taken, {} spells cast, {} items used, {} "
        "picked up, {} dropped, {} saves checked, {} kept levels checked, {} parties, {} end screens, {} screens "
        "answered, {} frames drawn; hazards: {} taken off, {} worn, {} conjured, {} stealth switched, {} traps laid, "
        "{} sanctuaries, {} vanishes, {} phylactery rescues, {} spirit walks onto a monster, {} bat forms taken, {} "
        "forms ended on a monster's cell, {} lurkers raised by an ethereal step; {} excuses for sharing a cell ended "
        "there",
        actions, handOvers, levelsVisited, stairsTaken, spellsCast, itemsUsed, itemsPickedUp, itemsDropped,
        savesChecked, keptLevelsChecked, parties, heroDeaths, screensAnswered, framesDrawn, itemsTakenOff,
        wearApplied, conjuredGiven, stealthSwitched, trapsLaid, sanctuaries, vanishes, phylacteries, spiritWalks,
        formsTaken, formsEndedOnMonsters, etherealRaises, excusesEnded);
}

std::optional<std::string> playSoak(SoakCase const& soak, SoakFigures& figures) {
    std::optional<std::string> fault;
    FramePacing frames(soak.framesPerAction);
    // The seed of each party goes through the environment, which SDL reads on
    // the drawing thread: the variable exists before that thread draws and
    // goes after it stops, so that setting it only replaces its value (adding
    // or removing one moves the environment under a reader).
    setenv("VORRAK_TEST_SEED", "0", 1);
    std::thread player([&] {
        {
            Soak play(soak, figures);
            fault = play.play(frames);
            std::lock_guard frame(vorrak::frameLock());
            if (SaveGame const* game = SaveGame::getCurrent()) {
                vorrak::serialization::FileOutputStream bytes("unused");
                bytes.discard();
                game->writeTo(bytes);
                figures.finalGame = withoutDate(std::string(bytes.bytes()));
            }
            endRunningGame();
        }
        // SDL keeps its error text per thread; a thread it did not start hands it back.
        SDL_TLSCleanup();
        frames.finish();
    });
    // This thread draws, as the game's main thread does, while the game thread plays.
    frames.serve([] { gameEngine->renderFrame(); });
    player.join();
    unsetenv("VORRAK_TEST_SEED");
    figures.framesDrawn += frames.framesDrawn();
    return fault;
}

}  // namespace vorrak::testing
