#include "game/hint_id.h"
#include "game/save_game.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/character_world.h"
#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/game_object.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/running_game_hooks.h"
#include "game/serialization.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "items/appearances.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_game_seam.h"
#include "world/tile_character_world.h"

using vorrak::Creatures::Creature;
using vorrak::Creatures::PlayableCharacter;
using vorrak::savegame::RunningGameHooks;
using SpellID = vorrak::ability::SpellID;

namespace {
std::atomic<SaveGame*> currentGame{nullptr};

bool standsForPlayer(PlayableCharacter const& character) {
    auto const owner = character.getOwner();
    if (owner) return owner->getType() == GameObject::PLAYER;
    return character.isAlive() && character.getType() == GameObject::PLAYER;
}
}  // namespace

// What the running game answers to the creatures, the tiles and the drawing
// while it is current.
class SaveGame::Seams final : public vorrak::Creatures::RunningGameSeam,
                              public vorrak::level::TileCharacterWorld,
                              public vorrak::graphics::RunningGameView,
                              public vorrak::world::LevelGameSeam {
public:
    explicit Seams(SaveGame& game) : game(game) {}

    // LevelGameSeam: extinct kinds stay away, the rift's monsters return.
    bool isExtinct(vorrak::Creatures::MonsterID::Enum id) const override { return game.isExtinct(uint16_t(id)); }
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>>& getTemporalRiftMonsters() override {
        return game.getTemporalRiftMonsters();
    }
    std::shared_ptr<Creature> getCurrentPlayer() const override { return game.getCurrentPlayer(); }

    // RunningGameSeam
    std::vector<std::shared_ptr<Creature>> getPlayableCharacters() const override {
        auto const list = game.getPlayableCharacters();
        return {list.begin(), list.end()};
    }
    std::optional<SpellID::Enum> getActiveSpellsong() const override { return game.getActiveSpellsong(); }
    void setActiveSpellsong(std::optional<SpellID::Enum> song) override { game.setActiveSpellsong(song); }
    void triggerHint(uint8_t hint) override { game.triggerHint(hint); }
    void triggerHintAbout(uint8_t hint, Creature const& hero) override { game.triggerHintAbout(hint, hero); }
    void showDeathScreen(Creature& player) override { RunningGameHooks::current().showDeathScreen(player); }

    // CharacterWorld: the tiles answer entering, leaving, traps and effects; the
    // game adds the light map, level changes and the input queue.
    void invalidateLightMap() override { game.invalidateLightMap(); }
    bool changeLevelThroughExit(PlayableCharacter& character) override {
        Level* level = character.getCurrentLevel();
        return level && game.changeLevel(character, level->getExit(), true);
    }
    void clearInputQueue() override {
        if (gameEngine) gameEngine->clearInputQueue();
    }
    bool fasterAnimations() const override { return gameEngine && gameEngine->preferences.fasterAnimations; }

    // RunningGameView
    ParticleEngine& getParticleEngine() override { return game.getParticleEngine(); }
    LightMap& getLightMap() override { return game.getLightMap(); }

private:
    SaveGame& game;
};

std::unique_ptr<SaveGame> SaveGame::current;

SaveGame::SaveGame(vorrak::UUID const& uuid, uint64_t const& seed) : uuid(uuid), seed(seed) {
    nextSpecialDungeonDepth = globalRandom.uniformInt<uint8_t>(10, 15);
    particleEngine = std::make_unique<ParticleEngine>();
    lightMap = std::make_unique<LightMap>(particleEngine.get());
    // The special dungeons: every kind between the maze-hold and the demi-plane.
    for (uint8_t kind = vorrak::dungeon::ARCHPIELGO; kind <= vorrak::dungeon::GRAND_LIBRARY; ++kind) {
        specialDungeonKinds.push_back(kind);
    }
    globalRandom.shuffle(specialDungeonKinds);
    seams = std::make_unique<Seams>(*this);
}

