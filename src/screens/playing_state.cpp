/*
 * Runs the map view of the current hero: it draws the level, keeps the targeted tile, and turns
 * keys and clicks into moves, shots and spells. Mouse, keyboard and selectTarget() all write the
 * one target, which render() marks and the casting code reads through getWrappedTarget(). A spell
 * prepared in the HUD changes the meaning of input: movement keys then move the target and a left
 * click casts. update() resolves spells that need no aiming, announces the others once, and ends
 * the turn when the hero has no energy left or is dead.
 */
#include "screens/playing_state.h"
#include "screens/screen_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/clock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/save_game.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "gui/buff_debuff_indicator.h"
#include "gui/hint_box.h"
#include "gui/hud_game.h"
#include "gui/hunger_thirst_indicator.h"
#include "gui/lore_perk_indicator.h"
#include "gui/message_history.h"
#include "gui/mouse_cursor.h"
#include "gui/player_status_bars.h"
#include "gui/screen_edges.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/quickbar_data.h"
#include "gui/tile_description_tooltip.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/direction.h"
#include "world/level.h"

using vorrak::Creatures::Creature;
using vorrak::Creatures::PlayableCharacter;
using vorrak::GUI::HudGame;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellTargetType;
using vorrak::graphics::Colour;

namespace {

// Lies above the 32 bits of the coordinates, so "no target" (0) differs from a target at tile 0,
// 0.
constexpr uint64_t TARGET_SET = uint64_t(1) << 32;

// Puts presence, x and y into one number, so a single load or store can never mix the x of one
// target with the y of another. The step through uint16_t stops a negative coordinate from
// spreading into the higher bits: (-1, 2) becomes 0x1FFFF0002.
uint64_t pack(std::optional<Position2D<short>> const& p) {
    if (!p) return 0;
    return TARGET_SET | (uint64_t(uint16_t(p->x)) << 16) | uint64_t(uint16_t(p->y));
}

std::optional<Position2D<short>> unpack(uint64_t value) {
    if (!(value & TARGET_SET)) return std::nullopt;
    // The narrowing to uint16_t cuts out one coordinate, and the cast to short restores its sign:
    // 0xFFFF is -1 again.
    return Position2D<short>{short(uint16_t(value >> 16)), short(uint16_t(value))};
}

Renderer* screenRenderer() { return gameEngine ? gameEngine->getRenderer() : nullptr; }

// Empty for a key without a binding and when there is no engine; handleKeyDown() then leaves the
// key to the widgets.
std::optional<KeyAction::Enum> actionOf(SDL_Keycode key) {
    if (!gameEngine) return std::nullopt;
    return gameEngine->preferences.getKeyAction(key);
}

// A creature of the other side than the character on that tile: the tile's
// monster or a playable character there.
std::shared_ptr<Creature> enemyAt(Level const& level, Position2D<short> const& p, Creature const& of) {
    auto const& grid = level.getMonsterGrid();
    // A negative coordinate becomes a huge size_t and fails the comparison, so one test covers
    // both ends of the grid.
    if (size_t(p.x) < grid.size() && size_t(p.y) < grid[size_t(p.x)].size()) {
        auto const& monster = grid[size_t(p.x)][size_t(p.y)];
        if (monster && monster->isAlive() && monster->isHostile() != of.isHostile()) return monster;
    }
    if (auto* running = vorrak::Creatures::RunningGameSeam::getCurrent()) {
        for (auto const& character : running->getPlayableCharacters()) {
            // The list of characters is not tied to this level, so the level is compared too;
            // otherwise a character at the same coordinates elsewhere would match.
            if (character && character->isAlive() && character->getCurrentLevel() == &level &&
                character->getPosition() == p && character->isHostile() != of.isHostile())
                return character;
        }
    }
    return nullptr;
}

// The common answer to an item spell that finds no item and to a shot without weapon or
// ammunition. It only reports; undoing a prepared spell is left to the caller.
void refuse(SaveGame& game, Colour const& colour) {
    game.addLogMessage(colour, StringID("[SPELL_MISSING_VALID_ITEM]"));
    ResourceManager::playSound(SOUND_ERROR);
}

}  // namespace

