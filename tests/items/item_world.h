// What the item tests stand on: the spell registry, the item kinds and their
// English texts, loaded once per test program, and a recorder of what item
// rules tell the player.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ability/spell_profile.h"
#include "engine/resource_manager.h"
#include "items/item.h"
#include "items/item_events.h"
#include "items/item_kinds.h"
#include "support/test_support.h"

namespace vorrak::testing {

// Loaded again at each call: a test of the process may have cleaned the texts
// and pictures up since (an engine that ends takes its pictures with it).
inline void loadItemWorld() {
    auto const english = std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages" / "english";
    vorrak::testing::LogCapture quiet;  // "Replacing already loaded translation" when they are still there
    ResourceManager::loadLanguageFile(english / "items.txt");
    ResourceManager::loadLanguageFile(english / "spells.txt");
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
}

// A plain item of a kind, without the random parts of createItem.
inline std::shared_ptr<Item> plainItem(ItemID id) { return std::make_shared<Item>(getItemDefinition(id)); }

// Installed while alive: collects the messages and light-map changes.
struct RecordedItemEvents : vorrak::items::ItemEvents {
    struct Line {
        std::string text;
        vorrak::graphics::Colour colour;
    };
    std::vector<Line> lines;
    int lightChanges = 0;

    RecordedItemEvents() { install(this); }
    ~RecordedItemEvents() override { install(nullptr); }
    void message(std::string const& text, vorrak::graphics::Colour const& colour) override {
        lines.push_back({text, colour});
    }
    void lightSourceChanged() override { ++lightChanges; }
};

}  // namespace vorrak::testing