SaveGame::SaveGame() : SaveGame(vorrak::UUID{}, 0) {}

SaveGame::~SaveGame() {
    // Bolts and lights on the particle thread call into the light map and
    // into the engine itself (a bolt's impact adds its burst): the thread
    // stops while both can still be reached, then the rest goes in reverse
    // order. Emptying the pointer first would let an update in flight find
    // no engine.
    if (particleEngine) particleEngine->stop();
    particleEngine.reset();
    lightMap.reset();
}

SaveGame* SaveGame::getCurrent() { return currentGame.load(std::memory_order_acquire); }

void SaveGame::setCurrent(std::unique_ptr<SaveGame> game) {
    // Screens' workers (the character sheet's refresh) and the drawing read the
    // running game under the frame lock: it is replaced and destroyed under it
    // too, so none of them ever sees it half-way or after it is gone.
    std::lock_guard frame(vorrak::frameLock());
    // Screens taken off the stack in this pass of the game thread are only
    // retired (a closed map still revealing its path, a closed sheet still
    // refreshing): they leave for good now, their workers stopped and joined,
    // while the game they read is still whole. The engine's state lock is taken
    // inside the frame lock for that, and each join lets the frame lock go.
    if (gameEngine) gameEngine->releaseRetired();
    std::unique_ptr<SaveGame> previous = std::move(current);
    current = std::move(game);
    SaveGame* now = current.get();
    currentGame.store(now, std::memory_order_release);
    vorrak::Creatures::RunningGameSeam::setGame(now ? now->seams.get() : nullptr);
    vorrak::Creatures::CharacterWorld::installGameWorld(now ? now->seams.get() : nullptr);
    vorrak::graphics::RunningGameView::setCurrent(now ? now->seams.get() : nullptr);
    vorrak::world::LevelGameSeam::setGame(now ? now->seams.get() : nullptr);
    // The previous game's particle thread is joined here; it never takes the
    // frame lock, so the join may run under it.
    previous.reset();
    if (!now) return;
    globalRandom.seed(now->seed);
    assignMushroomAppearances();
    assignPotionAppearances();
}

void SaveGame::startNewGame(std::vector<CharacterPtr> const& players, uint8_t startDepth,
                            std::optional<uint64_t> givenSeed) {
    using namespace std::chrono;
    // The clock is read to the microsecond.
    auto const micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    uint64_t const seed = givenSeed.value_or(uint64_t(micros) * 1000u);
    std::array<uint8_t, 16> bytes{};
    for (auto& byte : bytes) byte = globalRandom.uniformInt<uint8_t>(0, 255);
    setCurrent(std::make_unique<SaveGame>(vorrak::UUID(bytes), seed));
    SaveGame& game = *current;

    {
        std::lock_guard lock(game.playableCharactersMutex);
        for (auto const& player : players) game.playableCharacters.push_back(player);
    }
    if (!players.empty()) game.setCurrentPlayer(players.front());

    uint16_t const id = game.createLevel(vorrak::dungeon::MAZEHOLD, startDepth);
    Level& level = *game.getLevel(id);
    // A new first level holds no monster on its entrance; the party, placed
    // there at once, shares it.
    std::vector<vorrak::Creatures::Creature*> party;
    for (auto const& player : players) party.push_back(player.get());
    level.placeParty(party, level.getEntrance());
    auto& hooks = RunningGameHooks::current();
    for (auto const& player : players) {
        hooks.addVisitedLevel(*player, id);
        if (player->getTraitLevel(TraitID::VETERAN) != 0) {
            for (int i = 0; i < 3; ++i) hooks.gainLevel(*player);
            game.startSheets.push_back(player);
        }
    }
    game.triggerHint(vorrak::HintID::INTRODUCTION);
}

