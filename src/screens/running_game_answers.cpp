/*
 * Answers what the HUD, the save game, the tiles, shrines, merchants and spells ask through
 * abstract interfaces, so that those parts need not know the screens or the hero's class. A call
 * typically looks up the current SaveGame, casts the character to Player and then forwards to one
 * of them, or pushes a new screen on the game engine. Where the game, the hero or the engine is
 * missing, the answer is a neutral value or nothing happens. The objects keep no game state
 * between calls, so a newly loaded game needs no new setup. None of them is reached until
 * installRunningGameAnswers has registered them.
 */
#include "screens/running_game_answers.h"

#include <memory>

#include "ability/combat_stance.h"
#include "ability/skill_screens.h"
#include "ability/special_skills.h"
#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "gui/hud_game.h"
#include "gui/perk_widgets.h"
#include "items/item.h"
#include "items/item_hero.h"
#include "items/item_ids.h"
#include "screens/ability_screen.h"
#include "screens/auto_map_state.h"
#include "screens/encounter_rules.h"
#include "screens/character_info_screen.h"
#include "screens/diplomacy_screen.h"
#include "screens/enchant_weapon_screen.h"
#include "screens/death_gaze_screen.h"
#include "screens/end_of_run_screen.h"
#include "screens/friendly_wizard_screen.h"
#include "screens/genie_wish_screen.h"
#include "screens/ingame_menu.h"
#include "screens/item_selection_screen.h"
#include "screens/level_modifiers_screen.h"
#include "screens/lore_screen.h"
#include "screens/merchant_screen.h"
#include "screens/mix_potions_screen.h"
#include "screens/perk_selection_screen.h"
#include "screens/quest_log_screen.h"
#include "screens/scribe_scroll_screen.h"
#include "screens/shape_magic_screen.h"
#include "screens/spell_book_screen.h"
#include "screens/trainer_screen.h"
#include "screens/visions_screen.h"
#include "world/level.h"
#include "world/room_layout.h"
#include "world/shrines.h"
#include "world/tile_world.h"
#include "world/tile.h"

