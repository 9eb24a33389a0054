// The special skills a character uses on a map tile: opening strong locks,
// fishing, and burning a web away with a torch (with its own target cursor).
#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ability/school_helpers.h"
#include "ability/special_skills.h"
#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

using Creatures::Creature;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using school::sound;

// Carries out three skills aimed at a map tile and registers them as tile-target profiles. Each
// effect receives the caster, a number it leaves unused and the chosen tile; a refusal returns
// false along with an error message, while a fishing try that lands nothing still returns true.
// Tiles are wrapped into the level before they are looked up. The web skill first collects the
// whole connected web, then burns it tile by tile, and it swaps the standard tile cursor for its
// own.
constexpr graphics::Colour SPECIAL_SKILLS_TILES_RED{255, 0, 0};
constexpr graphics::Colour BLUE{32, 32, 255};
constexpr graphics::Colour LIGHT_RED{255, 128, 128};

// Passes greater = true, so openLock also accepts the locks marked needsGreater. The tile is
// wrapped first because openLock rejects a position outside the grid.
bool greaterOpenLock(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    bool const opened = level && openLock(caster, level->wrap(tile), true);
    if (opened) {
        sound(SOUND_LOCK_PICK);
    } else {
        showInvalidTargetMessage();
    }
    return opened;
}

bool fishing(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    // The cast to Player matters because the catch goes through the player's pickUpItem; any other
    // caster is refused here.
    if (!level || !player || !level->getTile(level->wrap(tile)).hasFlag(TileFlag::WATER)) {
        showInvalidTargetMessage();
        return false;
    }
    // Luck 1 gives 0.2 + 0.15 = 0.35, doubled to 0.7 by the survivalist trait. The sum may pass 1
    // without harm, since the draw stays within 0 to 1 and then cannot exceed it.
    float chance = float(caster.getAttribute(AttributeID::LUCK)) * 0.2f + 0.15f;
    if (caster.getTraitLevel(TraitID::SURVIVALIST) != 0) chance *= 2.0f;
    float const draw = globalRandom.uniformReal(0.0f, 1.0f);
    if (draw > chance) {
        sound(SOUND_SPLISH);
        Creatures::logMessage(Creatures::translate("[FISHING_NOTHING]"), BLUE);
        return true;
    }
    // A roll of 96 or more brings boots instead of a fish.
    auto catchOfTheDay = createItem(Creatures::rollRange(1, 100) > 95 ? ItemKind::BOOTS_LEATHER : ItemKind::FOOD_FISH, 1);
    // Without an item the try still counts as made, but nothing is logged.
    if (!catchOfTheDay) return true;
    // The name is taken before the item is handed over, so the message does not depend on what
    // picking up does to it.
    std::string const name = catchOfTheDay->getName();
    player->pickUpItem(catchOfTheDay, false);
    sound(SOUND_SPLASH);
    Creatures::logMessage(formatTranslated("[FISHING_CATCH]", caster.getName(), name), SPECIAL_SKILLS_TILES_RED);
    return true;
}

// The connected web from the tile, in the order of a depth-first search whose
// neighbours are visited in a random order; a wrapping level is followed across
// its border.
std::vector<Position2D<short>> connectedWeb(Level& level, Position2D<short> const& start) {
    std::vector<Position2D<short>> webs;
    // The start is wrapped so that its entry in visited matches the wrapped neighbours compared
    // with it later.
    std::vector<Position2D<short>> stack{level.wrap(start)};
    std::set<std::pair<int, int>> visited{{stack.back().x, stack.back().y}};
    while (!stack.empty()) {
        Position2D<short> const p = level.wrap(stack.back());
        stack.pop_back();
        // The web test comes when a tile is popped, so bare neighbours are pushed once and end
        // there. A start without web gives an empty list.
        if (level.getTile(p).foreground != fg::WEB) continue;
        webs.push_back(p);
        std::array<Position2D<short>, 4> around{{{short(p.x - 1), p.y},
                                                 {short(p.x + 1), p.y},
                                                 {p.x, short(p.y - 1)},
                                                 {p.x, short(p.y + 1)}}};
        // The stack hands back the last tile pushed, so the search goes on from the last web in
        // the shuffled order.
        globalRandom.shuffle(around);
        // Marked by their place in the level, not by the raw step: a web on the
        // border of a wrapping level is reached from both sides and must still
        // be listed (and burn its creatures) once.
        for (Position2D<short> next : around) {
            next = level.wrap(next);
            // Marking at the push, not at the pop, keeps a tile with several web neighbours from
            // being stacked twice.
            if (visited.insert({next.x, next.y}).second) stack.push_back(next);
        }
    }
    return webs;
}

