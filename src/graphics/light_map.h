// The light of every tile of the shown level as seen by the character whose turn
// it is. The level view tints each tile's sprites with it; game logic asks it
// whether a tile is lit. Built from the level's ambient light, glowing tiles, the
// characters' lights, lights bound to particles and the viewer's senses; every
// light spreads by a flood fill that sight-blocking tiles stop.
//
// Locks: `mutex` guards the grid, the bound lights and the dirty flag. It is taken
// inside the frame lock for a rebuild (main thread) and inside the particle
// engine's mutex by particle callbacks; so a rebuild copies what it needs of the
// particles under the particle engine's mutex first and takes `mutex` only after
// releasing it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <forward_list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/position.h"
#include "graphics/colour.h"
#include "graphics/game_view.h"
#include "graphics/light_source.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

class Particle;
class ParticleEngine;
namespace vorrak::Creatures {
class Creature;
}

// What the light map reads of a tile. The default fits the level's Tile; other
// tile types (tests) specialise it.
template <typename TileType>
struct LightTileTraits {
    static bool blocksSight(TileType const& tile) { return tile.blocksSight(); }
    static bool isBlocking(TileType const& tile) { return tile.isBlocking(); }
    static bool isWater(TileType const& tile) { return tile.hasFlag(TileFlag::WATER); }
    static bool emitsLight(TileType const& tile) { return tile.emitsLight(); }
    static uint8_t foreground(TileType const& tile) { return tile.foreground; }
    // Radius in tiles and colour of a glowing tile.
    static std::pair<uint8_t, vorrak::graphics::Colour> light(TileType const& tile) {
        auto const l = tile.getLightSource();
        return {l.radius, l.colour};
    }
};

class LightMap {
public:
    // particles: the engine whose mutex guards the particles of bound lights (null
    // when the caller guarantees that nothing moves them during a rebuild).
    explicit LightMap(ParticleEngine* particles = nullptr);

    // The light of a tile; black outside the grid (also before the first rebuild).
    vorrak::graphics::Colour getLight(Position2D<short> const& position) const;
    // Clears in `cells` the bit of every lit tile of a side x side level and
    // keeps the others (black as getLight answers, outside the grid too),
    // under one lock for the lot. The layout is one bit a tile, column by
    // column, each column padded to whole 64-bit words, y in bit y % 64 of the
    // column's word y / 64; a vector of another length is left alone.
    void keepUnlit(int side, std::vector<uint64_t>& cells) const;
    void invalidate();
    // Binds a light to a particle; it follows the particle at each rebuild and goes
    // with it. Does not invalidate the map.
    void addLightSource(std::weak_ptr<Particle> owner, uint8_t radius, vorrak::graphics::Colour const& colour,
                        Position2D<short> const& position);

    // Rebuilds the light of a level for a viewer when the map was invalidated or a
    // bound light's particle has gone. tiles: the level's columns of tiles; exit:
    // the exit tile of the viewer's level. The characters come from the running game.
    // Main thread, inside the frame: the frame lock (the game-state lock) keeps the
    // tiles, the viewer and the characters still while they are read.
    template <typename Grid>
    void recalculate(vorrak::graphics::Colour const& ambient, vorrak::Creatures::Creature const& viewer,
                     Grid const& tiles, bool magicalDarkness, Position2D<short> const& exit);

    // The light a rule reads, made of the game's own state at the moment the rule
    // runs: the same light as drawn, from the characters given (in turn order),
    // but without the lights bound to particles, which move on the picture's clock.
    // No viewer: no senses and no carried lights. Rebuilt only when something it
    // is made of differs from the last settling: the viewer's senses, the carried
    // lights, the ambient light, the darkness, the exit, or `tilesVersion`, which
    // the caller changes whenever a tile's share of the light may have changed.
    // A map is either drawn (recalculate) or settled, never both. Game thread.
    using Characters = std::vector<std::shared_ptr<vorrak::Creatures::Creature>>;
    template <typename Grid>
    void settle(vorrak::graphics::Colour const& ambient, vorrak::Creatures::Creature const* viewer,
                Characters const& characters, Grid const& tiles, bool magicalDarkness, Position2D<short> const& exit,
                uint64_t tilesVersion);

    // Spreads one light into the grid (caller holds `mutex`).
    template <typename Grid>
    void propagate(LightSource const& source, Grid const& tiles, bool magicalDarkness);

    // The side of the grid (tests).
    int getGridSize() const;
    // Number of bound lights (tests).
    size_t getBoundLightCount() const;

private:
    // What the viewer's effects and traits change about the light (light_map.cpp).
    struct ViewerSight {
        Position2D<short> position;
        bool blind = false;
        bool aurora = false;
        bool bright = false;  // TRUE_SIGHT or AURORA
        bool senseEarth = false;
        bool senseWater = false;
        bool acolyte = false;
        bool showsExit = false;  // SPELUNKER or FIND_EXIT
        bool operator==(ViewerSight const&) const = default;
    };
    static ViewerSight sightOf(vorrak::Creatures::Creature const& viewer);

