#include "screens/session_probe.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "engine/log.h"
#include "items/item.h"
#include "items/item_hero.h"
#include "world/level.h"

using vorrak::Creatures::PlayableCharacter;

namespace {

bool environmentSet(char const* name) {
    char const* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
}

// Rows top to bottom joined by '/', one character a cell: '#' blocks movement,
// '+' is a closed door that is neither hidden nor locked, '*' has items lying
// on it, '.' is free.
std::string layout(Level const& level) {
    int const size = level.getSize();
    std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (!tile.isBlocking()) continue;
            bool const door = tile.isDoor() && (tile.state & (TileState::CONCEALED | TileState::LOCKED)) == 0;
            rows[size_t(y)][size_t(x)] = door ? '+' : '#';
        }
    for (auto const& item : level.getItems()) {
        Position2D<short> const& at = item->getPosition();
        if (level.isInGrid(at.x, at.y) && rows[size_t(at.y)][size_t(at.x)] == '.') rows[size_t(at.y)][size_t(at.x)] = '*';
    }
    std::string joined;
    for (auto const& row : rows) joined += (joined.empty() ? "" : "/") + row;
    return joined;
}

// The living monsters hostile to the hero, as a player sees them on the map
// "x,y" pairs joined by spaces (none: "-").
std::string monstersAround(Level& level, PlayableCharacter const& hero) {
    std::string list;
    auto& grid = level.getMonsterGrid();
    for (size_t x = 0; x < grid.size(); ++x)
        for (size_t y = 0; y < grid[x].size(); ++y) {
            auto const& monster = grid[x][y];
            if (!monster || !monster->isAlive() || monster->isHostile() == hero.isHostile()) continue;
            // Appended piece by piece: GCC 12 warns (wrongly) about the string
            // copy that "literal" + text inlines at -O2.
            if (!list.empty()) list += ' ';
            list += std::to_string(x);
            list += ',';
            list += std::to_string(y);
        }
    return list.empty() ? "-" : list;
}

}  // namespace

std::optional<uint64_t> testGameSeed() {
    char const* value = std::getenv("VORRAK_TEST_SEED");
    if (!value || !*value) return std::nullopt;
    char* end = nullptr;
    unsigned long long const seed = std::strtoull(value, &end, 10);
    if (*end != '\0') return std::nullopt;
    return static_cast<uint64_t>(seed);
}

SessionProbe::SessionProbe()
    : logExit(environmentSet("VORRAK_TEST_LOG_EXIT")), frail(environmentSet("VORRAK_TEST_FRAIL")) {}

bool SessionProbe::observe(std::shared_ptr<PlayableCharacter> const& current, size_t carried, Screen screen) {
    if (!isActive() || !current || !current->isAlive()) return false;
    bool changed = false;
    if (frail && std::none_of(weakened.begin(), weakened.end(),
                              [&](auto const& hero) { return hero.lock() == current; })) {
        weakened.push_back(current);
        changed = current->getHitPoints() > 1;
        if (changed) current->setHitPoints(1);
    }
    Level* level = current->getCurrentLevel();
    if (!logExit || !level) return changed;
    // Each opening and each closing in turn: a script that pressed Escape on a
    // hint waits for its closing, however briefly the hint was shown.
    while (hintsClosedTold < screen.hintsClosed || hintsOpenedTold < screen.hintsOpened) {
        bool const opening = hintsOpenedTold == hintsClosedTold;
        writeLogf(LogLevel::DEBUG, "Test: hint box {}", opening ? "open" : "closed");
        ++(opening ? hintsOpenedTold : hintsClosedTold);
    }

    auto const* hero = dynamic_cast<vorrak::items::ItemHero const*>(current.get());
    Seen const now{current,
                   current->getLevelId(),
                   current->getPosition(),
                   current->getHitPoints(),
                   current->getEnergy(),
                   carried,
                   hero ? hero->getGold() : 0,
                   screen.keysTaken,
                   screen.keysDropped,
                   screen.screenChanges};
    if (now == last) return changed;
    if (!now.sameHero(last) || now.levelId != last.levelId) {
        writeLogf(LogLevel::DEBUG, "Test: level {} (depth {}, size {}) exit at ({}, {}), map {}", level->getLevelId(),
                  level->getDepth(), level->getSize(), level->getExit().x, level->getExit().y, layout(*level));
    }
    writeLogf(LogLevel::DEBUG,
              "Test: {} at ({}, {}) on level {}, {} hit points, {} energy, carrying {} items, {} gold, {} keys, "
              "{} dropped, screen {}, monsters {}",
              current->getName(), now.position.x, now.position.y, now.levelId, now.hitPoints, now.energy, carried,
              now.gold, now.keysTaken, now.keysDropped, now.screenChanges, monstersAround(*level, *current));
    last = now;
    return changed;
}