void SaveGame::showStartSheets() {
    for (auto const& hero : std::exchange(startSheets, {})) RunningGameHooks::current().pushCharacterSheet(*hero);
}

Level* SaveGame::getLevel(uint16_t id) const {
    if (id == 0 || id > levels.size()) return nullptr;
    return levels[id - 1].get();
}

uint16_t SaveGame::addLevel(std::unique_ptr<Level> level) {
    levels.push_back(std::move(level));
    return static_cast<uint16_t>(levels.size());
}

// --- The turn list ---

SaveGame::CharacterPtr SaveGame::getCurrentPlayer() const {
    std::lock_guard lock(playableCharactersMutex);
    return playableCharacters.empty() ? nullptr : playableCharacters.front();
}

SaveGame::TurnList SaveGame::getPlayableCharacters() const {
    std::lock_guard lock(playableCharactersMutex);
    return playableCharacters;
}

void SaveGame::setCurrentPlayer(CharacterPtr const& character) {
    if (!character) return;
    if (character->getTraitLevel(TraitID::NEAR_SIGHTED) != 0 && gameEngine) {
        if (Renderer* renderer = gameEngine->getRenderer()) {
            int const near = renderer->getHeight() / 8;
            if (renderer->getTileSize() < near) renderer->setTileSize(near);
        }
    }
    {
        std::lock_guard frame(vorrak::frameLock());
        {
            std::lock_guard lock(playableCharactersMutex);
            if (playableCharacters.empty() || playableCharacters.front() != character) {
                playableCharacters.remove(character);
                playableCharacters.push_front(character);
            }
        }
        vorrak::presentation().setCamera(character->getDrawPosition());
        invalidateLightMap();
        showHeroHints(character);
    }
}

void SaveGame::nextPlayableCharacter() {
    CharacterPtr front;
    {
        std::lock_guard lock(playableCharactersMutex);
        if (playableCharacters.empty()) return;
        playableCharacters.splice(playableCharacters.end(), playableCharacters, playableCharacters.begin());
        front = playableCharacters.front();
    }
    setCurrentPlayer(front);
}

void SaveGame::addSummonedCreature(Creature& summoner, CharacterPtr const& creature) {
    if (!creature) return;
    // A form stands where its owner stood. On a monster's cell the owner
    // sneaked onto, the owner's excuse ends with its shape: the form steps to
    // free floor, or, with none within reach, keeps the owner's excuses, a
    // turn at a time.
    if (auto const owner = creature->getOwner(); owner && !creature->stepOffMonsterCell())
        for (SpellEffect const& effect : std::as_const(*owner).getSpellEffects())
            if (Creature::excusesSharedCell(effect.getSpellID()))
                creature->addSpellEffect(effect.getSpellID(), 0, false, {});
    // Decided before the list is locked: the trait is asked of the summoner.
    size_t const limit = summoner.getTraitLevel(TraitID::MASTER_CONJURER) != 0 ? 2 : 1;
    std::lock_guard lock(playableCharactersMutex);
    if (auto const owner = creature->getOwner()) {
        playableCharacters.remove_if([&](CharacterPtr const& entry) { return entry.get() == owner.get(); });
    } else {
        size_t kept = 0;
        playableCharacters.remove_if([&](CharacterPtr const& entry) {
            if (!entry->isAlive() || entry->getType() != GameObject::SUMMONED_CREATURE || entry->getOwner()) return false;
            return ++kept >= limit;
        });
    }
    playableCharacters.push_back(creature);
}

SaveGame::CharacterPtr SaveGame::getFormOf(Creature const& owner) const {
    std::lock_guard lock(playableCharactersMutex);
    for (auto const& entry : playableCharacters)
        if (entry->isAlive() && entry->getOwner().get() == &owner) return entry;
    return nullptr;
}

bool SaveGame::allPlayersDead() const {
    std::lock_guard lock(playableCharactersMutex);
    return std::none_of(playableCharacters.begin(), playableCharacters.end(),
                        [](CharacterPtr const& entry) { return standsForPlayer(*entry); });
}

