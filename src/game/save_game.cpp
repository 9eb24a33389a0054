#include "game/save_game.h"

#include "world/level.h"

std::unique_ptr<SaveGame> SaveGame::current;

SaveGame::SaveGame() = default;
SaveGame::~SaveGame() = default;

SaveGame* SaveGame::getCurrent() { return current.get(); }

void SaveGame::setCurrent(std::unique_ptr<SaveGame> game) {
    std::unique_ptr<SaveGame> previous = std::move(current);
    current = std::move(game);
}

Level* SaveGame::getLevel(uint16_t id) const {
    if (id == 0 || id > levels.size()) return nullptr;
    return levels[id - 1].get();
}

uint16_t SaveGame::addLevel(std::unique_ptr<Level> level) {
    levels.push_back(std::move(level));
    return static_cast<uint16_t>(levels.size());
}

void SaveGame::addLogText(vorrak::graphics::Colour const& colour, std::string const& text) {
    auto line = std::make_shared<LogMessage>(text, colour);
    std::lock_guard lock(logMessagesMutex);
    logMessages.push_back(std::move(line));
}

std::vector<std::shared_ptr<LogMessage>> SaveGame::getLogMessages() const {
    std::lock_guard lock(logMessagesMutex);
    return logMessages;
}