namespace vorrak::screens {

namespace {

using Creatures::PlayableCharacter;
using Creatures::Player;
using SpellID = vorrak::ability::SpellID;

// A player's hero (kind PLAYER); null for summons and forms.
Player* asPlayer(PlayableCharacter& character) { return dynamic_cast<Player*>(&character); }
// The const overload serves the read-only queries, such as playerNumber and getFoodAndWater, which
// are given a const character and must not change the hero.
Player const* asPlayer(PlayableCharacter const& character) { return dynamic_cast<Player const*>(&character); }

// The run record shown for a character: its own as a hero, else its owner's,
// else that of the first hero in the turn order.
QuestLog const* runRecordFor(PlayableCharacter& character) {
    // The pointer returned leads into the hero found and is not owned by the caller, so it must
    // not be kept beyond that hero's life. QuestLogScreen copies the figures into labels while it
    // is built and so meets this rule.
    if (Player const* player = asPlayer(character)) return &player->getQuestLog();
    if (auto const* owner = dynamic_cast<Player const*>(character.getOwner().get())) return &owner->getQuestLog();
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return nullptr;
    for (auto const& member : game->getPlayableCharacters()) {
        if (auto const* player = dynamic_cast<Player const*>(member.get())) return &player->getQuestLog();
    }
    // Reached when the turn order holds no hero at all. The caller, openScreen, then opens no
    // quest log.
    return nullptr;
}

// The end of a run's view of a hero who fell or won, keeping the hero alive while shown.
class FallenPlayer final : public GameStates::FinishedRunPlayer {
public:
    // The player must not be null, because the methods below use it unchecked; both places that
    // build this view test the pointer first. The name is handed out by reference and stays good
    // as long as the view holds its share of the hero.
    explicit FallenPlayer(std::shared_ptr<Player> player) : player(std::move(player)) {}
    std::string const& getName() const override { return player->getName(); }
    QuestLog& getQuestLog() override { return player->getQuestLog(); }
    std::vector<TraitID::Enum> getTraits() const override {
        std::vector<TraitID::Enum> traits;
        // Each nonzero own level puts the trait on the list once, in the order of the ids. The
        // one-byte index needs COUNT to be 255 at most: with 256 it would wrap from 255 to 0 and
        // the loop would not end.
        for (uint8_t id = 0; id < TraitID::COUNT; ++id) {
            if (player->getOwnTraitLevel(TraitID::Enum(id)) != 0) traits.push_back(TraitID::Enum(id));
        }
        return traits;
    }

private:
    std::shared_ptr<Player> player;
};

// A spell's effect on the character itself: the target rules apply to the
// spells a shrine or sanctum applies as cast at a target (RESTORATION,
// REMOVE_CURSES); the others act by their effect alone.
void castOnSelf(SpellID::Enum spell, PlayableCharacter& character, int power) {
    // The kind of profile decides the call: a caster spell needs only the character, a creature
    // spell needs a target as well. A profile of another kind matches neither cast, and the spell
    // then does nothing, without a message.
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(spell);
    if (auto const* caster = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(profile)) {
        caster->cast(character, power);
    } else if (auto const* creature = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(profile)) {
        if (spell == SpellID::RESTORATION || spell == SpellID::REMOVE_CURSES) {
            // applyToTarget takes its target as a shared pointer, so the character must already be
            // owned by one. If it is not, lock() gives null and the spell is skipped.
            auto self = std::dynamic_pointer_cast<Creatures::Creature>(character.weak_from_this().lock());
            if (self) creature->applyToTarget(character, power, self);
        } else {
            // The character is passed twice, as the caster and as the creature acted on. This path
            // goes straight to the effect and leaves out applyToTarget.
            creature->applyEffect(character, power, character);
        }
    }
}

// What a prayer asks of the spells and of the praying hero.
class GameShrineMagic final : public level::ShrineMagic {
public:
    void castSpell(SpellID::Enum spell, PlayableCharacter& character, int power) override {
        castOnSelf(spell, character, power);
    }
    void drawStar(Creatures::Creature& creature, graphics::Colour const& colour) override {
        vorrak::ability::drawStarEffect(creature.getPosition(), colour);
    }
    void drawStarAt(Position2D<short> const& position, graphics::Colour const& colour) override {
        vorrak::ability::drawStarEffect(position, colour);
    }
    void spawnExplosion(PlayableCharacter& character, std::string const& cause, Position2D<short> const& centre,
                        int minDamage, int maxDamage) override {
        Creatures::spawnExplosion(character, cause, centre, minDamage, maxDamage);
    }
    void learnRandomPerk(PlayableCharacter& character) override {
        // Only a hero learns perks; a summon or a hero's other form that prays gets nothing from
        // this step, and the prayer is not told so.
        if (Player* player = asPlayer(character)) player->learnRandomPerk();
    }
    int16_t getMerchantStanding(PlayableCharacter const& character) override {
        Player const* player = asPlayer(character);
        return player ? player->getMerchantStanding() : 0;
    }
};

// What the tiles ask of the running game and its heroes.
class GameTileWorld final : public level::TileWorld {
public:

