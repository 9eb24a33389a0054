/*
 * Describes the creature on one map tile in a small panel near the pointer. Each draw looks the
 * tile up afresh, drops creatures the player cannot see, and either asks for the panel's removal
 * or hands the first one left to drawCreatureInfo. That method shows full figures or a
 * placeholder, depending on what the player knows, and takes numbers, icon places and bars from
 * combatFigures, abilityCells and drawBar. Rows are stacked by a running bottom offset; the panel
 * grows afterwards, so a larger size shows from the next draw.
 */
#include "gui/tile_description_tooltip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"
#include "world/level.h"

namespace vorrak::GUI {

using vorrak::Creatures::Creature;
using vorrak::graphics::Colour;

namespace {

Texture* iconOf(AttributeID::Enum id) { return attributeDefinitions[id].icon; }
std::string iconCode(AttributeID::Enum id) { return iconOf(id) ? iconOf(id)->toTextCode() : std::string(); }

// The living monster of the tile first, then the living playable characters there.
std::vector<std::shared_ptr<Creature>> creaturesAt(Level const& level, Position2D<short> const& p) {
    std::vector<std::shared_ptr<Creature>> found;
    auto const& grid = level.getMonsterGrid();
    // The casts turn a negative coordinate into a huge index, so one comparison per axis rejects
    // both ends. The x test must come first because it guards the access to grid[x].
    if (size_t(p.x) < grid.size() && size_t(p.y) < grid[size_t(p.x)].size()) {
        if (auto const& monster = grid[size_t(p.x)][size_t(p.y)]; monster && monster->isAlive()) found.push_back(monster);
    }
    if (auto* running = vorrak::Creatures::RunningGameSeam::getCurrent()) {
        for (auto const& character : running->getPlayableCharacters()) {
            // Levels are compared by address: a character at the same coordinates on another level
            // does not belong to this tile.
            if (character && character->isAlive() && character->getCurrentLevel() == &level && character->getPosition() == p)
                found.push_back(character);
        }
    }
    return found;
}

}  // namespace

TileDescriptionTooltip::TileDescriptionTooltip(Level const& shown, Position2D<short> const& tile) : level(&shown) {
    int const size = std::max<int>(1, shown.getSize());
    // Wraps a tile just past the edge to the opposite side: with size 100, -1 becomes 99 and 100
    // becomes 0. The minimum of 1 above keeps the modulo from dividing by zero.
    position = {short(std::abs(size + tile.x) % size), short(std::abs(size + tile.y) % size)};
    setSize(200.0f, 100.0f);
    Position2D<float> const pointer = MouseCursor::instance().getPosition();
    int const screenWidth = MouseCursor::getScreenWidth(), screenHeight = MouseCursor::getScreenHeight();
    float x = pointer.x, y = pointer.y;
    // 200 and 100 repeat the size set above and must change with it. On a 1280 by 720 screen a
    // pointer too far right gives x = 1068, and one too low gives y = 544, which ends the box 12
    // above the 64 pixels kept free at the bottom.
    if (200.0f + pointer.x >= float(screenWidth)) x = float(screenWidth - 200 - 12);
    if (100.0f + pointer.y >= float(screenHeight - 64)) y = float(screenHeight - 100 - 76);
    GUIComponent::setPosition(int(x), int(y));
}

void TileDescriptionTooltip::draw(Renderer& renderer) {
    auto const player = HudGame::currentPlayer();
    HudGame* game = HudGame::getCurrent();
    bool const seesInvisible = player && player->canSeeInvisible();
    std::vector<std::shared_ptr<Creature>> candidates = creaturesAt(*level, position);
    // Filtering comes before the first creature is chosen, so an invisible monster does not hide a
    // visible character on the same tile. Without a player, invisible creatures are dropped too.
    if (!seesInvisible) std::erase_if(candidates, [](auto const& c) { return c->isInvisible(); });
    // Without a current game the light counts as black, which removes the panel just as an unlit
    // tile does.
    Colour const light = game ? game->getLight(position) : Colour(0, 0, 0);
    if ((light.r == 0 && light.g == 0 && light.b == 0) || candidates.empty()) {
        markForRemoval();
        return;
    }
    renderer.drawTileCursor(position, Colour(255, 255, 0), 128);
    float const x = float(bounds.x), y = float(bounds.y), w = float(bounds.w), h = float(bounds.h);
    renderer.fillRectF(x - 8, y - 8, w + 16, h + 16, Colour(30, 30, 30), 150);
    renderer.fillRectF(x - 4, y - 4, w + 8, h + 8, Colour(10, 10, 20), 150);
    drawCreatureInfo(renderer, *candidates.front());
}

TileDescriptionTooltip::CombatFigures TileDescriptionTooltip::combatFigures(Creature const& creature,
                                                                           Creature const* viewer) {
    if (!viewer || viewer == &creature)
        return {creature.getAttribute(AttributeID::MELEE_HIT_CHANCE), creature.getAttribute(AttributeID::DODGE_CHANCE),
                creature.getAttribute(AttributeID::BLOCK_CHANCE), false};
    auto const against = viewer->getMeleeOdds(creature);
    // The two odds run in opposite directions: if the viewer's hit against the creature is 70, the
    // creature's dodge figure is 30.
    return {creature.getMeleeOdds(*viewer).hit, 100 - against.hit, against.block, true};
}

void TileDescriptionTooltip::drawCreatureInfo(Renderer& renderer, Creature& creature) {
    int const x = bounds.x, y = bounds.y, w = bounds.w;
    Colour const white(255, 255, 255);
    Colour const name = creature.isHostile() ? Colour(255, 0, 0) : Colour(0, 255, 0);
    creature.drawSprite(renderer, x, y, 64, 64, white, 255);
    auto const player = HudGame::currentPlayer();
    int needed = 0;
    int bottom = 0;
    if (player && player->knowsCreature(creature)) {
        int const n = renderer.drawText(creature.getName(), x + 64, y + 4, 4, name, 255);
        needed = renderer.measureText(creature.getName(), 4).width + 68;
        auto const [low, high] = creature.getMeleeDamage(nullptr);
        // The player is set in this branch, so bare ratings appear only when the panel describes
        // the player's own character.
        CombatFigures const figures = combatFigures(creature, player.get());
        char const* const unit = figures.chances ? "%" : "";
        int const a = renderer.drawText(fmt::format("{} {}{} ({}-{})", iconCode(AttributeID::MELEE_HIT_CHANCE), figures.hit,
                                                    unit, low, high),
                                        x + 72, y + 4 + n, 1, white, 255);
        std::string const blockText =
            figures.block > 0 ? fmt::format(" ({} {}%)", iconCode(AttributeID::BLOCK_CHANCE), figures.block) : "";
        renderer.drawText(fmt::format("{} {}{}{}", iconCode(AttributeID::DODGE_CHANCE), figures.dodge, unit, blockText),
                          x + 72, y + 4 + n + a, 1, white, 255);
        bottom = 68;
        bottom += drawBar(renderer, 4, bottom, iconOf(AttributeID::MAX_HEALTH), Colour(100, 0, 0), int16_t(creature.getHitPoints()),
                          creature.getAttribute(AttributeID::MAX_HEALTH));
        // drawBar returns 0 for a maximum of 0 or less, so a creature without armour leaves no gap
        // and the next row moves up.
        bottom += drawBar(renderer, 4, bottom, iconOf(AttributeID::ARMOUR), Colour(150, 150, 150), int16_t(creature.getArmour()),
                          creature.getAttribute(AttributeID::ARMOUR));
        if (creature.getType() == GameObject::MONSTER) {
            auto const& monster = static_cast<vorrak::Creatures::Monster&>(creature);
            std::vector<uint16_t> const abilities =
                vorrak::Creatures::MonsterProfile::get(monster.getMonsterID()).getAbilities();
            AbilityCells const cells = abilityCells(abilities.size(), bounds.w, bottom);
            for (size_t i = 0; i < abilities.size(); ++i) {
                uint16_t const ability = abilities[i];
                // The range is tested before the cast and the lookup. An ability without a profile
                // or icon leaves its cell empty, and the later icons keep their places.
                auto const* profile = ability < vorrak::ability::SpellID::COUNT
                                          ? vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(ability))
                                          : nullptr;
                if (profile && profile->getIcon())
                    renderer.drawTexture(profile->getIcon(), float(x + cells.cells[i].x), float(y + cells.cells[i].y), 32.0f,
                                         32.0f, white, 255, 0.0f);
            }
            bottom = cells.bottom;
        }
        bottom += 8;
        renderer.drawTextCentered(ResourceManager::getString(StringID("[RIGHT_CLICK_FOR_MORE]")), x + w / 2, y + bottom, 1,
                                  white, 128);
    } else {
        renderer.drawText("????", x + 64, y + 4, 5, name, 255);
        std::string const& lore = ResourceManager::getString(StringID("[NEED_MORE_LORE]"));
        int const t = renderer.drawTextCentered(lore, x + w / 2, y + 76, 3, white, 255);
        needed = renderer.measureText(lore, 3).width + 68;
        if (Texture* icon = iconOf(AttributeID::LORE_GAIN))
            renderer.drawTexture(icon, float(x + w / 2 - 16), float(y + t + 76), 32.0f, 32.0f, white, 255, 0.0f);
        // The lore text starts at 76 and takes t, and the 32 pixel icon follows directly, so the
        // content ends at t + 108.
        bottom = t + 108;
    }
    if (needed > bounds.w) setWidth(needed);
    if (bottom >= bounds.h) setHeight(bottom + 4);
}

