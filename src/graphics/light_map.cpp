/*
 * Holds a square grid with one light colour per tile, answers questions about it, and gathers what
 * a rebuild is made of. For a drawn map the header's recalculate first calls prepareRebuild, then
 * reads the viewer's senses and the characters' lights, and only then rebuilds under the mutex.
 * Within that rebuild, growGrid makes room and exitAndBoundLights adds the particle lights to the
 * list that is spread last. Whatever changes the grid must also reset unlitSide, or keepUnlit goes
 * on answering from its old mask.
 */
#include "graphics/light_map.h"

#include <algorithm>

#include "creatures/attribute_id.h"
#include "creatures/creature.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "items/item.h"

using vorrak::graphics::Colour;

LightMap::LightMap(ParticleEngine* particles) : particles(particles) {}

Colour LightMap::getLight(Position2D<short> const& position) const {
    std::lock_guard lock(mutex);
    // Before the first rebuild gridSize is 0, so this test also keeps the empty vector from being
    // indexed.
    if (position.x < 0 || position.y < 0 || position.x >= gridSize || position.y >= gridSize) return {};
    return columns[size_t(position.x) * size_t(gridSize) + size_t(position.y)];
}

void LightMap::keepUnlit(int side, std::vector<uint64_t>& cells) const {
    if (side <= 0) return;
    auto const n = size_t(side);
    // Rounded up to whole words: a side of 100 takes 2 words a column, 200 in all, and y = 70 is
    // bit 6 of the second word.
    size_t const words = (n + 63) / 64;
    if (cells.size() != n * words) return;
    std::lock_guard lock(mutex);
    if (side != unlitSide) {
        unlit.assign(n * words, 0);
        for (size_t x = 0; x < n; ++x) {
            uint64_t* column = unlit.data() + x * words;
            for (size_t y = 0; y < n; ++y) {
                bool const inGrid = x < size_t(gridSize) && y < size_t(gridSize);
                // The grid test must come first, since it keeps the index inside columns when the
                // level asked about is larger than the grid.
                if (!inGrid || columns[x * size_t(gridSize) + y] == Colour(0, 0, 0))
                    column[y >> 6] |= uint64_t(1) << (y & 63);
            }
        }
        unlitSide = side;
    }
    // The padding bits of the mask are never set, so any that were set in cells are cleared too.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] &= unlit[i];
}

void LightMap::invalidate() {
    std::lock_guard lock(mutex);
    dirty = true;
}

void LightMap::addLightSource(std::weak_ptr<Particle> owner, uint8_t radius, Colour const& colour,
                              Position2D<short> const& position) {
    std::lock_guard lock(mutex);
    // The position given here is never spread: exitAndBoundLights replaces it with the particle's
    // before the light is collected.
    sources.push_front(BoundLight{std::move(owner), LightSource(position, float(radius), colour)});
}

int LightMap::getGridSize() const {
    std::lock_guard lock(mutex);
    return gridSize;
}

size_t LightMap::getBoundLightCount() const {
    std::lock_guard lock(mutex);
    return size_t(std::distance(sources.begin(), sources.end()));
}

void LightMap::growGrid(int size) {
    if (size <= gridSize) return;
    // The grid is square and never shrinks; keep the old columns' light.
    std::vector<Colour> grown(size_t(size) * size_t(size));
    // The stride changes with the side, so each column is moved on its own: growing from 2 to 3,
    // tile (1, 0) goes from index 2 to index 3.
    for (int x = 0; x < gridSize; ++x)
        std::copy_n(&columns[size_t(x) * size_t(gridSize)], gridSize, &grown[size_t(x) * size_t(size)]);
    columns = std::move(grown);
    gridSize = size;
    unlitSide = -1;
}

// Returns nullopt when nothing has to be rebuilt. An empty vector is a different answer: rebuild,
// with no bound lights.
std::optional<std::vector<LightMap::ParticleState>> LightMap::prepareRebuild() {
    std::vector<std::weak_ptr<Particle>> owners;
    {
        std::lock_guard lock(mutex);
        bool needed = dirty;
        // Runs to the end even once a rebuild is certain, because the owners of all bound lights
        // are needed below.
        for (auto const& entry : sources) {
            // An empty owner counts as gone, as does an expired one.
            if (entry.owner.expired()) needed = true;
            owners.push_back(entry.owner);
        }
        if (!needed) return std::nullopt;
    }
    // Positions, sizes and the alive flag change on the particle thread under the
    // engine's mutex; copy them there, before the light map's mutex is taken again.
    std::vector<ParticleState> states;
    states.reserve(owners.size());
    std::unique_lock<std::recursive_mutex> engineLock;
    if (particles) engineLock = particles->lock();
    for (auto const& owner : owners) {
        ParticleState state;
        state.particle = owner.lock();
        if (state.particle) {
            state.alive = state.particle->isAlive();
            state.x = state.particle->getPosition().x;
            state.y = state.particle->getPosition().y;
            state.size = state.particle->getSize();
        }
        // An owner that has expired by now leaves a state with a null particle; exitAndBoundLights
        // looks up only live particles, so it never matches.
        states.push_back(std::move(state));
    }
    return states;
}