PlayingState::PlayingState(SaveGame& running) : GameState(false), game(running) {
    // The end of the run's pictures, made ahead at this size if not yet.
    vorrak::screens::prepareEndOfRunPictures();
    // Used by advanceSway() alone, so drawing frames takes no numbers from another generator.
    swayRandom.seed(uint64_t(vorrak::steadyNanoseconds()));
    int const W = MouseCursor::getScreenWidth();
    int const H = MouseCursor::getScreenHeight();
    auto const player = HudGame::currentPlayer();

    statusBars = std::make_shared<vorrak::GUI::PlayerStatusBars>(player);
    statusBars->setPosition(10, 10);
    addComponent(statusBars);
    auto thirst = std::make_shared<vorrak::GUI::HungerThirstIndicator>(1);
    // Laid out from the right edge inwards: thirst first, then hunger to its left, then the buffs
    // below hunger. Each needs the place of the one before.
    thirst->setPosition(W - thirst->getWidth() - 32, 10);
    addComponent(thirst);
    auto hunger = std::make_shared<vorrak::GUI::HungerThirstIndicator>(0);
    hunger->setPosition(thirst->getX() - hunger->getWidth() - 8, 10);
    addComponent(hunger);
    // Has to come before the lore indicator, which is placed above the skills button made here.
    quickbar = createQuickbarGUIComponents(false);
    auto const& skills = quickbar.buttons[QuickbarButtons::SKILLS];
    loreIndicator = std::make_shared<vorrak::GUI::LorePerkGainedIndicator>();
    loreIndicator->centerOn(skills->getX() + skills->getWidth() / 2, skills->getY() - skills->getHeight() - 10, true);
    addComponent(loreIndicator);
    buffIndicator = std::make_shared<vorrak::GUI::BuffDebuffIndicator>();
    buffIndicator->setPosition(W - 80, hunger->getY() + hunger->getHeight() + 8);
    addComponent(buffIndicator);
    auto history = std::make_shared<MessageHistory>(game);
    // A sixteenth of the height above the bottom, but never lower than the
    // top of the quick bar and its buttons: on a screen 768 high (or 720, 800,
    // 900) that place put the panel's last line over the buttons beside the bar.
    history->setPosition(10, std::min(H - history->getHeight() - H / 16, vorrak::GUI::quickBarTop(W, H) - history->getHeight()));
    addComponent(history);
    hintBox = std::make_shared<vorrak::GUI::HintBox>();
    hintBox->setSize(float(int(float(W) * 0.33f)), float(int(float(H) * 0.1f)));
    hintBox->centerOn(W / 2, 0, true);
    addComponent(hintBox);
    // The HUD over the level: each widget's picture is kept until what it shows changes.
    setKeepComponentPictures(true);

    if (player && player->getCurrentLevel()) player->getCurrentLevel()->playMusic();
}

PlayingState::~PlayingState() = default;

std::optional<Position2D<short>> PlayingState::getTarget() const { return unpack(target.load()); }
void PlayingState::setTarget(std::optional<Position2D<short>> value) { target = pack(value); }

// Falls back to tile 0, 0 when no target is set, so callers test getTarget() first or have just
// run selectTarget(), which leaves one set in every case.
Position2D<short> PlayingState::getWrappedTarget(Level const& level) const {
    Position2D<short> const t = getTarget().value_or(Position2D<short>{0, 0});
    return level.wrap(t);
}

// Repeated with each drawn frame, because the current hero can change between frames while the
// widgets stay the same.
void PlayingState::updateHudCreature() {
    auto const player = HudGame::currentPlayer();
    buffIndicator->setCreature(player);
    statusBars->setCreature(player);
}