// Each icon is placed first and the wrap is decided for the one after it, so even a very narrow
// panel gets one icon per row. At width 200, six icons stand at 4 to 164; a seventh goes to 4 on
// the next row, and the bottom is then top + 64.
TileDescriptionTooltip::AbilityCells TileDescriptionTooltip::abilityCells(size_t count, int width, int top) {
    AbilityCells placed;
    int column = 4, row = top;
    for (size_t i = 0; i < count; ++i) {
        placed.cells.push_back({column, row});
        if (column + 64 >= width) {
            row += 32;
            column = 4;
        } else {
            column += 32;
        }
    }
    placed.bottom = count == 0 ? row : row + 32;
    return placed;
}

int TileDescriptionTooltip::drawBar(Renderer& renderer, int dx, int dy, Texture* icon, Colour const& colour, int value,
                                    int maximum) {
    // Leaving here also protects the division by maximum below and gives clamp a valid range.
    if (maximum <= 0) return 0;
    int const shown = std::clamp(value, 0, maximum);
    SDL_Rect outer{bounds.x + dx, bounds.y + dy, bounds.w - 28, 24};
    if (icon) {
        renderer.drawTexture(icon, float(outer.x), float(outer.y), 24.0f, 24.0f, colour, 255, 0.0f);
        outer.x += 28;
    }
    renderer.fillRect(outer, 64, 64, 64, 255);
    // Dividing as float keeps the fraction: an outer width of 172 leaves 168 inside the 2 pixel
    // border, so 25 of 50 fills 84, whereas 168 / 200 in integers would be 0.
    int const filled = int(float(outer.w - 4) / float(maximum) * float(shown));
    renderer.fillRect(SDL_Rect{outer.x + 2, outer.y + 2, filled, 20}, colour.r, colour.g, colour.b, 255);
    renderer.drawTextCentered(fmt::format("{}/{}", shown, maximum), outer.x + outer.w / 2, outer.y + 12, 3, Colour(255, 255, 255),
                              255);
    return 28;
}

}  // namespace vorrak::GUI