LightMap::ViewerSight LightMap::sightOf(vorrak::Creatures::Creature const& viewer) {
    using vorrak::ability::SpellID;
    ViewerSight sight;
    sight.position = viewer.getPosition();
    sight.blind = viewer.hasSpellEffect(SpellID::BLIND);
    sight.aurora = viewer.hasSpellEffect(SpellID::AURORA);
    // AURORA counts as bright as well; the rebuild then uses the aurora flag only to choose the
    // colour.
    sight.bright = viewer.hasSpellEffect(SpellID::TRUE_SIGHT) || sight.aurora;
    sight.senseEarth = viewer.getTraitLevel(TraitID::SENSE_EARTH) != 0 || viewer.hasSpellEffect(SpellID::SENSE_EARTH);
    sight.senseWater = viewer.hasSpellEffect(SpellID::SENSE_WATER);
    sight.acolyte = viewer.getTraitLevel(TraitID::ACOLYTE) != 0;
    sight.showsExit = viewer.getTraitLevel(TraitID::SPELUNKER) != 0 || viewer.hasSpellEffect(SpellID::FIND_EXIT);
    return sight;
}

LightMap::Characters LightMap::runningGameCharacters() {
    auto* game = vorrak::graphics::RunningGameView::getCurrent();
    return game ? game->getPlayableCharacters() : Characters{};
}

std::vector<LightSource> LightMap::carriedLights(vorrak::Creatures::Creature const& viewer, ViewerSight const& sight,
                                                 Characters const& characters) {
    if (sight.blind) return {LightSource(sight.position, 1.0f, Colour(128, 128, 128))};
    std::vector<LightSource> lights;
    // Character lights. Item and effect lights are subtracted scaled from the
    // unscaled light level, and the rest is scaled once more: the game has always
    // balanced its light items this way.
    float const t = 1.0f + 0.01f * float(viewer.getAttribute(AttributeID::PERCEPTION));
    for (auto const& character : characters) {
        if (!character || character->getLevelId() != viewer.getLevelId()) continue;
        auto const& position = character->getPosition();
        float o = float(character->getAttribute(AttributeID::LIGHT_LEVEL));
        if (character->getType() == GameObject::PLAYER) {
            for (auto const& item : character->getEquippedItems()) {
                if (!item) continue;
                float const v = float(item->getAttributeBonus(AttributeID::LIGHT_LEVEL)) * t;
                if (v > 0) {
                    lights.emplace_back(position, v, Colour(255, 165, 150));
                    o -= v;
                }
            }
        }
        for (SpellEffect const& effect : character->getSpellEffects()) {
            float const v = float(effect.getLightRadius()) * t;
            if (v > 0) {
                lights.emplace_back(position, v, effect.getLightColour());
                o -= v;
            }
        }
        // With light level 10, perception 20 and one item of bonus 3, t is 1.2, the item's light
        // gets radius 3.6 and this one (10 - 3.6) * 1.2 = 7.68. Items can take more than the level
        // holds, so the radius is held at 1 or above.
        lights.emplace_back(position, o * t > 1.0f ? o * t : 1.0f, Colour(128, 128, 128));
    }

    if (viewer.getTraitLevel(TraitID::NIGHT_VISION) != 0)
        lights.emplace_back(viewer.getPosition(), 5.0f, Colour(50, 150, 50));
    return lights;
}

void LightMap::exitAndBoundLights(ViewerSight const& viewer, int size,
                                  Position2D<short> const& exit, std::vector<ParticleState> const& particleStates) {
    if (viewer.showsExit) {
        // Tested against the level's side because at() checks nothing. The white replaces the
        // tile's light, and lights spread later add to it.
        if (exit.x >= 0 && exit.y >= 0 && exit.x < size && exit.y < size) at(exit.x, exit.y) = Colour(255, 255, 255);
    }

    // Bound lights follow their particles; lights whose particle is gone or dead go.
    bool missedOne = false;
    sources.remove_if([&](BoundLight& entry) {
        std::shared_ptr<Particle> particle = entry.owner.lock();
        if (!particle) return true;
        // Matched by identity, not by place in the list, since lights may have been bound or
        // dropped after the states were copied.
        auto const state = std::find_if(particleStates.begin(), particleStates.end(),
                                        [&](ParticleState const& s) { return s.particle == particle; });
        if (state == particleStates.end()) {
            // Bound after this rebuild began: its particle was not copied; light it next frame.
            missedOne = true;
            return false;
        }
        if (!state->alive) return true;
        float x = state->x;
        float y = state->y;
        // The position is the sprite's corner, so a larger particle is lit from its middle: size 3
        // at x = 4 gives tile 5. At size 1 or below nothing is shifted.
        float const half = (state->size - 1.0f) / 2.0f;
        if (half > 0) {
            x += half;
            y += half;
        }
        // Wraps at the level's edges: with size 50, -1 becomes 49 and 50 becomes 0. The size must
        // not be 0, which rebuild rules out by returning early.
        short const tx = short(std::abs(int(std::trunc(x)) + size) % size);
        short const ty = short(std::abs(int(std::trunc(y)) + size) % size);
        entry.light.setPosition({tx, ty});
        collected.push_back(entry.light);
        return false;
    });
    // Must come after the rebuild has cleared the flag; set again here, it makes the next
    // prepareRebuild go ahead.
    if (missedOne) dirty = true;
}