    struct BoundLight {
        std::weak_ptr<Particle> owner;
        LightSource light;
    };
    // What a rebuild copies of a bound light's particle under the engine's mutex.
    struct ParticleState {
        std::shared_ptr<Particle> particle;  // keeps it identifiable during the rebuild
        bool alive = false;
        float x = 0, y = 0, size = 0;
    };

    // Decides whether to rebuild and, if so, copies the particles' states.
    std::optional<std::vector<ParticleState>> prepareRebuild();
    // The lights the characters (in turn order) on the viewer's level carry, and
    // the viewer's night vision, in the order they are spread; a blind viewer's
    // own faint light instead. Read before `mutex` is taken: the running game
    // copies its turn list under a lock of its own.
    static std::vector<LightSource> carriedLights(vorrak::Creatures::Creature const& viewer, ViewerSight const& sight,
                                                  Characters const& characters);
    static Characters runningGameCharacters();
    // The rebuild itself, from what recalculate or settle read.
    template <typename Grid>
    void rebuild(vorrak::graphics::Colour const& ambient, ViewerSight const& sight,
                 std::vector<LightSource> const& carried, Grid const& tiles, bool magicalDarkness,
                 Position2D<short> const& exit, std::vector<ParticleState> const& particleStates);
    // What the last settling was made of.
    struct SettledFrom {
        vorrak::graphics::Colour ambient;
        ViewerSight sight;
        std::vector<LightSource> carried;
        bool magicalDarkness = false;
        Position2D<short> exit;
        uint64_t tilesVersion = 0;
        int size = 0;
        bool operator==(SettledFrom const&) const = default;
    };
    // The exit and the bound lights (caller holds `mutex`).
    void exitAndBoundLights(ViewerSight const& viewer, int size, Position2D<short> const& exit,
                            std::vector<ParticleState> const& particles);
    void growGrid(int size);
    vorrak::graphics::Colour& at(int x, int y) { return columns[size_t(x) * size_t(gridSize) + size_t(y)]; }

    ParticleEngine* particles;
    std::vector<vorrak::graphics::Colour> columns;  // gridSize x gridSize, column by column
    int gridSize = 0;
    std::forward_list<BoundLight> sources;
    bool dirty = true;
    // The unlit tiles of the last keepUnlit, in its layout, kept until the
    // grid changes: monsters that lead others ask on half their turns
    // (guarded by `mutex`).
    mutable std::vector<uint64_t> unlit;
    mutable int unlitSide = -1;
    std::optional<SettledFrom> settled;  // cleared by every rebuild
    mutable std::mutex mutex;

    // Scratch of a rebuild, reused to avoid allocations (guarded by `mutex`).
    std::vector<LightSource> collected;
    struct QueueEntry {
        short x, y;
        float strength;
    };
    std::vector<QueueEntry> queue;
    std::vector<uint32_t> visited;  // stamp per tile: visited by the current propagation
    uint32_t stamp = 0;
};

template <typename Grid>
void LightMap::recalculate(vorrak::graphics::Colour const& ambient, vorrak::Creatures::Creature const& viewer,
                           Grid const& tiles, bool magicalDarkness, Position2D<short> const& exit) {
    auto particleStates = prepareRebuild();
    if (!particleStates) return;
    ViewerSight const sight = sightOf(viewer);
    std::vector<LightSource> const carried = carriedLights(viewer, sight, runningGameCharacters());
    rebuild(ambient, sight, carried, tiles, magicalDarkness, exit, *particleStates);
}

template <typename Grid>
void LightMap::settle(vorrak::graphics::Colour const& ambient, vorrak::Creatures::Creature const* viewer,
                      Characters const& characters, Grid const& tiles, bool magicalDarkness,
                      Position2D<short> const& exit, uint64_t tilesVersion) {
    SettledFrom from;
    from.ambient = ambient;
    if (viewer) {
        from.sight = sightOf(*viewer);
        from.carried = carriedLights(*viewer, from.sight, characters);
    }
    from.magicalDarkness = magicalDarkness;
    from.exit = exit;
    from.tilesVersion = tilesVersion;
    from.size = int(tiles.size());
    {
        std::lock_guard lock(mutex);
        if (settled == from) return;
    }
    rebuild(ambient, from.sight, from.carried, tiles, magicalDarkness, exit, {});
    std::lock_guard lock(mutex);
    settled = std::move(from);
}