// One step is 4 pixels of tile size. The zoom keys pass 4 or -4, so a tile of 64 goes to 80 or 48,
// within 16 to 255.
void PlayingState::zoom(int step) {
    Renderer* renderer = screenRenderer();
    if (!renderer) return;
    int size = std::clamp(renderer->getTileSize() + 4 * step, 16, 255);
    auto const player = HudGame::currentPlayer();
    int const height = renderer->getHeight();
    // A near-sighted hero cannot zoom out past eight tiles to the screen height: at 1080 the
    // smallest tile is 135. The limit of 255 still holds on very high screens.
    if (player && player->getTraitLevel(TraitID::NEAR_SIGHTED) != 0 && size < height / 8) size = std::min(height / 8, 255);
    renderer->setTileSize(size);
}

// Draws from the bottom up: the light is worked out first because the level is drawn with it, then
// come the level, the target cursor and the particles. Without a hero on a level nothing of the
// map is drawn.
void PlayingState::render(Renderer& renderer) {
    updateHudCreature();
    auto const player = HudGame::currentPlayer();
    Level* level = player ? player->getCurrentLevel() : nullptr;
    if (!level) return;
    auto* view = vorrak::graphics::RunningGameView::getCurrent();
    if (view) {
        view->getLightMap().recalculate(level->getAmbientLight(), *player, std::as_const(*level).getTiles(),
                                        level->hasModifier(0), level->getExit());
    }
    Position2D<float> camera = renderer.getCamera();
    if (player->hasSpellEffect(SpellID::INTOXICATE)) {
        // This frame uses the offset the previous frame arrived at; advanceSway() then works out
        // the next one.
        Position2D<float> const start = swayOffset;
        camera = camera + start;
        advanceSway(swayOffset);
    } else {
        // Puts the view back on the hero as soon as the effect ends, and lets the next one start
        // from the centre.
        swayOffset = {0.0f, 0.0f};
    }
    level->draw(renderer, camera, *player);

    if (std::optional<Position2D<short>> const set = getTarget()) {
        Position2D<short> const t = getWrappedTarget(*level);
        HudGame* hud = HudGame::getCurrent();
        std::optional<SpellID::Enum> const prepared = hud ? hud->getPreparedSpell(*player) : std::nullopt;
        if (prepared) {
            SpellProfile const* profile = SpellProfile::getSpellProfile(*prepared);
            // A prepared spell draws its own cursor if its profile has one; otherwise no cursor
            // appears while aiming.
            if (profile && profile->cursorRenderer) profile->cursorRenderer(renderer, *player, t);
        } else {
            Colour const light = hud ? hud->getLight(t) : Colour(0, 0, 0);
            // The plain cursor appears only on a tile with some light, so hovering over complete
            // darkness marks nothing.
            if (light.r > 0 || light.g > 0 || light.b > 0) renderer.drawTileCursor(t, Colour(255, 255, 0), 128);
        }
    }
    // The same swayed camera as for the level, or the particles would drift away from the tiles
    // they belong to.
    if (view) view->getParticleEngine().draw(renderer, camera);
}