    uint8_t playerNumber(PlayableCharacter const& character) const override {
        Player const* player = asPlayer(character);
        return player ? player->getPlayerNumber() : 0;
    }
    void changeWater(PlayableCharacter& character, int amount) override {
        if (Player* player = asPlayer(character)) player->changeWater(amount);
    }
    // Works through carriedItems, so a waterskin counts wherever the hero has it. The list is a
    // copy but its pointers share the real items, which is why setting the durability here fills
    // the hero's own waterskins. Each one is filled to its own maximum: a skin at 2 of 10 goes to
    // 10.
    void fillWaterskins(PlayableCharacter& character) override {
        for (auto const& item : carriedItems(character)) {
            if (item->getId() == ItemKind::TOOL_WATERSKIN) item->setDurability(item->getProperty(ItemProperty::MAX_DURABILITY));
        }
    }
    void addGold(PlayableCharacter& character, int amount) override {
        if (Player* player = asPlayer(character)) player->addGold(amount, true);
    }
    // Lists what findItems returns first and the equipped items after it. The vector is the
    // caller's own copy: taking an entry out of it takes nothing from the hero, while changing an
    // item through it does. A character that is no hero carries nothing.
    std::vector<std::shared_ptr<Item>> carriedItems(PlayableCharacter& character) override {
        Player* player = asPlayer(character);
        if (!player) return {};
        auto items = player->findItems([](Item const&) { return true; });
        for (auto const& worn : player->getEquippedItems()) items.push_back(worn);
        return items;
    }
    void removeOneItem(PlayableCharacter& character, Item& item) override {
        Player* player = asPlayer(character);
        if (!player) return;
        // The caller has only a reference, but the player's removal wants the shared pointer, so
        // the item is looked up by address; an equal item in another place is not mistaken for it.
        // The loop runs over a copy, which the removal cannot disturb and which keeps the item
        // alive until the call returns. An item not carried is ignored.
        for (auto const& carried : carriedItems(character)) {
            if (carried.get() == &item) {
                player->removeOneItem(carried);
                return;
            }
        }
    }
    int questCounter(PlayableCharacter& character, QuestLog::Counter counter) override {
        Player* player = asPlayer(character);
        return player ? static_cast<int>(player->getQuestLog().getCounter(counter)) : 0;
    }
    // No character is named here: the game takes the count of one. Reading with questCounter is
    // different, as it looks into the log of the one hero given.
    void addToQuestLogs(QuestLog::Counter counter) override {
        if (SaveGame* game = SaveGame::getCurrent()) game->addToQuestLogs(counter, 1);
    }
    void drawStarEffect(Position2D<short> const& position, graphics::Colour const& colour) override {
        vorrak::ability::drawStarEffect(position, colour);
    }
    void applyWetStatus(Creatures::Creature& creature) override { vorrak::ability::applyWetStatus(creature); }
    void applySpellToSelf(SpellID::Enum spell, PlayableCharacter& character, int power) override {
        castOnSelf(spell, character, power);
    }
    void disarmWithKit(PlayableCharacter& character, std::shared_ptr<Item> const& kit,
                       Position2D<short> const& position) override {
        // The preparation must come first: it ties the kit to the spell as its source, and the
        // cast that follows names only the tile and passes no item.
        character.prepareSpell(SpellID::REMOVE_TRAP, kit);
        character.castSpell(SpellID::REMOVE_TRAP, position, nullptr);
    }
    void grantDivineBonus(PlayableCharacter& character, TraitID::Enum trait) override {
        Player* player = asPlayer(character);
        if (!player) return;
        // Only the four traits listed have a bonus to hand out here; others pass through the
        // default and change nothing.
        switch (trait) {
        case TraitID::GODDESS_OF_HEALING: player->receiveGoddessOfHealingBonus(); break;
        // The bonus goes through the spending call with a negative amount, so that one point is
        // given and not taken.
        case TraitID::GODDESS_OF_WISDOM: player->spendAttributePoints(-1); break;
        case TraitID::VISIONS: player->gainLore(50); break;
        case TraitID::GOD_OF_MAGIC: player->receiveGodOfMagicBonus(); break;
        default: break;
        }
    }
    bool summonMonstersAround(Level& level, Position2D<short> const& centre) override {
        return level.summonMonstersAround(centre, std::nullopt, true);
    }
    void buildShrine(PlayableCharacter& character, Position2D<short> const& position, Level& level) override {
        // The level:: prefix is needed: without it the name would mean this method, which takes
        // the same arguments and would call itself without end. The same holds for the other
        // methods here that forward to a free function of their own name.
        level::buildShrine(character, position, level);
    }
    void activateShrine(PlayableCharacter& character, Position2D<short> const& position) override {
        level::activateShrine(character, position);
    }
    bool changeLevel(PlayableCharacter& character, Position2D<short> const& tile, bool involuntary) override {
        SaveGame* game = SaveGame::getCurrent();
        // Without a running game the answer is false, the same as for a change of level that did
        // not take place.
        return game && game->changeLevel(character, tile, involuntary);
    }
    void showVisions(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
                     level::Rooms::RoomType::Enum drawn, level::Rooms::RoomType::Enum other) override {
        if (gameEngine)
            gameEngine->pushState(std::make_shared<GameStates::VisionsScreen>(creature, level, position, drawn, other));
    }
    void openScreen(level::ScreenRequest const& request) override {
        SaveGame* game = SaveGame::getCurrent();
        Player* player = request.player ? asPlayer(*request.player) : nullptr;
        // One test for all kinds of request: each needs a running game and a real hero, and the
        // cases below use both without asking again. The engine is not part of it, so the cases
        // that push a screen test it themselves.
        if (!game || !player) return;
        switch (request.kind) {
        case level::ScreenRequest::MERCHANT:
            // Merchant numbers start at 1 and 0 stands for no merchant. With three merchants in
            // the game, 1 to 3 open a shop while 0 and 4 do nothing.
            if (request.merchantId == 0 || request.merchantId > game->getMerchantCount()) return;
            GameStates::openMerchantScreen(*player, game->getMerchant(request.merchantId), request.position);
            return;
        case level::ScreenRequest::VICTORY: {
            // The won run's record and the removal of the game's folder follow on that screen.
            auto winner = std::dynamic_pointer_cast<Player>(player->weak_from_this().lock());
            // The screen needs a share in the hero, not just a reference, so that the hero
            // outlives the game's own hold on it. The pointer is moved into the view and is empty
            // afterwards.
            if (gameEngine && winner)
                gameEngine->pushState(std::make_shared<GameStates::VictoryScreen>(
                    std::make_shared<FallenPlayer>(std::move(winner))));
            return;
        }
        case level::ScreenRequest::SACRIFICE: {
            // The statue asks for one item the player may give up; the item
            // chosen is offered by the prayer's own effect, which marks the statue.
            auto const* prayer = dynamic_cast<ability::ItemTargetSpell const*>(
                ability::SpellProfile::getSpellProfile(SpellID::SACRFICIAL_PRAYER));
            if (!prayer) return;
            // This goes through the installed SpellScreens, which is GameSpellScreens below, and
            // so ends in the same item screen that spells use. A prayer without a filter accepts
            // each item found; with one, only the items it approves are offered.
            ability::SpellScreens::current().chooseItem(
                *player, prayer->getDescription(),
                player->findItems([prayer](Item const& item) { return !prayer->filter || prayer->filter(item); }),
                SpellID::SACRFICIAL_PRAYER, 0);
            return;
        }
        case level::ScreenRequest::TRAINER: {
            // The trainer's tile lies where the acting character stands: for a
            // hero in another shape, on its form's level.
            Level* level = GameStates::encounter::actingLevel(*player);
            // The position is checked against the grid before getTile is asked for it, since the
            // request's position and the acting level come from different places.
            if (!gameEngine || !level || !level->isInGrid(request.position.x, request.position.y)) return;
            gameEngine->pushState(std::make_shared<GameStates::TrainerScreen>(*player, level->getTile(request.position)));
            return;
        }
        case level::ScreenRequest::WIZARD:
            if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::FriendlyWizardNPC>(request.position, *player));
            return;
        case level::ScreenRequest::GENIE_WISH:
            if (gameEngine)
                gameEngine->pushState(
                    std::make_shared<GameStates::GenieWish>(request.position, *player, request.particle));
            return;
        }
    }
};

// The screens spells open.
class GameSpellScreens final : public ability::SpellScreens {
public:
    void openAutomap(Level& level, bool revealAll, std::vector<Position2D<short>> const& path) override {
        if (!gameEngine) return;
        auto map = std::make_shared<GameStates::AutoMapState>(level, revealAll);
        // The path is handed over before the map is pushed, so the map already has it when it
        // becomes the current screen. With an empty path this step is left out.
        if (!path.empty()) map->showPath(path);
        gameEngine->pushState(map);
    }
    void chooseItem(Player& player, std::string const& title, std::vector<std::shared_ptr<Item>> const& items,
                    SpellID::Enum spell, int power) override {
        // Shows the list just as given and names no source item. HudGame's chooseItemFor builds
        // the same screen by itself, because it has to refuse an empty list and to set the source.
        if (gameEngine)
            gameEngine->pushState(std::make_shared<GameStates::SelectItemState>(player, title, items, spell, power));
    }
    void chooseShapedSpell(std::string const& title, PlayableCharacter& caster, uint8_t level) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::ShapeMagicState>(title, caster, level));
    }
    void mixPotions(Player& player, std::shared_ptr<Item> const& firstPotion) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::MixPotions>(player, firstPotion));
    }
    void enchantWeapon(Player& player, std::shared_ptr<Item> const& gem) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::EnchantWeapon>(player, gem));
    }
    void talkTo(Player& player, Creatures::Monster& monster) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::DiplomacyScreen>(player, monster));
    }
    void scribeScroll(Player& player) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::ScribeScrollScreen>(player));
    }
    void openLoreScreen(Level& level, Position2D<short> const& position) override {
        GameStates::openLoreScreen(level, position);
    }
    void openSkillScreen(ability::SkillScreenRequest const& request) override {
        // The death gaze: only a hero meets the scene; the gaze deals with others itself.
        auto const actor = request.actor.lock();
        // The request holds both sides weakly. Locking them keeps them alive while the screen is
        // made, and if either is already gone no scene opens.
        auto const victim = request.subject.lock();
        if (gameEngine && actor && victim && victim->getType() == GameObject::PLAYER)
            gameEngine->pushState(std::make_shared<GameStates::DeathGaze>(actor, victim));
    }
};