template <typename Grid>
void LightMap::rebuild(vorrak::graphics::Colour const& ambient, ViewerSight const& sight,
                       std::vector<LightSource> const& carried, Grid const& tiles, bool magicalDarkness,
                       Position2D<short> const& exit, std::vector<ParticleState> const& particleStates) {
    using vorrak::graphics::Colour;
    using Tile = std::decay_t<decltype(tiles[0][0])>;
    using T = LightTileTraits<Tile>;
    bool const blind = sight.blind;
    bool const aurora = sight.aurora;
    bool const bright = sight.bright;
    bool const senseEarth = sight.senseEarth;
    bool const senseWater = sight.senseWater;
    bool const acolyte = sight.acolyte;

    std::lock_guard lock(mutex);
    settled.reset();
    dirty = false;
    unlitSide = -1;
    int const size = int(tiles.size());
    if (size == 0) return;
    growGrid(size);

    collected.clear();
    if (bright) {
        // Nothing else lights the tiles themselves: no ambient light, no glow.
        Colour const seen = aurora ? Colour(128, 128, 255) : Colour(255, 255, 255);
        for (int x = 0; x < size; ++x) std::fill_n(&at(x, 0), size, seen);
    } else {
        bool const anySense = senseWater || senseEarth || acolyte;
        Colour const base = blind ? Colour() : ambient;  // black plus the ambient light
        for (int x = 0; x < size; ++x) {
            auto const& column = tiles[size_t(x)];
            Colour* out = &at(x, 0);
            for (int y = 0; y < size; ++y) {
                Tile const& tile = column[size_t(y)];
                if (anySense) {
                    Colour light;
                    uint8_t const fg = T::foreground(tile);
                    namespace kinds = vorrak::level::tiles::fg;
                    if (senseWater && (T::isWater(tile) || fg == kinds::WELL || fg == kinds::WATERDROPS ||
                                       fg == kinds::ICE_BLOCK))
                        light.brighten();
                    if (senseEarth && (T::isBlocking(tile) || fg == kinds::BOULDER)) light.brighten();
                    if (acolyte && fg == kinds::SANCTUM) light.brighten();
                    if (!blind) light += ambient;
                    out[y] = light;
                } else {
                    out[y] = base;
                }
                if (!blind && T::emitsLight(tile)) {
                    auto const [radius, colour] = T::light(tile);
                    collected.emplace_back(Position2D<short>{short(x), short(y)}, float(radius), colour);
                }
            }
        }
    }

    collected.insert(collected.end(), carried.begin(), carried.end());
    // A blind viewer sees no exit and no bound lights, and leaves them as they are.
    if (!blind) exitAndBoundLights(sight, size, exit, particleStates);

    for (LightSource const& source : collected) propagate(source, tiles, magicalDarkness);
}

template <typename Grid>
void LightMap::propagate(LightSource const& source, Grid const& tiles, bool magicalDarkness) {
    using Tile = std::decay_t<decltype(tiles[0][0])>;
    using T = LightTileTraits<Tile>;
    int const n = int(tiles.size());
    float const r = source.getRadius();
    auto const& colour = source.getColour();
    int const sx = source.getPosition().x;
    int const sy = source.getPosition().y;
    if (sx < 0 || sy < 0 || sx >= n || sy >= n) return;  // not on this level
    if (r < 1.0f) {
        at(sx, sy) += colour * r;
        return;
    }
    if (visited.size() < size_t(n) * size_t(n)) {
        visited.assign(size_t(n) * size_t(n), 0);
        stamp = 0;
    }
    if (++stamp == 0) {  // wrapped: clear the stamps once
        std::fill(visited.begin(), visited.end(), 0);
        stamp = 1;
    }
    auto const index = [n](int x, int y) { return size_t(x) * size_t(n) + size_t(y); };

    queue.clear();
    queue.push_back({short(sx), short(sy), (magicalDarkness && r > 2.0f) ? r - 1.0f : r});
    visited[index(sx, sy)] = stamp;
    at(sx, sy) += colour;

    // Orthogonal steps first, then the diagonals, in this fixed order.
    static constexpr int dx[8] = {-1, 1, 0, 0, -1, 1, 1, -1};
    static constexpr int dy[8] = {0, 0, -1, 1, -1, 1, -1, 1};
    float const darkness = magicalDarkness ? 0.66f : 1.0f;
    for (size_t head = 0; head < queue.size(); ++head) {
        QueueEntry const entry = queue[head];
        for (int k = 0; k < 8; ++k) {
            int const x = std::abs(entry.x + dx[k] + n) % n;
            int const y = std::abs(entry.y + dy[k] + n) % n;
            uint32_t& seen = visited[index(x, y)];
            if (seen == stamp) continue;
            seen = stamp;
            float const c = entry.strength - (k < 4 ? 2.0f : 2.4142135f);
            if (c > 0.0f && !T::blocksSight(tiles[size_t(x)][size_t(y)])) queue.push_back({short(x), short(y), c});
            float b = (c + 2.0f) / (r + 1.0f);
            b = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
            at(x, y) += colour * (b * darkness);
        }
    }
}
