// The level view: the part of a level that the camera shows, drawn with the light
// of the running game's light map and the viewer's special sight, in four passes:
// tiles, items, water and monsters, playable characters.
//
// Runs on the main thread inside the frame: the frame lock (the game-state lock)
// keeps game logic from changing the tile grid, the monster grid and the creatures
// while they are drawn. The item list has its own lock (taken inside getItemsAt),
// the light map its mutex (inside getLight), the turn list is a copy.
#include <algorithm>
#include <cmath>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "creatures/monster.h"
#include "creatures/trait_id.h"
#include "engine/resource_manager.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile_rules.h"

using vorrak::graphics::Colour;

namespace spells = vorrak::ability;
namespace fg = vorrak::level::tiles::fg;

namespace {

int roundHalfAway(float v) { return int(std::lround(v)); }

bool isBlack(Colour const& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// The sprite of a mimic that a sensing viewer sees through its chest.
Texture* mimicSprite(uint8_t chest) {
    char const* path = nullptr;
    switch (chest) {
        case fg::CHEST: path = "monsters/MONSTER_MIMIC.png"; break;
        case fg::BLUE_CHEST_LOCKED:
        case fg::BLUE_CHEST_OPEN: path = "monsters/MONSTER_MIMIC_ELDER.png"; break;
        case fg::GREEN_CHEST_LOCKED:
        case fg::GREEN_CHEST_OPEN: path = "monsters/MONSTER_MIMIC_ANCIENT.png"; break;
        default: return nullptr;
    }
    return ResourceManager::getTexture(ResourceManager::getTextureID(path));
}

// How many tiles each column of the view holds: the visible tiles come column
// by column, each column top to bottom (getVisibleTiles).
size_t visibleRows(std::vector<VisibleTile> const& visible) {
    size_t rows = 0;
    while (rows < visible.size() && visible[rows].screenX == visible.front().screenX) ++rows;
    return rows;
}

// True when no two visible tiles overlap: every column starts at least a tile's
// width right of the one before, every row a tile's height below.
bool tilesApart(std::vector<VisibleTile> const& visible, size_t rows, int tw, int th) {
    if (rows == 0 || visible.size() % rows != 0) return false;
    for (size_t row = 1; row < rows; ++row)
        if (visible[row].screenY - visible[row - 1].screenY < th) return false;
    for (size_t at = rows; at < visible.size(); at += rows)
        if (visible[at].screenX - visible[at - rows].screenX < tw) return false;
    return true;
}

// The rectangles of the drawing area that no tile for which `opaque` holds
// covers. The visible tiles come column by column, each column top to bottom
// (getVisibleTiles), so the grid's columns and rows can be read off it.
template <typename Opaque>
std::vector<SDL_Rect> uncoveredAreas(int width, int height, std::vector<VisibleTile> const& visible, int tw, int th,
                                     Opaque const& opaque) {
    std::vector<SDL_Rect> areas;
    if (visible.empty()) {
        areas.push_back({0, 0, width, height});
        return areas;
    }
    std::vector<int> columns;
    std::vector<int> rows;
    for (VisibleTile const& entry : visible) {
        if (columns.empty() || columns.back() != entry.screenX) columns.push_back(entry.screenX);
        if (columns.size() == 1) rows.push_back(entry.screenY);
    }
    // Bands of the screen between the grid's columns (and rows), and beyond them.
    auto const gaps = [](std::vector<int> const& starts, int size, int end) {
        std::vector<std::pair<int, int>> spans;
        int covered = 0;
        for (int start : starts) {
            if (start > covered) spans.emplace_back(covered, start);
            covered = std::max(covered, start + size);
        }
        if (covered < end) spans.emplace_back(covered, end);
        return spans;
    };
    for (auto const& [left, right] : gaps(columns, tw, width)) areas.push_back({left, 0, right - left, height});
    // The bands between rows only across the grid's columns: what lies left
    // and right of the grid is blackened once, by the bands above.
    int const gridLeft = std::max(columns.front(), 0);
    int const gridRight = std::min(columns.back() + tw, width);
    if (gridLeft < gridRight)
        for (auto const& [top, bottom] : gaps(rows, th, height))
            areas.push_back({gridLeft, top, gridRight - gridLeft, bottom - top});
    for (VisibleTile const& entry : visible)
        if (!opaque(entry)) areas.push_back({entry.screenX, entry.screenY, tw, th});
    return areas;
}

}  // namespace

void Level::addLightSource(std::shared_ptr<Particle> const& owner, uint8_t radius, Colour const& colour) {
    auto* game = vorrak::graphics::RunningGameView::getCurrent();
    if (!game) return;
    game->getLightMap().addLightSource(owner, radius, colour, {0, 0});
    game->invalidateLightMap();
}

std::vector<VisibleTile> Level::getVisibleTiles(Renderer& renderer, Position2D<float> const& camera) const {
    std::vector<VisibleTile> visible;
    if (size <= 0) return visible;
    float const cx = camera.x;
    float const cy = camera.y;
    float const hw = renderer.getViewWidthInTiles() / 2.0f;
    float const hh = renderer.getViewHeightInTiles() / 2.0f;
    float const tw = float(renderer.getTileWidth());
    float const th = float(renderer.getTileHeight());

    int x0, x1, y0, y1;
    if (wrapping) {
        // Half a tile of margin; the level repeats beyond its edges.
        x0 = int(std::floor(cx - hw - 0.5f));
        x1 = int(std::ceil(cx + hw + 0.5f));
        y0 = int(std::floor(cy - hh - 0.5f));
        y1 = int(std::ceil(cy + hh + 0.5f));
    } else {
        x0 = std::clamp(int(std::trunc(cx - hw)), 0, int(size));
        x1 = std::clamp(int(std::ceil(cx + hw)), 0, int(size));
        y0 = std::clamp(int(std::trunc(cy - hh)), 0, int(size));
        y1 = std::clamp(int(std::ceil(cy + hh)), 0, int(size));
    }
    if (x1 <= x0 || y1 <= y0) return visible;

    LightMap const* lightMap = nullptr;
    if (auto* game = vorrak::graphics::RunningGameView::getCurrent()) lightMap = &game->getLightMap();
    bool const dark = hasModifier(LevelModifier::MAGICAL_DARKNESS);

    visible.reserve(size_t(x1 - x0) * size_t(y1 - y0));
    for (int x = x0; x < x1; ++x) {
        short const wx = wrap(x);
        int const screenX = roundHalfAway((float(x) - cx + hw) * tw);
        for (int y = y0; y < y1; ++y) {
            VisibleTile entry;
            entry.tile = {wx, wrap(y)};
            entry.screenX = screenX;
            entry.screenY = roundHalfAway((float(y) - cy + hh) * th);
            if (lightMap) entry.light = lightMap->getLight(entry.tile);
            if (dark) entry.light /= 2;
            entry.water = tiles[size_t(wx)][size_t(entry.tile.y)].hasFlag(TileFlag::WATER);
            visible.push_back(entry);
        }
    }
    return visible;
}

void Level::draw(Renderer& renderer, Position2D<float> const& camera,
                 vorrak::Creatures::Creature const& viewer) const {
    std::vector<VisibleTile> const visible = getVisibleTiles(renderer, camera);

    // The whole view is one tile batch: sprites and bars go through the
    // compositor, which the renderer closes itself before any draw it does not
    // make (an item's count, a turned sprite).
    int const tw = renderer.getTileWidth();
    int const th = renderer.getTileHeight();
    Colour const white(255, 255, 255);
    bool const sense = viewer.getTraitLevel(TraitID::SENSE_MONSTERS) != 0;

    // 0. Where no tile puts down an opaque picture of its own (beyond the
    // level, unlit tiles, tiles whose base lets the black through, a pixel left
    // between two rounded rows) the frame must be black. The view blackens just
    // those places itself and the frame's clear is skipped, however much of the
    // window the level leaves empty: clearing the whole window first would
    // write every pixel a second time.
    auto const opaque = [&](VisibleTile const& entry) {
        if (isBlack(entry.light)) return false;
        Texture* base = tiles[size_t(entry.tile.x)][size_t(entry.tile.y)].getBaseSprite();
        auto const* sprite = base ? base->getPreparedSprite(tw, th) : nullptr;
        return sprite && sprite->opaque;
    };
    std::vector<SDL_Rect> const uncovered =
        uncoveredAreas(renderer.getWidth(), renderer.getHeight(), visible, tw, th, opaque);
    if (renderer.beginTiles(true))
        for (SDL_Rect const& area : uncovered) renderer.fillRect(area, 0, 0, 0, 255);

    // 1. Tiles, and mimics shown through their chests to a viewer who senses
    // monsters, on top of their own tiles only. Row by row where no two tiles
    // share a pixel (then the order cannot change the picture): the frame is
    // written in the order it lies in memory, which costs far less than a
    // column of short rows spread over the whole picture.
    auto const drawTile = [&](VisibleTile const& entry) {
        Tile const& tile = tiles[size_t(entry.tile.x)][size_t(entry.tile.y)];
        if (!isBlack(entry.light)) tile.draw(renderer, entry.screenX, entry.screenY, tw, th, entry.light);
    };
    size_t const rows = visibleRows(visible);
    if (rows > 0 && tilesApart(visible, rows, tw, th)) {
        size_t const columns = visible.size() / rows;
        for (size_t row = 0; row < rows; ++row)
            for (size_t column = 0; column < columns; ++column) drawTile(visible[column * rows + row]);
    } else {
        for (VisibleTile const& entry : visible) drawTile(entry);
    }
    if (sense)
        for (VisibleTile const& entry : visible) {
            Tile const& tile = tiles[size_t(entry.tile.x)][size_t(entry.tile.y)];
            if (tile.state == 0) continue;
            if (Texture* mimic = mimicSprite(tile.foreground))
                renderer.drawTexture(mimic, float(entry.screenX), float(entry.screenY), float(tw), float(th), white,
                                     255, 0.0f);
        }

    // 2. Items.
    bool const treasureHunter = viewer.getTraitLevel(TraitID::TREASURE_HUNTER) != 0;
    bool const crystalMage = viewer.getTraitLevel(TraitID::CRYSTAL_MAGE) != 0;
    bool const herbalism = viewer.getTraitLevel(TraitID::HERBALISM) != 0;
    auto const tileKey = [this](Position2D<short> const& p) { return size_t(p.x) * size_t(size) + size_t(p.y); };
    // The level's items are gathered once for the whole view (a deep level holds
    // thousands), in list order per tile as getItemsAt gives them.
    std::vector<std::pair<uint32_t, ItemPtr>> itemsInView;
    {
        std::vector<bool> shown(size_t(size) * size_t(size), false);
        for (VisibleTile const& entry : visible) shown[tileKey(entry.tile)] = true;
        for (ItemPtr& item : getItems()) {
            if (!item) continue;
            Position2D<short> const p = item->getPosition();
            if (p.x < 0 || p.y < 0 || p.x >= size || p.y >= size || !shown[tileKey(p)]) continue;
            itemsInView.emplace_back(uint32_t(tileKey(p)), std::move(item));
        }
        std::stable_sort(itemsInView.begin(), itemsInView.end(),
                         [](auto const& a, auto const& b) { return a.first < b.first; });
    }
    for (VisibleTile const& entry : visible) {
        auto const key = uint32_t(tileKey(entry.tile));
        auto const first = std::lower_bound(itemsInView.begin(), itemsInView.end(), key,
                                            [](auto const& held, uint32_t k) { return held.first < k; });
        Colour colour = treasureHunter ? white : entry.light;  // once white, white for the rest of the tile
        for (auto at = first; at != itemsInView.end() && at->first == key; ++at) {
            ItemPtr const& item = at->second;
            if ((crystalMage && item->getId() == ItemKind::CRYSTAL_BLUE) ||
                (herbalism && item->getType() == ItemType::HERB))
                colour = white;
            if (isBlack(colour)) continue;
            item->render(renderer, entry.screenX, entry.screenY, tw, th, colour, 255);
        }
    }

    // 3. Water over the items, then monsters.
    bool const blood = viewer.hasSpellEffect(spells::SpellID::BLOOD_SENSE);
    bool const seeInvisible = viewer.canSeeInvisible();
    bool const ghostHunter = viewer.getTraitLevel(TraitID::GHOST_HUNTER) != 0;
    auto const drawWater = [&](VisibleTile const& entry) {
        if (!entry.water) return;
        Tile const& tile = tiles[size_t(entry.tile.x)][size_t(entry.tile.y)];
        renderer.drawTexture(tile.getBackgroundKind().getTexture(), float(entry.screenX), float(entry.screenY),
                             float(tw), float(th), entry.light, 128, 0.0f);
    };
    for (VisibleTile const& entry : visible) {
        if (!sense && !blood && isBlack(entry.light)) continue;
        drawWater(entry);
        // This level's own grid: a level drawn for a viewer elsewhere shows its own monsters.
        MonsterPtr const& monster = monsters[size_t(entry.tile.x)][size_t(entry.tile.y)];
        if (!monster) continue;
        bool const humanoid = monster->isCreatureType(vorrak::Creatures::CreatureType::HUMANOID);
        if (monster->isInvisible() && !seeInvisible && !monster->hasSpellEffect(spells::SpellID::STATUS_REVEALED) &&
            !(ghostHunter && monster->isCreatureType(vorrak::Creatures::CreatureType::SPIRIT)) && !(blood && humanoid))
            continue;
        Colour colour = entry.light;
        if (sense)
            colour = white;
        else if (blood && humanoid)
            colour.r = 255;
        monster->render(renderer, entry.screenX, entry.screenY, tw, th, colour, 255);
    }

    // 4. Playable characters, the viewer last so that it is drawn on top.
    auto* game = vorrak::graphics::RunningGameView::getCurrent();
    if (!game) {
        renderer.endTiles();
        return;
    }
    auto characters = game->getPlayableCharacters();
    std::stable_partition(characters.begin(), characters.end(),
                          [&](auto const& character) { return character.get() != &viewer; });
    for (auto const& character : characters) {
        if (!character || character->getLevelId() != viewer.getLevelId()) continue;
        auto const at = std::find_if(visible.begin(), visible.end(), [&](VisibleTile const& entry) {
            return entry.tile == character->getPosition();
        });
        if (at == visible.end()) continue;
        drawWater(*at);
        character->render(renderer, at->screenX, at->screenY, tw, th, at->light, 255);
    }
    renderer.endTiles();
}
