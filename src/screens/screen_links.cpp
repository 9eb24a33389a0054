#include "screens/screen_links.h"

#include <vector>

#include <fmt/format.h>

#include "creatures/creature.h"
#include "creatures/player.h"
#include "game/save_game.h"
#include "screens/playing_state.h"
#include "screens/running_game_answers.h"
#include "screens/session_probe.h"
#include "screens/starting_kit.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "graphics/renderer.h"
#include "gui/label.h"
#include "platform/message_box.h"
#include "screens/high_score_screen.h"
#include "screens/load_game_screen.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "creatures/monster_profile.h"
#include "engine/game_engine.h"
#include "game/highscore.h"
#include "game/save_game.h"
#include "screens/playing_state.h"
#include "screens/trait_selection_screen.h"

namespace vorrak::screens {

namespace {

// The starting kit's view of a new hero.
class PlayerKit final : public StartingKitHero {
public:
    explicit PlayerKit(Creatures::Player& player) : player(player) {}
    uint8_t getTraitLevel(TraitID::Enum trait) const override { return player.getTraitLevel(trait); }
    void pickUpItem(std::shared_ptr<Item> const& item) override { player.pickUpItem(item, false); }
    void addGold(int amount) override { player.addGold(amount, false); }
    bool knowsSpell(vorrak::ability::SpellID::Enum spell) const override { return player.knowsSpell(spell); }
    Inventory& getInventory() override { return player.getInventory(); }
    QuickBarData& getQuickBar() override { return *player.getQuickBar(); }

private:
    Creatures::Player& player;
};

}  // namespace

void retryPendingUploads() { vorrak::highscore::retryFailedSubmissions(); }

std::optional<uint16_t> randomMenuMonster(Xoshiro256StarStar& random) {
    // The pick of the game's own random lists over levels 1 to 5 (0 to 5, as the
    // game's pick reaches one level below), drawn from the maze's own generator so
    // that the menu never moves the game's sequence.
    std::vector<uint16_t> candidates;
    for (uint16_t id : Creatures::RandomMonsterLists[0]) {
        if (Creatures::MonsterProfile::get(Creatures::MonsterID::Enum(id)).getLevel() <= 5) candidates.push_back(id);
    }
    if (candidates.empty()) return std::nullopt;
    return candidates[random.uniformInt<size_t>(0, candidates.size() - 1)];
}

Texture* monsterSprite(uint16_t monster) {
    if (monster >= Creatures::MonsterID::COUNT) return nullptr;
    return Creatures::MonsterProfile::get(Creatures::MonsterID::Enum(monster)).getSprite();
}

bool continueSavedGame(std::filesystem::path const& folder) { return loadSavedGame(folder) || showLoadFailure(); }

bool loadSavedGame(std::filesystem::path const& folder) {
    auto game = SaveGame::fromFile(folder);
    if (!game) return false;
    SaveGame::setCurrent(std::move(game));
    // A loaded game answers the HUD, hooks, merchants and tiles as a new one does.
    installRunningGameAnswers();
    if (gameEngine) gameEngine->setState(std::make_shared<PlayingState>(*SaveGame::getCurrent()));
    return true;
}

bool showLoadFailure() {
    // Owned by the window's thread, which outlives every screen; SDL only names it
    // as the box's parent, so the box stays over the game and with it.
    SDL_Window* const window = gameEngine && gameEngine->getRenderer() ? gameEngine->getRenderer()->getWindow() : nullptr;
    bool shown = false;
    {
        FrameLock::Unlocked unlocked(frameLock());
        SDL_ClearError();  // what SDL says next is about the box
        shown = platform::showSimpleMessageBox(SDL_MESSAGEBOX_WARNING, loadFailureTitle, loadFailureText, window);
    }
    if (!shown) writeLogf(LogLevel::WARNING, "Unable to show the message box: {}", SDL_GetError());
    return shown;
}

std::shared_ptr<Label> makeLoadFailureLine(int maxWidth) {
    constexpr FontSize lineFont = 5;
    constexpr graphics::Colour letters{255, 90, 90};
    constexpr graphics::Colour ground{30, 0, 0};
    auto line = std::make_shared<Label>(fmt::format("{}\n{}", loadFailureTitle, loadFailureText), lineFont);
    line->setColour(letters);
    line->setBackground(ground);
    if (line->getWidth() > maxWidth) line->setWrapWidth(maxWidth);
    return line;
}

void saveCurrentGame() {
    if (SaveGame* game = SaveGame::getCurrent()) game->toFile();
}

bool allPlayersDead() {
    // The party's own rule, which the turn's end follows too: a form stands
    // for its hero, who comes back when it dies, so a party whose heroes fell
    // beside a form that fell with them still plays on.
    SaveGame const* game = SaveGame::getCurrent();
    return !game || game->allPlayersDead();
}

std::shared_ptr<Creatures::Creature> currentPlayer() {
    // SaveGame::getCurrentPlayer joins here.
    auto* game = Creatures::RunningGameSeam::getCurrent();
    if (!game) return nullptr;
    for (auto const& character : game->getPlayableCharacters()) {
        if (character && character->isAlive()) return character;
    }
    return nullptr;
}

std::optional<UUID> currentGameIdentifier() {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return std::nullopt;
    return game->getUUID();
}

void openCharacterCreation(int players) {
    gameEngine->pushState(std::make_shared<TraitSelectionScreen>(players, HeroesMade{}));
}

bool startNewGame(HeroesMade const& heroes, unsigned long long players, uint8_t startDepth) {
    std::string names;
    for (NewHero const& hero : heroes) names += (names.empty() ? "" : ", ") + logExcerpt(hero.name);
    writeLogf(LogLevel::INFO, "New game for {} players at depth {}: {}", players, startDepth, names);
    if (heroes.empty() || !gameEngine) return false;

    std::vector<std::shared_ptr<Creatures::Player>> made;
    std::vector<SaveGame::CharacterPtr> turnOrder;
    for (NewHero const& hero : heroes) {
        auto player = std::make_shared<Creatures::Player>(hero.playerNumber);
        player->getQuestLog().setName(hero.name);
        player->setFemale(hero.female);
        player->setPortrait(hero.portrait);
        for (TraitID::Enum trait : hero.traits) player->addTrait(trait);
        // The spells its traits open, before the kit puts the first of them on the quick bar.
        player->learnAvailableSpells();
        made.push_back(player);
        turnOrder.push_back(player);
    }
    installRunningGameAnswers();
    SaveGame::startNewGame(turnOrder, startDepth, testGameSeed());
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return false;
    // The kit draws from the game's own seeded generator, so it comes after the game is made.
    for (auto const& player : made) {
        PlayerKit kit(*player);
        giveStartingEquipment(kit);
        giveStartingQuickBar(kit);
        // Every hero sets out whole, by the values its kit has already raised.
        player->setHitPoints(player->getAttribute(AttributeID::MAX_HEALTH));
        player->setMana(player->getAttribute(AttributeID::MAX_MANA));
        player->setEnergy(player->getAttribute(AttributeID::MAX_ENERGY));
        player->setArmour(player->getAttribute(AttributeID::ARMOUR));
        player->getQuestLog().setPlayerCount(static_cast<uint8_t>(players));
    }
    gameEngine->setState(std::make_shared<PlayingState>(*game));
    game->showStartSheets();
    return true;
}

void openLoadGame() {
    if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::LoadGameScreen>());
}

void openHighscores() {
    if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::HighScoreScreen>());
}

}  // namespace vorrak::screens