// Moves the offset along a random direction that changes every half second, and pulls it back by a
// quarter of its starting value per second. With each direction component between -1 and 1, the
// two balance at 4, so an offset that starts at zero stays within -4 and 4 on each axis.
void PlayingState::advanceSway(Position2D<float>& offset) {
    Position2D<float> const start = offset;
    // The steady clock: a wall clock set back would hold the view off the hero
    // for as long as it was set back.
    int64_t const now = vorrak::steadyNanoseconds();
    if (nextSwayChange < now) {
        nextSwayChange = now + 500'000'000;
        swayDirection.x = 2.0f * swayRandom.uniformReal(0.0f, 1.0f) - 1.0f;
        swayDirection.y = 2.0f * swayRandom.uniformReal(0.0f, 1.0f) - 1.0f;
    }
    int64_t const t = (now - lastSwayUpdate) / 1'000'000;
    // Seconds since the last step: 16 ms give 0.016, so a direction of 0.5 moves the view by
    // 0.008.
    float f = float(t) * 0.001f;
    if (f < 0.0f) {
        f = 0.0f;
    } else if (t > 1000) {
        // lastSwayUpdate stands still while the hero is not intoxicated, so the first step of a
        // new effect can span a long time. It counts as one second, which keeps the view from
        // jumping far.
        offset = offset + swayDirection;
        f = 1.0f;
    } else {
        offset.x += swayDirection.x * f;
        offset.y += swayDirection.y * f;
    }
    lastSwayUpdate = now;
    // Uses the offset from before this step, so the pull does not depend on the movement just
    // added.
    offset.x -= 0.25f * f * start.x;
    offset.y -= 0.25f * f * start.y;
}

std::optional<Position2D<short>> PlayingState::tileAt(Level const& level, Renderer const& renderer, int x, int y) const {
    // Pixel to tile: x 150 with tiles 64 wide and a view starting at 10 gives 12.34, hence tile
    // 12. floor is needed left of zero, where a plain cast would turn -0.5 into 0 and not -1.
    float const tx = std::floor(float(x) / float(renderer.getTileWidth()) + renderer.getViewLeft());
    float const ty = std::floor(float(y) / float(renderer.getTileHeight()) + renderer.getViewTop());
    Position2D<short> const tile{short(int(tx)), short(int(ty))};
    // On a wrapping level the tile is returned as it is, possibly outside the grid; whoever looks
    // it up has to wrap it first.
    if (level.isInBounds(tile) || level.isWrapping()) return tile;
    return std::nullopt;
}

// Only a tile tooltip is dropped; an overlay of another kind fails the cast and stays. The result
// is true only when this call removed something, so a second call returns false.
bool PlayingState::dropTileTooltip() {
    auto const shown = std::dynamic_pointer_cast<vorrak::GUI::TileDescriptionTooltip>(getOverlay());
    if (!shown || shown->isMarkedForRemoval()) return false;
    shown->markForRemoval();
    return true;
}

// Called from update() because the view, the level or the hero can change under a pointer that
// does not move, in which case handleMouseMotion() is not called to replace the tooltip.
bool PlayingState::dropStaleTileTooltip(PlayableCharacter const& player) {
    auto const shown = std::dynamic_pointer_cast<vorrak::GUI::TileDescriptionTooltip>(getOverlay());
    if (!shown || shown->isMarkedForRemoval()) return false;
    uint64_t const changes = vorrak::frameChangeCount();
    // The same tooltip with no counted change since the last look is still right, so the tile need
    // not be worked out again. tooltipKept is only compared, never followed, so it may outlive its
    // tooltip.
    if (shown.get() == tooltipKept && changes == tooltipKeptAt) return false;
    Renderer* renderer = screenRenderer();
    HudGame* hud = HudGame::getCurrent();
    Level const* level = player.getCurrentLevel();
    Position2D<float> const pointer = MouseCursor::instance().getPosition();
    std::optional<Position2D<short>> const under =
        renderer && level ? tileAt(*level, *renderer, int(pointer.x), int(pointer.y)) : std::nullopt;
    bool const aiming = hud && hud->getPreparedSpell(player);
    // The tile under the pointer is wrapped before the comparison, as it may lie outside the grid
    // on a wrapping level.
    if (!aiming && level == &shown->getLevel() && under && level->wrap(*under) == shown->getTile()) {
        tooltipKept = shown.get();
        tooltipKeptAt = changes;
        return false;
    }
    shown->markForRemoval();
    return true;
}

