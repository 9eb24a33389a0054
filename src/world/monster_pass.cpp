// A level's share of each turn: a wandering monster may appear, every monster
// acts, a monster banished into the temporal rift may return, and the level's
// hazards may add a flame, an ice block or a poison cloud.
#include <algorithm>
#include <atomic>

#include "ability/spell_kinds.h"
#include "creatures/creature.h"
#include "creatures/monster.h"
#include "creatures/running_game_seam.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/game_view.h"
#include "graphics/particle.h"
#include "world/level.h"
#include "world/level_game_seam.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

using vorrak::Creatures::Monster;
using vorrak::world::LevelGameSeam;

namespace vorrak::world {

namespace {
std::atomic<LevelGameSeam*> currentGame{nullptr};
std::atomic<LevelGameSeam*> runningGame{nullptr};
}

LevelGameSeam* LevelGameSeam::getCurrent() {
    if (LevelGameSeam* installed = currentGame.load(std::memory_order_acquire)) return installed;
    return runningGame.load(std::memory_order_acquire);
}
void LevelGameSeam::setCurrent(LevelGameSeam* game) { currentGame.store(game, std::memory_order_release); }
void LevelGameSeam::setGame(LevelGameSeam* game) { runningGame.store(game, std::memory_order_release); }

}  // namespace vorrak::world

namespace {

constexpr vorrak::graphics::Colour RIFT_MESSAGE_COLOUR{255, 20, 147};

}  // namespace

void Level::processMonsterTurns() {
    // The monsters' own records change (hit points, effects) where the level does not see it.
    noteChange();
    // The turn list cannot change while the monsters have their share of the
    // turn, so every creature query of the pass shares one copy of it.
    passCharacters.emplace();
    if (auto* game = vorrak::Creatures::RunningGameSeam::getCurrent()) *passCharacters = game->getPlayableCharacters();
    struct EndOfPass {
        std::optional<std::vector<std::shared_ptr<vorrak::Creatures::Creature>>>& characters;
        ~EndOfPass() { characters.reset(); }
    } endOfPass{passCharacters};

    // A wandering monster, more likely the deeper the level.
    float chance = float(depth) * (1.0f / 7.0f) + 1.0f;
    if (hasModifier(LevelModifier::MONSTER_SWARM)) chance *= 2.0f;
    if (chance >= globalRandom.uniformReal(0.0f, 1.0f) * 100.0f) spawnRandomMonsters(1, false, 0);

    // Every cell in grid order, read when it is reached: a monster that moved
    // further on in this order acts again there.
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            if (!monsters[x][y]) continue;
            MonsterPtr const monster = monsters[x][y];
            if (monster->isAlive()) {
                monster->takeTurn();
            } else {
                std::lock_guard lock(vorrak::frameLock());
                touchCell(x, y);
                monsters[x][y].reset();
                writeLog(LogLevel::WARNING, "Cleared away monster that was no longer alive and not removed from the level");
            }
        }
    }

    returnFromTemporalRift();

    // The hazard roll is made every pass, with or without hazards.
    int const hazardRoll = vorrak::Creatures::rollRange(1, 100);
    bool const heat = hasModifier(LevelModifier::EXTREME_HEAT);
    bool const cold = hasModifier(LevelModifier::EXTREME_COLD);
    bool const fog = hasModifier(LevelModifier::POISONOUS_FOG);
    if (hazardRoll <= 9 && (heat || cold || fog)) {
        PositionStack free = vorrak::LevelGenerator::getFreePositions(*this);
        auto const place = [&](uint8_t kind) {
            if (free.empty()) return;
            Position2D<short> const p = free.pop();
            std::lock_guard lock(vorrak::frameLock());
            touchCell(p.x, p.y);
            tiles[p.x][p.y].foreground = kind;
        };
        if (heat && !free.empty()) place(TileKind::randomFlames());
        if (cold) place(vorrak::level::tiles::fg::ICE_BLOCK);
        if (fog) place(vorrak::level::tiles::fg::POISON);
    }

    if (auto* game = vorrak::graphics::RunningGameView::getCurrent()) game->invalidateLightMap();
}

void Level::returnFromTemporalRift() {
    auto* game = LevelGameSeam::getCurrent();
    if (!game) return;
    auto& rift = game->getTemporalRiftMonsters();
    if (rift.empty()) return;
    float const chance = float(rift.size()) * 0.01f;
    if (chance < globalRandom.uniformReal(0.0f, 1.0f)) return;

    // The rift opens next to the current player (its coordinates, on this level),
    // on a neighbour where no living creature stands: another hero of the party
    // may stand there, and a monster never lands on a hero. With no such
    // neighbour the monster stays in the rift.
    auto const player = game->getCurrentPlayer();
    if (!player) return;
    Position2D<short> const p = player->getPosition();
    std::vector<Position2D<short>> ring{{short(p.x - 1), p.y}, {short(p.x + 1), p.y}, {p.x, short(p.y - 1)},
                                        {p.x, short(p.y + 1)}};
    globalRandom.shuffle(ring);
    std::optional<Position2D<short>> target;
    for (Position2D<short> const& neighbour : ring) {
        Position2D<short> const q = wrap(neighbour);
        if (isMonsterCellEmpty(q.x, q.y) && isUnoccupied(q.x, q.y) && tiles[q.x][q.y].isWalkable()) {
            target = q;
            break;
        }
    }
    if (!target) return;

    size_t const index = rift.size() == 1 ? 0 : globalRandom.uniformInt<size_t>(0, rift.size() - 1);
    std::shared_ptr<Monster> const monster = rift[index];

    vorrak::Presentation& show = vorrak::presentation();
    show.addLogMessage(vorrak::formatTranslated("[SPELL_TEMPORAL_RIFT_OPENS]", monster->getName()), RIFT_MESSAGE_COLOUR);
    show.playSound(SOUND_TELEPORT);
    // The shared star effect: its jitter never draws the game's generator on the particle thread.
    vorrak::ability::drawStarEffect(*target, {255, 255, 255});
    vorrak::graphics::ParticleProperties riftProperties;
    vorrak::graphics::loadParticleTexture(riftProperties, "time_rift.png");
    riftProperties.position = Position2D<float>{float(target->x), float(target->y)};
    riftProperties.alpha = 255;
    riftProperties.fadeSpeed = 10;
    riftProperties.size = 0.1f;
    riftProperties.growth = 0.1f;
    riftProperties.angle = 0.0;
    riftProperties.rotationSpeed = 16.0f;
    riftProperties.colour = {255, 255, 255};
    show.waitForParticle(show.spawnParticle(riftProperties));

    // The particle's wait lets the party act on nothing, yet the door asks again.
    if (!placeCreature(*monster, *target, Landing::EXACT)) return;
    if (auto it = std::find(rift.begin(), rift.end(), monster); it != rift.end()) rift.erase(it);
}