// Lightning bolts and the glowing stars along them, in the running game's
// particle engine and light map.
class GameSpellScene final : public ability::SpellScene {
public:
    void showBolt(std::shared_ptr<vorrak::graphics::BoltParticle> const& bolt) override {
        // Shown only where particles are (a quiet presentation counts every
        // particle as finished at once, the bolt too).
        SaveGame* game = SaveGame::getCurrent();
        if (!game || !bolt || !dynamic_cast<SdlPresentation*>(&presentation())) return;
        game->getParticleEngine().addParticle(bolt);
        // Blocks the caller until the bolt has finished, so what the spell does next comes after
        // the bolt is seen. The order matters: the particle engine must already hold the bolt when
        // the wait begins.
        bolt->waitUntilFinished();
    }
    void addLight(std::shared_ptr<Particle> const& owner, vorrak::graphics::Colour const& colour,
                  Position2D<short> const& position) override {
        // The light is tied to its owner, the star's particle, and not to the position alone.
        // Without a running game there is no light map and the light is dropped.
        if (SaveGame* game = SaveGame::getCurrent()) game->getLightMap().addLightSource(owner, 0, colour, position);
    }
    void invalidateLightMap() override {
        if (SaveGame* game = SaveGame::getCurrent()) game->invalidateLightMap();
    }
};

