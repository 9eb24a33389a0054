/*
 * Gets textures ready before a screen draws them, in two ways. The large stretched pictures are
 * reserved on the calling thread and then made by the engine's thread pool, while small icons are
 * collected into a list that IconsAhead works through in short slices on the drawing thread.
 * menuLogoSize links queueing and waiting: prepareMenuPicture and waitForMenuPicture must ask for
 * the same size, or the wait would concern another picture. IconsAhead keeps its remaining list
 * between calls and refills it from screenIcons only once it is empty.
 */
#include "screens/screen_pictures.h"

#include <algorithm>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/clock.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/inventory_slot.h"
#include "gui/mouse_cursor.h"
#include "items/inventory.h"
#include "items/item.h"
#include "screens/character_info_screen.h"

namespace vorrak::screens {

namespace {

Texture* picture(char const* path) { return ResourceManager::getTexture(ResourceManager::getTextureID(path)); }

// The reservation happens before queueing, and a refusal ends the matter, so no task is queued for
// it. The task captures the scaling read here instead of reading it again, so the picture made
// matches the one reserved even if the quality setting changes meanwhile.
void prepare(Texture* texture, int width, int height) {
    // The scaling the textures get now: read where the screens are made and the quality changes.
    SDL_ScaleMode const scaling = Texture::scalingNow();
    if (!texture || !texture->reserveKeptPicture(width, height, scaling)) return;
    // Made by the engine's workers, which stop (running what is queued) before the textures go.
    gameEngine->threadPool.enqueue([texture, width, height, scaling] { texture->makeReservedPicture(width, height, scaling); });
}

}  // namespace

// Both sides derive from the width, so the window's height has no influence; fractions are cut
// off. A width of 1920 gives 1267 by 480.
SDL_Point menuLogoSize(int screenWidth) {
    return {static_cast<int>(static_cast<float>(screenWidth) * 0.66f),
            static_cast<int>(static_cast<float>(screenWidth) * 0.25f)};
}

void prepareMenuPicture() {
    if (!gameEngine || !gameRenderer) return;
    SDL_Point const logo = menuLogoSize(gameRenderer->getWidth());
    prepare(picture("gamelogo.png"), logo.x, logo.y);
}

void prepareEndOfRunPictures() {
    if (!gameEngine || !gameRenderer) return;
    int const w = gameRenderer->getWidth();
    int const h = gameRenderer->getHeight();
    prepare(picture("deathscreen.png"), w, h);
    prepare(picture("victoryscreen.png"), w, h);
}

std::vector<ScreenIcon> screenIcons(SaveGame const* game) {
    int const screenHeight = MouseCursor::getScreenHeight();
    int const slot = CharacterInfoScreen::slotSizeFor(screenHeight);
    std::vector<ScreenIcon> icons;
    // Drops null textures, those the resource manager does not hold, and duplicates. The first
    // entry for a texture wins along with its side: one added with side 0 keeps 0 even if a later
    // call names a slot size.
    auto add = [&icons](Texture* icon, int side = 0) {
        if (!icon || !ResourceManager::holdsTexture(icon)) return;
        auto const known = std::find_if(icons.begin(), icons.end(), [icon](ScreenIcon const& e) { return e.texture == icon; });
        if (known == icons.end()) icons.push_back({icon, side});
    };
    for (AttributeDefinition const& attribute : attributeDefinitions) add(attribute.icon);
    for (uint8_t kind = 0; kind < ItemType::COUNT; ++kind)
        if (char const* path = InventorySlot::placeholderPath(kind)) add(picture(path), slot);
    int const doll = CharacterInfoScreen::dollSideFor(screenHeight);
    add(picture("inventory_male.png"), doll);
    add(picture("inventory_female.png"), doll);
    add(picture("empty_slot.png"), slot);
    for (char const* path : {"cursor.png", "gui/moneybag.png", "button.png", "close_button.png"}) add(picture(path));
    // The spell book's tab of every school.
    add(traitDefinitions[TraitID::ELEMENTAL_MASTERY].getIcon());
    if (!game) return icons;

    using vorrak::ability::SpellID;
    using vorrak::ability::SpellProfile;
    for (auto const& character : game->getPlayableCharacters()) {
        auto const* hero = dynamic_cast<vorrak::Creatures::Player const*>(character.get());
        if (!hero) continue;
        for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
            SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
            if (!profile || !hero->knowsSpell(SpellID::Enum(id))) continue;
            add(profile->getIcon());
            add(profile->getSchool().getIcon());
        }
        // Empty slots come through here as null items and are skipped. The equipped texture is
        // added without a side, so it is loaded but not scaled ahead.
        auto addItem = [&add, slot](std::shared_ptr<Item> const& item) {
            if (!item) return;
            add(item->getTexture(), slot);
            add(item->getDefinition().getEquippedTexture());
        };
        Inventory const& inventory = hero->getInventory();
        for (auto const& item : inventory.getEquipmentSlots()) addItem(item);
        for (size_t i = 0; i < inventory.getBackpackSize(); ++i) addItem(inventory.getBackpackSlot(i));
    }
    return icons;
}

// Returns the time at which it wants to run again: now while icons remain, otherwise the next
// look. nextLook is set when a look starts, so a look at second 5 allows the next at second 6,
// even if nothing had changed.
int64_t IconsAhead::workUntil(int64_t deadline) {
    if (pending.empty()) {
        int64_t const now = steadyNanoseconds();
        if (now < nextLook) return nextLook;
        nextLook = now + lookGap;
        // Every change of the game happens under the frame lock and moves its
        // count: while it stands, the game shows nothing new to load.
        SaveGame const* game = SaveGame::getCurrent();
        uint64_t const changes = frameChangeCount();
        if (looked && game == lookedAtGame && changes == lookedAtChanges) return nextLook;
        looked = true;
        lookedAtGame = game;
        lookedAtChanges = changes;
        pending = screenIcons(game);
        // The first one is loaded first.
        std::reverse(pending.begin(), pending.end());
    }
    bool const scaledAhead = gameRenderer && gameRenderer->scalesInSoftware();
    while (!pending.empty()) {
        ScreenIcon const icon = pending.back();
        pending.pop_back();
        if (!icon.texture->isLoaded()) icon.texture->load();
        if (scaledAhead && icon.side > 0) icon.texture->getScaledTexture(icon.side, icon.side, true);
        // Checked after the work, so a call with icons pending handles at least one even when its
        // deadline has already passed.
        if (steadyNanoseconds() >= deadline) break;
    }
    return pending.empty() ? nextLook : steadyNanoseconds();
}

void waitForMenuPicture() {
    if (!gameRenderer) return;
    SDL_Point const logo = menuLogoSize(gameRenderer->getWidth());
    if (Texture* texture = picture("gamelogo.png")) texture->waitForKeptPicture(logo.x, logo.y);
}

}  // namespace vorrak::screens