// Sets the target to the tile under the pointer and shows its tooltip. The target is set under a
// widget and while aiming too; only the tooltip is held back there.
bool PlayingState::handleMouseMotion(int x, int y) {
    if (ComponentContainer::handleMouseMotion(x, y)) {
        dropTileTooltip();  // a widget took the pointer: it is off the map
        return true;
    }
    Renderer* renderer = screenRenderer();
    auto const player = HudGame::currentPlayer();
    Level* level = player ? player->getCurrentLevel() : nullptr;
    if (!renderer || !level) return false;
    std::optional<Position2D<short>> const candidate = tileAt(*level, *renderer, x, y);
    // The closed hint box stays in the list but shows nothing.
    auto const widgets = getComponents();
    bool const overWidget = std::any_of(widgets.begin(), widgets.end(), [&](auto const& c) {
        return c->isVisible() && c->contains(x, y) && !(c == hintBox && hintBox->isClosed());
    });
    HudGame* hud = HudGame::getCurrent();
    bool const aiming = hud && hud->getPreparedSpell(*player);
    if (!candidate || overWidget || aiming) dropTileTooltip();
    // The pointer is still on the same tile: the tooltip on show stays and is not built anew for
    // each small motion.
    if (candidate == getTarget()) return false;
    setTarget(candidate);
    if (candidate && !overWidget && !aiming) {
        setTooltip(std::make_shared<vorrak::GUI::TileDescriptionTooltip>(*level, *candidate));
    }
    return false;
}

bool PlayingState::handleKeyDown(SDL_Keycode key) {
    // Counted once the key's handling is done, so the probe's next look shows
    // what the key did.
    struct Counted {
        std::atomic<unsigned>& keys;
        ~Counted() { ++keys; }
    } const counted{keysTaken};
    auto const player = HudGame::currentPlayer();
    HudGame* hud = HudGame::getCurrent();
    bool const prepared = player && hud && hud->getPreparedSpell(*player);
    // Escape closes a hint on show before anything else: the quick bar's options
    // button also holds Escape, and comes before the hint box.
    if (key == SDLK_ESCAPE && hintBox->isActive() && hintBox->handleKeyDown(key)) return true;
    if (key == SDLK_ESCAPE && prepared) {
        hud->clearPreparedSpell(*player);
        return true;
    }
    std::optional<KeyAction::Enum> const action = actionOf(key);
    // Escape is reported as not taken even when a widget used it; other keys return what the
    // widgets answered.
    auto toComponents = [&] {
        bool const taken = ComponentContainer::handleKeyDown(key);
        return key == SDLK_ESCAPE ? false : taken;
    };
    // Game actions need a living hero with energy left and a bound key. In all other cases the key
    // can still work the widgets.
    if (!player || !player->isAlive() || player->getEnergy() <= 0 || !action) return toComponents();
    Level* level = player->getCurrentLevel();
    if (!level) return toComponents();

    // While aiming, the movement keys move the target and the hero stays put. `prepared` is true
    // only with a hero and a HUD, so neither needs another test here.
    if (prepared) {
        switch (*action) {
        case KeyAction::MOVE_LEFT: moveTarget(*level, -1, 0); return true;
        case KeyAction::MOVE_UP: moveTarget(*level, 0, -1); return true;
        case KeyAction::MOVE_RIGHT: moveTarget(*level, 1, 0); return true;
        case KeyAction::MOVE_DOWN: moveTarget(*level, 0, 1); return true;
        case KeyAction::ACTIVATE_TILE:
            // Without a target the key is still taken, so it cannot activate the hero's own tile
            // by accident.
            if (getTarget()) hud->castSpell(*player, getWrappedTarget(*level));
            return true;
        case KeyAction::ZOOM_IN: zoom(4); return true;
        case KeyAction::ZOOM_OUT: zoom(-4); return true;
        default: return toComponents();
        }
    }
    // Two passes over the action: the first removes the hover cursor for actions of the hero, the
    // second carries the action out. Zooming is not in the first list, so it keeps the cursor.
    switch (*action) {
    case KeyAction::MOVE_LEFT:
    case KeyAction::MOVE_UP:
    case KeyAction::MOVE_RIGHT:
    case KeyAction::MOVE_DOWN:
    case KeyAction::ACTIVATE_TILE:
    case KeyAction::FIRE_RANGED_WEAPON:
    case KeyAction::SKIP_TURN:
    case KeyAction::DELAY_TURN:
        // The hover cursor goes until the mouse moves again.
        setTarget(std::nullopt);
        break;
    default: break;
    }
    switch (*action) {
    case KeyAction::MOVE_LEFT: player->moveInDirection(Direction(Direction::LEFT)); return true;
    case KeyAction::MOVE_UP: player->moveInDirection(Direction(Direction::UP)); return true;
    case KeyAction::MOVE_RIGHT: player->moveInDirection(Direction(Direction::RIGHT)); return true;
    case KeyAction::MOVE_DOWN: player->moveInDirection(Direction(Direction::DOWN)); return true;
    case KeyAction::ACTIVATE_TILE:
        if (hud) hud->activateTile(*player);
        return true;
    case KeyAction::FIRE_RANGED_WEAPON: fireRangedWeapon(*player, *level); return true;
    case KeyAction::SKIP_TURN:
        // Both searches come before the remaining energy is given up; update() ends the turn once
        // none is left.
        player->searchForSecrets();
        player->searchForTraps();
        player->loseRemainingEnergy(false);
        return true;
    case KeyAction::DELAY_TURN:
        if (hud) hud->nextPlayableCharacter();
        return true;
    case KeyAction::ZOOM_IN: zoom(4); return true;
    case KeyAction::ZOOM_OUT: zoom(-4); return true;
    default: return toComponents();
    }
}

