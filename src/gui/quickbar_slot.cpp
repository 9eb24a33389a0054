/*
 * Holds one quick-bar entry as a variant and answers what it contains, uses it and draws it. An
 * item is held weakly, so the bar does not keep it alive, and the entry turns empty by itself once
 * the item is gone. Comparison, use and drawing go through getItem and getSpell, which return
 * nothing when the entry is of another kind. Use and drawing also depend on the current game
 * screen, for the action and for the player whose state greys a spell.
 */
#include "gui/quickbar_slot.h"

#include "ability/spell_profile.h"
#include "creatures/playable_character.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/quickbar_data.h"
#include "items/item.h"

bool QuickBarSlot::isEmpty() const {
    if (std::holds_alternative<std::monostate>(entry)) return true;
    if (auto const* item = std::get_if<std::weak_ptr<Item>>(&entry)) return item->expired();
    return false;
}

std::shared_ptr<Item> QuickBarSlot::getItem() const {
    // The returned pointer keeps the item alive while the caller works with it. Null means either
    // no item entry or an item that has expired.
    if (auto const* item = std::get_if<std::weak_ptr<Item>>(&entry)) return item->lock();
    return nullptr;
}

std::optional<vorrak::ability::SpellID::Enum> QuickBarSlot::getSpell() const {
    if (auto const* spell = std::get_if<vorrak::ability::SpellID::Enum>(&entry)) return *spell;
    return std::nullopt;
}

bool QuickBarSlot::operator==(QuickBarSlot const& other) const {
    if (auto spell = getSpell()) return other.getSpell() == spell;
    // Both sides must be item entries before the pointers are compared; otherwise an expired item
    // and an empty entry would both give null and count as equal.
    if (std::holds_alternative<std::weak_ptr<Item>>(entry) && std::holds_alternative<std::weak_ptr<Item>>(other.entry)) {
        return getItem() == other.getItem();
    }
    return false;
}

void QuickBarSlot::activate(std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& character) {
    vorrak::GUI::HudGame* game = vorrak::GUI::HudGame::getCurrent();
    if (!character || !game) return;
    // The test is on the stored kind, not on isEmpty, so an expired item ends here without any
    // action.
    if (std::holds_alternative<std::weak_ptr<Item>>(entry)) {
        std::shared_ptr<Item> const item = getItem();
        if (!item) return;
        // Only a player's backpack holds items; an entry whose item went elsewhere
        // (equipped, dropped, sold) is emptied instead of used.
        if (character->getType() == GameObject::PLAYER && game->backpackContains(*character, *item)) {
            game->useItem(*character, item);
        } else {
            clear();
        }
        return;
    }
    if (auto spell = getSpell()) game->prepareSpell(*character, *spell);
}

void QuickBarSlot::draw(Renderer& renderer, int x, int y, int width, int height,
                        vorrak::graphics::Colour const& tint) const {
    if (std::holds_alternative<std::weak_ptr<Item>>(entry)) {
        if (std::shared_ptr<Item> const item = getItem()) item->render(renderer, x, y, width, height, tint, 255);
        return;
    }
    std::optional<vorrak::ability::SpellID::Enum> const spell = getSpell();
    if (!spell) return;
    vorrak::ability::SpellProfile const* profile = vorrak::ability::SpellProfile::getSpellProfile(*spell);
    if (!profile) return;
    float const fx = float(x), fy = float(y), fw = float(width), fh = float(height);
    // Greyed for the player whose turn it is, not for the bar's owner.
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> const player = vorrak::GUI::HudGame::currentPlayer();
    // A spell already cast on this level is tested first, so it shows the mark even when mana is
    // short as well. The mark is drawn second to lie on top of the grey icon.
    if (player && player->wasCastThisLevel(*spell)) {
        renderer.drawTexture(profile->getIcon(), fx, fy, fw, fh, vorrak::graphics::Colour(128, 128, 128), 255, 0.0f);
        Texture* invalid = ResourceManager::getTexture(ResourceManager::getTextureID("gui/status_invalid.png"));
        renderer.drawTexture(invalid, fx, fy, fw, fh, vorrak::graphics::Colour(255, 255, 255), 255, 0.0f);
    } else if (player && player->getMana() < profile->getManaCost(*player)) {
        // The comparison is strict: with a cost of 8, mana 7 darkens the icon and mana 8 draws it
        // in the caller's tint, as does having no current player.
        renderer.drawTexture(profile->getIcon(), fx, fy, fw, fh, vorrak::graphics::Colour(64, 64, 64), 255, 0.0f);
    } else {
        renderer.drawTexture(profile->getIcon(), fx, fy, fw, fh, tint, 255, 0.0f);
    }
}