// One object stands behind three interfaces: the HUD's questions, the save game's hooks and the
// merchant directory. It has no fields, and each call starts from the current game, so the three
// users cannot disturb one another through it.
class RunningGameAnswers final : public GUI::HudGame,
                                 public savegame::RunningGameHooks,
                                 public items::MerchantDirectory {
public:
    // --- HudGame ---
    std::shared_ptr<PlayableCharacter> getCurrentPlayer() const override {
        SaveGame* game = SaveGame::getCurrent();
        return game ? game->getCurrentPlayer() : nullptr;
    }
    QuickBarData* getQuickBar(PlayableCharacter& character) override { return character.getQuickBar(); }
    // No value means that the character has no food and water at all, as with a summon. It is not
    // the same as a pair of zeros, which is the true state of a hero who has run out of both.
    std::optional<std::pair<int, int>> getFoodAndWater(PlayableCharacter const& character) const override {
        Player const* player = asPlayer(character);
        if (!player) return std::nullopt;
        return std::pair<int, int>(player->getFood(), player->getWater());
    }
    int getPendingPerkChoices(PlayableCharacter const& character) const override {
        Player const* player = asPlayer(character);
        return player ? player->getPendingPerkChoices() : 0;
    }
    std::optional<SpellID::Enum> getSpellForStance(uint8_t stance) const override {
        // Stance 0 has no spell. The range is tested before the number becomes an enum value, so
        // the lookup sees only 1 to COUNT - 1.
        if (stance == 0 || stance >= CombatStance::COUNT) return std::nullopt;
        return vorrak::ability::CombatStanceSpell::getSpellIDForStance(CombatStance::Enum(stance));
    }
    std::string getPerkTypeName(uint8_t perk) const override {
        static constexpr char const* groups[] = {"PERK_TYPE_ARCANA", "PERK_TYPE_DUNGEONEERING", "PERK_TYPE_NATURE",
                                                 "PERK_TYPE_RELIGION"};
        if (perk >= PerkID::COUNT) return {};
        // Gives the name of a string, not the text to show. The order of the array must match the
        // numbers of getPerkType, and the mask keeps the index within the four entries: 2 stays 2,
        // while 5 would become 1.
        return groups[GUI::getPerkType(PerkID::Enum(perk)) & 3];
    }
    void prepareSpell(PlayableCharacter& character, SpellID::Enum spell) override {
        character.prepareSpell(spell, nullptr);
    }
    bool backpackContains(PlayableCharacter const& character, Item const& item) const override {
        Player const* player = asPlayer(character);
        if (!player) return false;
        // Compares addresses, so only this very item counts and not another of the same kind. The
        // equipped items are not added as carriedItems does.
        for (auto const& held : player->findItems([](Item const&) { return true; })) {
            if (held.get() == &item) return true;
        }
        return false;
    }
    void useItem(PlayableCharacter& character, std::shared_ptr<Item> const& item) override {
        Player* player = asPlayer(character);
        if (player && item) item->use(*player);
    }
    std::vector<uint8_t> getTriggeredHints() const override {
        SaveGame* game = SaveGame::getCurrent();
        if (!game) return {};
        return game->getHintsToShow();
    }
    std::optional<SpellID::Enum> getPreparedSpell(PlayableCharacter const& character) const override {
        return character.getPreparedSpell();
    }
    std::shared_ptr<Item> getPreparedSpellSource(PlayableCharacter const& character) const override {
        return character.getPreparedSpellSource();
    }
    void clearPreparedSpell(PlayableCharacter& character) override { character.clearPreparedSpell(); }
    vorrak::graphics::Colour getLight(Position2D<short> const& position) const override {
        SaveGame* game = SaveGame::getCurrent();
        return game ? game->getLightMap().getLight(position) : vorrak::graphics::Colour(0, 0, 0);
    }
    void castSpell(PlayableCharacter& character, Position2D<short> const& target,
                   std::shared_ptr<Item> const& item) override {
        // The prepared spell, with the item it aims at; with nothing prepared, a
        // shot's ammunition casts its own spell with itself as the item.
        if (auto const spell = character.getPreparedSpell()) {
            // The spell was copied into a local value before the cast, so it stays the same even
            // if casting clears what the character has prepared.
            character.castSpell(*spell, target, item);
        } else if (item) {
            // The item's EFFECT number is taken as a spell without a check, so only an item whose
            // effect names a spell may be passed here. With neither a prepared spell nor an item,
            // nothing is cast.
            character.castSpell(SpellID::Enum(item->getProperty(ItemProperty::EFFECT)), target, item);
        }
    }
    void endTurn() override {
        if (SaveGame* game = SaveGame::getCurrent()) game->endTurn();
    }
    void nextPlayableCharacter() override {
        if (SaveGame* game = SaveGame::getCurrent()) game->nextPlayableCharacter();
    }
    void activateTile(PlayableCharacter& character) override {
        Level* level = character.getCurrentLevel();
        if (!level) return;
        // The position is copied because the tile may move the character or take it to another
        // level; the tile's code then still works with the place where it was activated.
        Position2D<short> const position = character.getPosition();
        level->getTile(position).activateTile(character, position, true);
    }
    std::vector<std::shared_ptr<Item>> findItems(PlayableCharacter const& character) const override {
        Player const* player = asPlayer(character);
        if (!player) return {};
        return player->findItems([](Item const&) { return true; });
    }
    bool chooseItemFor(PlayableCharacter& character, SpellID::Enum spell, std::shared_ptr<Item> const& source) override {
        Player* player = asPlayer(character);
        auto const* profile = dynamic_cast<ability::ItemTargetSpell const*>(ability::SpellProfile::getSpellProfile(spell));
        // True is returned only when the dialog has been opened, so the caller can tell a pending
        // choice from none. No engine, no hero, a spell that takes no item and a spell without a
        // filter all give false. The sacrifice above differs: there a missing filter lets all
        // items through.
        if (!gameEngine || !player || !profile || !profile->filter) return false;
        auto const items = player->findItems(profile->filter);
        // A hero without a suitable item gets false and no dialog, so no empty list is shown.
        if (items.empty()) return false;
        auto dialog = std::make_shared<GameStates::SelectItemState>(
            *player, ResourceManager::getString(StringID("[SPELL_SELECT_ITEM_TARGET]")), items, spell, 0);
        // The source, such as the item the spell comes from, is set before the dialog is pushed,
        // so that it is known before a choice can be made.
        dialog->setSpellSource(source);
        gameEngine->pushState(dialog);
        return true;
    }
    Inventory* getInventory(PlayableCharacter& character) override {
        Player* player = asPlayer(character);
        // The inventory stays the hero's own: the pointer is for use at once and must not be
        // deleted or kept.
        return player ? &player->getInventory() : nullptr;
    }
    void removeItem(PlayableCharacter& character, std::shared_ptr<Item> const& item) override {
        Player* player = asPlayer(character);
        if (player && item) player->getInventory().removeItem(item);
    }

    void openPerkSelection(PlayableCharacter& character) override {
        // Only a hero with a choice to spend; the screen has no way out without choosing.
        Player* player = asPlayer(character);
        if (gameEngine && player && player->getPendingPerkChoices() != 0)
            gameEngine->pushState(std::make_shared<GameStates::PerkSelectionScreen>(*player));
    }

    void openScreen(Screen screen, std::shared_ptr<PlayableCharacter> const& character) override {
        // Engine and character are tested once for all the screens below, which then use them
        // freely.
        if (!gameEngine || !character) return;
        switch (screen) {
        case Screen::CHARACTER_SHEET:
            gameEngine->pushState(std::make_shared<CharacterInfoScreen>(*character));
            break;
        case Screen::AUTOMAP:
            // The map ability's own effect at power 0: it opens the map or says
            // why it cannot; what it answers does not matter here.
            if (auto const* map = dynamic_cast<ability::CasterTargetSpell const*>(
                    ability::SpellProfile::getSpellProfile(SpellID::OPEN_MAP)))
                map->cast(*character, 0);
            break;
        case Screen::SKILLS:
            gameEngine->pushState(std::make_shared<GameStates::AbilityScreen>(*character));
            break;
        case Screen::INGAME_MENU:
            // The current state is read before the push, so the menu is given the screen it will
            // lie over and not itself.
            gameEngine->pushState(std::make_shared<GameStates::IngameMenu>(gameEngine->getCurrentState()));
            break;
        case Screen::QUEST_LOG:
            if (QuestLog const* record = runRecordFor(*character))
                gameEngine->pushState(std::make_shared<GameStates::QuestLogScreen>(*record));
            break;
        case Screen::SPELL_BOOK:
            // The empty list opens the book without naming new spells; showNewSpells is the way to
            // pass some.
            gameEngine->pushState(std::make_shared<SpellBookScreen>(*character, std::vector<SpellID::Enum>{}));
            break;
        }
    }
    void showNewSpells(PlayableCharacter& character, std::vector<SpellID::Enum> const& spells) override {
        // Nothing is opened for an empty list, because that is how openScreen asks for the
        // ordinary book.
        if (gameEngine && !spells.empty()) gameEngine->pushState(std::make_shared<SpellBookScreen>(character, spells));
    }
    void openLoreScreen(Position2D<short> const& tile) override {
        auto const player = getCurrentPlayer();
        // The HUD names only a tile, so the level is taken from the character whose turn it is.
        // Without such a character, or while it is on no level, no screen opens.
        Level* level = player ? player->getCurrentLevel() : nullptr;
        if (level) GameStates::openLoreScreen(*level, tile);
    }

    // --- RunningGameHooks ---
    bool hasVisitedLevel(PlayableCharacter& character, uint16_t levelId) override {
        Player* player = asPlayer(character);
        // A character that is no hero has visited nothing, and addVisitedLevel ignores it too, so
        // its answer stays false however often it is asked.
        return player && player->hasVisitedLevel(levelId);
    }
    void addVisitedLevel(PlayableCharacter& character, uint16_t levelId) override {
        if (Player* player = asPlayer(character)) player->addVisitedLevel(levelId);
    }
    void gainLevel(PlayableCharacter& character) override {
        if (Player* player = asPlayer(character)) player->gainLevel();
    }
    void resetLevelLimits(PlayableCharacter& character) override {
        if (Player* player = asPlayer(character)) player->resetLevelLimits();
    }
    QuestLog* getQuestLog(PlayableCharacter& character) override {
        Player* player = asPlayer(character);
        // Null for a summon: unlike runRecordFor, this does not turn to the owner's record, so the
        // caller must be ready for a character without one.
        return player ? &player->getQuestLog() : nullptr;
    }
    uint8_t getSummonType(PlayableCharacter const& character) override {
        auto const* summoned = dynamic_cast<Creatures::SummonedCreature const*>(&character);
        // 255 marks a character that is no summon, so the value must stay free among the real
        // summon types, which are narrowed to one byte here.
        return summoned ? uint8_t(summoned->getSummonType()) : 255;
    }
    void spawnSummonParticle(PlayableCharacter& character) override {
        if (auto const* summoned = dynamic_cast<Creatures::SummonedCreature const*>(&character))
            summoned->spawnSummonParticle();
    }
    void pushCharacterSheet(PlayableCharacter& character) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<CharacterInfoScreen>(character));
    }
    void pushMerchantScreen(PlayableCharacter& character, uint16_t merchantId) override {
        SaveGame* game = SaveGame::getCurrent();
        Player* player = asPlayer(character);
        if (!game || !player || merchantId == 0 || merchantId > game->getMerchantCount()) return;
        GameStates::openMerchantScreen(*player, game->getMerchant(merchantId), std::nullopt);
    }
    void pushLevelModifiers(Level& level) override {
        if (gameEngine) gameEngine->pushState(std::make_shared<GameStates::LevelModifiersScreen>(level));
    }
    void showDeathScreen(Creatures::Creature& creature) override {
        // The cast gives null for a monster, so only a hero's death brings up the screen. Taking a
        // share of the hero here lets the screen show name, record and traits after the game has
        // let go of it.
        auto player = std::dynamic_pointer_cast<Player>(creature.weak_from_this().lock());
        if (!gameEngine || !player) return;
        gameEngine->pushState(std::make_shared<DeathScreen>(std::make_shared<FallenPlayer>(std::move(player))));
    }
    void processMonsterTurns(Level& level) override { level.processMonsterTurns(); }

    // --- MerchantDirectory ---
    int addMerchant(int type, uint8_t depth) override {
        SaveGame* game = SaveGame::getCurrent();
        // Without a game the number is 0, which getMerchant below and both ways of opening a shop
        // by number refuse.
        return game ? game->addMerchant(type, depth) : 0;
    }
    Merchant* getMerchant(int id) override {
        SaveGame* game = SaveGame::getCurrent();
        // The number is checked as an int, before it is narrowed to 16 bits. The other way round
        // 65537 would become 1 and bring up the wrong merchant. The pointer returned leads to the
        // game's own merchant.
        if (!game || id <= 0 || id > game->getMerchantCount()) return nullptr;
        return &game->getMerchant(static_cast<uint16_t>(id));
    }
    void openMerchantScreen(items::ItemHero& hero, Merchant& merchant,
                            std::optional<Position2D<short>> shopTile) override {
        // The merchant is already known here, so no number is checked and no running game is
        // needed.
        GameStates::openMerchantScreen(hero, merchant, shopTile);
    }
};

}  // namespace

// The interfaces are given plain pointers, so the objects are static: they are built on the first
// call and last until the program ends. A second call installs the same objects again and does no
// harm. It has to run before play starts, since tiles, spells and HUD reach this code only through
// these pointers.
void installRunningGameAnswers() {
    static RunningGameAnswers answers;
    static GameTileWorld tiles;
    static GameShrineMagic shrineMagic;
    level::TileWorld::install(&tiles);
    level::ShrineMagic::install(&shrineMagic);
    GUI::HudGame::setCurrent(&answers);
    savegame::RunningGameHooks::install(&answers);
    items::MerchantDirectory::install(&answers);
    static GameSpellScreens spellScreens;
    static GameSpellScene spellScene;
    ability::SpellScreens::install(&spellScreens);
    ability::SpellScene::install(&spellScene);
}

}  // namespace vorrak::screens