bool PlayingState::handleMouseButtonDown(Uint8 button, int x, int y) {
    if (ComponentContainer::handleMouseButtonDown(button, x, y)) return true;
    auto const player = HudGame::currentPlayer();
    HudGame* hud = HudGame::getCurrent();
    if (!player || !hud) return false;
    Level* level = player->getCurrentLevel();
    if (hud->getPreparedSpell(*player)) {
        // A right click gives the spell up, and so does any click when the hero has no energy left
        // to cast.
        if (button == SDL_BUTTON_RIGHT || player->getEnergy() <= 0) {
            hud->clearPreparedSpell(*player);
            return true;
        }
        if (button != SDL_BUTTON_LEFT) return false;
        // Takes the target from the click itself, since the keys may have moved it away from the
        // pointer since the last motion.
        handleMouseMotion(x, y);
        if (!getTarget() || !level) return false;
        hud->castSpell(*player, getWrappedTarget(*level));
        return true;
    }
    if (button == SDL_BUTTON_RIGHT && getTarget() && level) {
        hud->openLoreScreen(getWrappedTarget(*level));
        return true;
    }
    return false;
}

bool PlayingState::handleMouseWheel(int delta) {
    // Widgets under the pointer scroll first. A delta of 1 makes tiles 16 pixels smaller, and the
    // wheel counts as handled either way.
    if (!ComponentContainer::handleMouseWheel(delta)) zoom(-4 * delta);
    return true;
}