void SaveGame::addToQuestLogs(uint8_t counter, uint32_t amount) {
    auto& hooks = RunningGameHooks::current();
    for (auto const& entry : getPlayableCharacters()) {
        if (!entry->isAlive()) continue;
        if (auto const owner = std::dynamic_pointer_cast<PlayableCharacter>(entry->getOwner())) {
            if (owner->getType() == GameObject::PLAYER)
                if (auto* log = hooks.getQuestLog(*owner)) log->addToCounter(counter, amount);
        }
        if (entry->getType() == GameObject::PLAYER)
            if (auto* log = hooks.getQuestLog(*entry)) log->addToCounter(counter, amount);
    }
}

// --- Merchants, rift and extinction ---

uint16_t SaveGame::addMerchant(int type, uint8_t depth) {
    merchants.emplace_back(int(depth), type);
    return static_cast<uint16_t>(merchants.size());
}

vorrak::Merchant& SaveGame::getMerchant(uint16_t id) { return merchants.at(size_t(id) - 1); }

void SaveGame::sendToTemporalRift(std::shared_ptr<vorrak::Creatures::Monster> const& monster) {
    if (!monster) return;
    temporalRiftMonsters.push_back(monster);
    if (Level* level = monster->getCurrentLevel()) level->removeMonster(*monster);
}

void SaveGame::makeExtinct(uint16_t monsterId) {
    std::lock_guard frame(vorrak::frameLock());
    for (auto const& level : levels) {
        for (auto& column : level->getMonsterGrid()) {
            for (auto& cell : column) {
                if (cell && cell->getMonsterID() == monsterId) cell.reset();
            }
        }
    }
    extinctMonsters.push_back(monsterId);
}

bool SaveGame::isExtinct(uint16_t monsterId) const {
    return std::find(extinctMonsters.begin(), extinctMonsters.end(), monsterId) != extinctMonsters.end();
}

// --- Hints, spellsong, graphics ---

void SaveGame::triggerHint(uint8_t hint) {
    if (gameEngine && !gameEngine->preferences.enableGameHints) return;
    std::lock_guard frame(vorrak::frameLock());
    triggeredHints.insert(hint);
}

void SaveGame::triggerHintAbout(uint8_t hint, Creature const& hero) {
    if (gameEngine && !gameEngine->preferences.enableGameHints) return;
    std::lock_guard frame(vorrak::frameLock());
    // Even about the hero who plays it waits: the action that raised it may end
    // her turn before the box opens, and the next frame belongs to the next hero.
    for (auto const& entry : getPlayableCharacters()) {
        if (entry.get() != &hero) continue;
        bool const waiting = std::any_of(heroHints.begin(), heroHints.end(), [&](HeroHint const& pending) {
            return pending.hint == hint && pending.hero.lock() == entry;
        });
        if (!triggeredHints.count(hint) && !waiting) heroHints.push_back({hint, entry});
        return;
    }
    // Not in the turn list (a monster's victim form, say): nobody's turn to wait for.
    triggeredHints.insert(hint);
}

std::vector<uint8_t> SaveGame::getHintsToShow() const {
    std::lock_guard frame(vorrak::frameLock());
    std::vector<uint8_t> hints(triggeredHints.begin(), triggeredHints.end());
    CharacterPtr const current = getCurrentPlayer();
    for (HeroHint const& pending : heroHints) {
        if (pending.hero.lock() == current && !triggeredHints.count(pending.hint)) hints.push_back(pending.hint);
    }
    return hints;
}

void SaveGame::showHeroHints(CharacterPtr const& current) {
    std::erase_if(heroHints, [&](HeroHint const& pending) {
        auto const hero = pending.hero.lock();
        if (hero && hero != current) return false;
        if (hero) triggeredHints.insert(pending.hint);
        return true;
    });
}