bool burnSpiderwebs(Creature& caster, int, Position2D<short> const& tile) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    auto const torch = player ? player->getEquippedItem(ItemType::LIGHT_SOURCE) : nullptr;
    Level* level = caster.getCurrentLevel();
    // A caster who is no player has no torch here and is refused like one with the wrong light
    // source or a torch whose maximum durability is 0.
    if (!level || !torch || torch->getId() != ItemKind::LIGHT_TORCH || torch->getProperty(ItemProperty::MAX_DURABILITY) <= 0) {
        Creatures::logMessage(Creatures::translate("[SPELL_MISSING_VALID_ITEM]"), BLUE);
        sound(SOUND_ERROR);
        return false;
    }
    // Taken from the kind table rather than the tile, so the fading particle can show the web
    // after the tile is emptied.
    Texture* const webSprite = TileKind::foregroundKinds[fg::WEB].getTexture();
    // The list is complete before the first web is removed; emptying tiles during the search would
    // cut off the webs behind them.
    for (Position2D<short> const& web : connectedWeb(*level, tile)) {
        presentation().playSoundThrottled(SOUND_FLAME);
        school::changeTiles([&] { level->getTile(web).foreground = fg::EMPTY; });
        graphics::ParticleProperties fading = school::particleOn(webSprite, web);
        fading.fadeSpeed = 8;
        presentation().spawnParticle(fading);
        graphics::ParticleProperties spark = school::particleOn("spark.png", web);
        spark.fadeSpeed = 8;
        spark.growth = 0.035f;
        spark.rotationSpeed = 16.0f;
        school::bindLight(caster, presentation().spawnParticle(spark), 2, LIGHT_RED);
        for (auto const& creature : level->getCreaturesAt(web)) {
            // Creatures on the caster's own side are spared.
            if (!creature || creature->isHostile() == caster.isHostile()) continue;
            school::spellDamage(caster, *creature, SpellID::BURN_SPIDERWEBS, Creatures::rollRange(4, 8), DamageType::FIRE);
        }
        school::pause(250);
    }
    std::lock_guard frame(frameLock());  // the HUD shows the torch's wear
    // The wear is 5 per use, however many webs burned. The lock is taken after the loop so that it
    // is not held through the pauses.
    torch->reduceDurability(5);
    return true;
}

// A flame over a web the torch can reach, the plain cursor elsewhere; drawn
// faintly and never red, since a tile without web is merely not worth burning.
void drawBurnCursor(Renderer& renderer, Creature const& caster, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    bool const web = level && level->getTile(level->wrap(tile)).foreground == fg::WEB;
    Texture* cursor = ResourceManager::getTexture(
        ResourceManager::getTextureID(web ? "particles/target_cursor_flame.png" : "cursor.png"));
    float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
    // Offset from the view's corner in tiles, times the tile size: tile 12 with the view starting
    // at 10 and 32 pixel tiles lands at 64.
    renderer.drawTexture(cursor, (float(tile.x) - renderer.getViewLeft()) * w,
                         (float(tile.y) - renderer.getViewTop()) * h, w, h, graphics::Colour{255, 255, 255}, 128);
}

}  // namespace

void defineTileSkills(ProfileStore const& store) {
    using B = TargetingBits;
    // ADJACENT without ALLOW_DIAGONAL leaves the caster's own tile and the four beside it.
    store(std::make_unique<TileTargetSpell>(SpellID::GREATER_OPEN_LOCK, 0, SpellSchool::SPECIAL, 0, false,
                                            std::initializer_list<B::Enum>{B::ADJACENT}, greaterOpenLock));
    store(std::make_unique<TileTargetSpell>(SpellID::FISHING, 0, SpellSchool::SPECIAL, 0, false,
                                            std::initializer_list<B::Enum>{B::STRAIGHT_LINE, B::ADJACENT}, fishing));
    // ALLOW_DIAGONAL widens the reach to all eight neighbours, and the filter refuses a tile
    // without web before the effect runs.
    auto webs = std::make_unique<TileTargetSpell>(
        SpellID::BURN_SPIDERWEBS, 0, SpellSchool::SPECIAL, 0, false,
        std::initializer_list<B::Enum>{B::ADJACENT, B::ALLOW_DIAGONAL},
        [](Level& level, Position2D<short> const& tile) { return level.getTile(level.wrap(tile)).foreground == fg::WEB; },
        burnSpiderwebs);
    // The constructor has already installed the standard tile cursor; this replaces it and must
    // come before the profile is moved away.
    webs->cursorRenderer = drawBurnCursor;
    store(std::move(webs));
}

}  // namespace vorrak::ability