// Advances a prepared spell by one step and then decides about the turn. A pass that found a spell
// prepared is not reported as idle, even if the spell was cast or cleared in it.
void PlayingState::update() {
    auto const player = HudGame::currentPlayer();
    HudGame* hud = HudGame::getCurrent();
    if (!player || !hud) return vorrak::updateChangedNothing();
    bool const tooltipWent = dropStaleTileTooltip(*player);
    // The probe may change the hero it watches; its reading alone changes nothing.
    bool acted = false;
    if (probe.isActive()) {
        SessionProbe::Screen shown;
        shown.hintsClosed = hintBox ? hintBox->getClosings() : 0;
        shown.hintsOpened = hintBox ? hintBox->getOpenings() : 0;
        shown.keysTaken = keysTaken;
        shown.keysDropped = gameEngine ? gameEngine->getDroppedKeyPresses() : 0;
        shown.screenChanges = gameEngine ? gameEngine->getScreenChanges() : 0;
        // Each thing of a stack counts: a potion picked up onto a stack the
        // hero carries is a pickup too.
        size_t carried = 0;
        for (auto const& item : hud->findItems(*player)) carried += item ? item->getCount() : 0;
        acted = probe.observe(player, carried, shown);
    }
    std::optional<SpellID::Enum> const prepared = hud->getPreparedSpell(*player);
    if (std::optional<SpellID::Enum> const spell = prepared) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(*spell);
        Level* level = player->getCurrentLevel();
        // A spell without a profile counts as SELF and is cast at once, so it cannot stay prepared
        // waiting for a target.
        SpellTargetType::Enum const kind = profile ? profile->getTargetType() : SpellTargetType::SELF;
        auto const source = hud->getPreparedSpellSource(*player);
        bool const alone = vorrak::Creatures::RunningGameSeam::getCurrent() &&
                           vorrak::Creatures::RunningGameSeam::getCurrent()->getPlayableCharacters().size() == 1;
        // Cases with nothing to aim at: the spell is for the hero, or it is a friendly one that
        // comes from a potion or has no second hero to choose. It is cast on the hero's own tile.
        if (kind == SpellTargetType::SELF ||
            (kind == SpellTargetType::FRIENDLY && ((source && source->getId() == ItemKind::POTION) || alone))) {
            hud->castSpell(*player, player->getPosition());
        } else if (kind == SpellTargetType::ITEM) {
            // The item choice takes over from here, so the spell must not be found prepared again
            // in the next pass. Its source was read above, before this call clears it.
            hud->clearPreparedSpell(*player);
            if (player->getType() != GameObject::PLAYER) {
                refuse(game, Colour(255, 0, 0));
                return;  // this pass ends here, the turn too waits for the next one
            }
            if (!hud->chooseItemFor(*player, *spell, source)) refuse(game, Colour(255, 0, 0));
        } else if (!targetAnnounced && level) {
            game.addLogMessage(Colour(255, 255, 255), StringID("[SPELL_SELECT_TARGET]"));
            selectTarget(*player, *level);
            targetAnnounced = true;
        }
    }
    // Asked again because the spell may have been cast or cleared above; this readies the
    // announcement for the next spell.
    if (!hud->getPreparedSpell(*player)) targetAnnounced = false;
    if (player->getEnergy() <= 0 || !player->isAlive()) {
        hud->endTurn();
    } else if (!acted && !prepared && !tooltipWent) {
        vorrak::updateChangedNothing();  // the hero's turn goes on and nothing was asked: an idle pass
    }
}

// Picks a starting target: an enemy already targeted stays, otherwise four straight lines are
// searched, beginning with the hero's facing and turning clockwise. The first visible enemy found
// wins unless one with a ranged attack turns up.
void PlayingState::selectTarget(PlayableCharacter& character, Level const& level) {
    if (getTarget() && enemyAt(level, getWrappedTarget(level), character)) return;
    setTarget(std::nullopt);
    Renderer* renderer = screenRenderer();
    // Looks as many tiles far as the view is wide, or 16 without a renderer.
    int const reach = renderer ? int(renderer->getViewWidthInTiles()) : 16;
    std::optional<Position2D<short>> found;
    Direction direction = character.getFacing();
    if (direction.getValue() >= Direction::NONE) direction = Direction(Direction::UP);
    for (int turn = 0; turn < 4; ++turn, direction.rotateClockwise()) {
        for (int i = 0; i < reach; ++i) {
            Position2D<short> const p{level.wrap(character.getPosition().x + i * direction.getDx()),
                                      level.wrap(character.getPosition().y + i * direction.getDy())};
            // A tile that blocks sight ends this line only; the other directions are still
            // searched.
            if (level.getTileConst(p).blocksSight()) break;
            auto const enemy = enemyAt(level, p, character);
            if (!enemy) continue;
            if (enemy->isInvisible() && !character.canSeeInvisible()) continue;
            // Enemies found later do not replace the first, so the nearest one in the earliest
            // direction stays.
            if (!found) found = p;
            // A monster that shoots back is the target in any case.
            auto const* monster = dynamic_cast<vorrak::Creatures::Monster const*>(enemy.get());
            if (monster && monster->hasRangedAttack()) {
                found = p;
                // Leaves only this line. With a melee monster in the first direction and an archer
                // in the second, the archer becomes the target, and another archer in a later
                // direction would replace it in turn.
                break;
            }
        }
    }
    // With no enemy in line the hero's own tile is the target, so the cursor keys have a place to
    // start from.
    setTarget(found ? *found : character.getPosition());
}