void SaveGame::setActiveSpellsong(std::optional<SpellID::Enum> song) {
    if (song) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(*song);
        if (!profile || !(profile->getSchool() == vorrak::ability::SpellSchool::SPELLSONGS)) {
            activeSpellsong.reset();
            writeLogf(LogLevel::WARNING, "Tried to set active spellsong to a non-spellsong SpellID: {}",
                      profile ? logExcerpt(profile->getName()) : std::to_string(int(*song)));
            return;
        }
    }
    if (activeSpellsong == SpellID::SERENADE_OF_HOPE) invalidateLightMap();
    activeSpellsong = song;
}

void SaveGame::invalidateLightMap() {
    if (lightMap) lightMap->invalidate();
}

std::string SaveGame::getSaveFolder() const { return "saves/" + uuid.toString(); }

// --- The message log ---

void SaveGame::addLogText(vorrak::graphics::Colour const& colour, std::string const& text) {
    auto line = std::make_shared<LogMessage>(text, colour);
    std::lock_guard lock(logMessagesMutex);
    logMessages.push_back(std::move(line));
}

std::vector<std::shared_ptr<LogMessage>> SaveGame::getLogMessages() const {
    std::lock_guard lock(logMessagesMutex);
    return logMessages;
}

// --- Reading a saved game ---

void SaveGame::checkLoadedLevels(FileInputStream& stream, uint16_t merchantCount) const {
    // The count may be the largest a file holds (65,535): the loop counter is
    // wider, so it cannot wrap back to level 0.
    auto const count = getLevelCount();
    auto sizeOfLevel = [this](uint16_t id) { return int(levels[id - 1]->getSize()); };
    for (size_t id = 1; id <= count; ++id) {
        Level const& level = *levels[id - 1];
        if (level.getLevelId() != id) {
            stream.corrupt("level " + std::to_string(level.getLevelId()) + " stored as level " + std::to_string(id));
        }
        level.checkReferences(stream, count, merchantCount, sizeOfLevel);
    }
    // Stock items lie on no level; one that names a level must lie inside it.
    for (auto const& merchant : merchants)
        for (auto const& item : merchant.getStock()) checkPlacement(stream, *item);
}

void SaveGame::checkPlacement(FileInputStream& stream, GameObject const& object) const {
    object.checkPlacement(stream, getLevelCount(), [this](uint16_t id) { return int(levels[id - 1]->getSize()); });
}

// --- The hooks ---

namespace vorrak::savegame {
namespace {
// No screens and no classes answer: a headless game of bare characters.
class QuietHooks final : public RunningGameHooks {
public:
    bool hasVisitedLevel(PlayableCharacter&, uint16_t) override { return false; }
    void addVisitedLevel(PlayableCharacter&, uint16_t) override {}
    void gainLevel(PlayableCharacter&) override {}
    void resetLevelLimits(PlayableCharacter&) override {}
    vorrak::QuestLog* getQuestLog(PlayableCharacter&) override { return nullptr; }
    uint8_t getSummonType(PlayableCharacter const&) override { return 255; }
    void spawnSummonParticle(PlayableCharacter&) override {}
    void pushCharacterSheet(PlayableCharacter&) override {}
    void pushMerchantScreen(PlayableCharacter&, uint16_t) override {}
    void pushLevelModifiers(Level&) override {}
    void showDeathScreen(Creature&) override {}
    void processMonsterTurns(Level&) override {}
};
QuietHooks quietHooks;
RunningGameHooks* installedHooks = nullptr;
}  // namespace

RunningGameHooks& RunningGameHooks::current() { return installedHooks ? *installedHooks : quietHooks; }
void RunningGameHooks::install(RunningGameHooks* hooks) { installedHooks = hooks; }
void RunningGameHooks::save(SaveGame& game) { game.toFile(); }
}  // namespace vorrak::savegame