void PlayingState::moveTarget(Level const& level, int dx, int dy) {
    auto const player = HudGame::currentPlayer();
    // Starts from the current target, or from the hero when there is none.
    Position2D<short> t = getTarget().value_or(player ? player->getPosition() : Position2D<short>{0, 0});
    t.x = short(t.x + dx);
    t.y = short(t.y + dy);
    if (!level.isWrapping()) {
        // Keeps the target off the outermost ring: on a level of size 50 it stays within 1 to 48.
        // On a wrapping level it may run past the edge, and getWrappedTarget() brings it back.
        t.x = short(std::clamp<int>(t.x, 1, level.getSize() - 2));
        t.y = short(std::clamp<int>(t.y, 1, level.getSize() - 2));
    }
    setTarget(t);
}

// Checks the weapon, then the ammunition, then the target, and spends a piece only once an enemy
// is in line. A failed check costs nothing but the message.
void PlayingState::fireRangedWeapon(PlayableCharacter& character, Level const& level) {
    HudGame* hud = HudGame::getCurrent();
    if (!hud || character.getType() != GameObject::PLAYER) return;
    std::shared_ptr<Item> const weapon = character.getEquippedItem(ItemType::RANGED_WEAPON);
    if (!weapon) return refuse(game, Colour(32, 32, 255));
    std::shared_ptr<Item> ammunition;
    for (auto const& item : hud->findItems(character)) {
        if (item && item->getType() == ItemType::AMMO &&
            item->getProperty(ItemProperty(18)) == weapon->getProperty(ItemProperty(18))) {
            ammunition = item;
            break;
        }
    }
    if (!ammunition) return refuse(game, Colour(32, 32, 255));
    // Cleared so that selectTarget() searches the lines afresh and does not keep an enemy targeted
    // earlier.
    setTarget(std::nullopt);
    selectTarget(character, level);
    Position2D<short> const at = getWrappedTarget(level);
    // selectTarget() falls back to the hero's own tile, so the target has to be tested for an
    // enemy before anything is spent.
    if (enemyAt(level, at, character)) {
        // One piece is spent before the shot; the last one leaves the backpack and the bar.
        if (ammunition->getCount() > 1) {
            ammunition->setCount(uint8_t(ammunition->getCount() - 1));
        } else {
            // The local shared pointer keeps the last piece alive after it leaves the backpack, as
            // its effect is read and it is passed to the cast below.
            hud->removeItem(character, ammunition);
            if (QuickBarData* bar = hud->getQuickBar(character)) bar->removeItem(ammunition);
        }
        // The shot is the ammunition's own archery ability.
        hud->prepareSpell(character, SpellID::Enum(ammunition->getProperty(ItemProperty::EFFECT)));
        hud->castSpell(character, at, ammunition);
    } else {
        // No enemy in line: the ammunition is used like any other item, and no piece is taken off
        // here.
        hud->useItem(character, ammunition);
    }
}
