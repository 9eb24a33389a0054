#include "gui/item_description.h"

#include "gui/screen_edges.h"

#include <algorithm>

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/perk_id.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/frame_pacing.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"
#include "items/item.h"
#include "items/item_ids.h"

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;
using vorrak::graphics::Colour;

namespace {

std::string const& text(std::string const& key) { return ResourceManager::getString(StringID(key)); }

Colour rarityColour(ItemRarity rarity) {
    switch (rarity) {
    case ItemRarity::UNCOMMON: return {0, 255, 0};
    case ItemRarity::RARE: return {255, 0, 255};
    case ItemRarity::LEGENDARY: return {255, 140, 0};
    case ItemRarity::UNIQUE: return {0, 255, 255};
    case ItemRarity::SPECIAL: return {255, 0, 0};
    default: return {255, 255, 255};
    }
}

// A spell effect of an item: 0 and one past the last spell mean none.
SpellProfile const* effectProfile(int value) {
    if (value <= 0 || value >= int(SpellID::COUNT)) return nullptr;
    return SpellProfile::getSpellProfile(SpellID::Enum(value));
}

bool viewerHasTrait(TraitID::Enum trait) {
    auto const viewer = vorrak::GUI::HudGame::currentPlayer();
    return viewer && viewer->getTraitLevel(trait) != 0;
}

bool viewerHasPerk(PerkID::Enum perk) {
    auto const viewer = vorrak::GUI::HudGame::currentPlayer();
    return viewer && viewer->hasPerk(perk);
}

std::string const& itemDescriptionTraitName(TraitID::Enum trait) { return traitDefinitions[trait].getName(); }

}  // namespace

StringID getItemTypeStringID(ItemType::Enum type) {
    static char const* const keys[ItemType::COUNT] = {
        "[ITEM_TYPE_LIGHT]", "[ITEM_TYPE_TOOL]",  "[ITEM_TYPE_FOOD]",   "[ITEM_TYPE_WEAPON]", "[ITEM_TYPE_RANGED_WEAPON]",
        "[ITEM_TYPE_AMMO]",  "[ITEM_TYPE_CHEST]", "[ITEM_TYPE_RING]",   "[ITEM_TYPE_HEAD]",   "[ITEM_TYPE_CLOAK]",
        "[ITEM_TYPE_ARMS]",  "[ITEM_TYPE_NECK]",  "[ITEM_TYPE_FEET]",   "[ITEM_TYPE_BELT]",   "[ITEM_TYPE_SHIELD]",
        "[ITEM_TYPE_GEM]",   "[ITEM_TYPE_MAGIC]", "[ITEM_TYPE_HERB]",   "[ITEM_TYPE_OTHER]"};
    return StringID(keys[type < ItemType::COUNT ? type : ItemType::OTHER]);
}

StringID ItemDescription::getItemRarityStringID(ItemRarity rarity) {
    switch (rarity) {
    case ItemRarity::MUNDANE: return StringID("[MUNDANE]");
    case ItemRarity::UNCOMMON: return StringID("[UNCOMMON]");
    case ItemRarity::RARE: return StringID("[RARE]");
    case ItemRarity::LEGENDARY: return StringID("[LEGENDARY]");
    case ItemRarity::UNIQUE: return StringID("[UNIQUE]");
    default: return StringID("[SPECIAL]");
    }
}

std::optional<ItemDescription::Line> ItemDescription::nutritionLine(Item const& item) {
    int const v = item.getProperty(ItemProperty::NUTRITION);
    if (v == 0) return std::nullopt;
    std::string const figure = viewerHasTrait(TraitID::SURVIVALIST)
                                   ? fmt::format("{} ({})", 2 * v, itemDescriptionTraitName(TraitID::SURVIVALIST))
                                   : fmt::format("{}", v);
    return Line{text("[NUTRITION]") + ": " + figure, v > 0 ? Colour(255, 175, 0) : Colour(255, 0, 0)};
}

std::optional<ItemDescription::Line> ItemDescription::hydrationLine(Item const& item) {
    int const v = item.getProperty(ItemProperty::HYDRATION);
    if (v == 0) return std::nullopt;
    if (v > 0 && viewerHasTrait(TraitID::DRUNKARD) && item.getProperty(ItemProperty::EFFECT) != SpellID::INTOXICATE) {
        return Line{fmt::format("{}: {} ({})", text("[HYDRATION]"), v / 2, itemDescriptionTraitName(TraitID::DRUNKARD)), Colour(0, 175, 239)};
    }
    return Line{fmt::format("{}: {}", text("[HYDRATION]"), v), v < 0 ? Colour(255, 0, 0) : Colour(0, 191, 255)};
}

std::optional<ItemDescription::Line> ItemDescription::breakChanceLine(Item const& item) {
    int b = item.getProperty(ItemProperty::BREAK_CHANCE_ON_USE);
    if (b == 0) return std::nullopt;
    std::string suffix;
    ItemID const id = item.getId();
    if (viewerHasPerk(PerkID::WANDLORE) && id >= ItemKind::MAGIC_WAND_COMMON && id <= ItemKind::MAGIC_WAND_ANCIENT) {
        b -= b / 4;
        suffix = fmt::format(" (-25% {})", text("[PERK_WANDLORE]"));
    }
    if (viewerHasTrait(TraitID::THAUMATURGY)) {
        b /= 2;
        suffix += fmt::format(" (-50% {})", itemDescriptionTraitName(TraitID::THAUMATURGY));
    }
    // The pattern comes from the language files; a broken one shows unformatted.
    return Line{vorrak::formatTranslated(StringID("[ITEM_BREAK_CHANCE_ON_USE]"), b) + suffix, Colour(178, 34, 34)};
}

std::optional<ItemDescription::Line> ItemDescription::powerLine(Item const& item) {
    int p = item.getProperty(ItemProperty::EFFECT_POWER);
    if (p == 0) return std::nullopt;
    std::string suffix;
    if (item.getId() == ItemKind::POTION && viewerHasPerk(PerkID::ALCHEMICAL_AUGUMENTATION)) {
        p += p / 2;
        suffix = fmt::format(" (+50% {})", text("[PERK_ALCHEMICAL_AUGUMENTATION]"));
    } else if (item.getId() == ItemKind::SPELL_SCROLL && viewerHasTrait(TraitID::ARCANE_WRITINGS)) {
        p += 15;
        suffix = fmt::format(" (+15 {})", itemDescriptionTraitName(TraitID::ARCANE_WRITINGS));
    }
    return Line{fmt::format("{}: {}{}", text("[ATTRIBUTE_SPELL_POWER]"), p, suffix), Colour(0, 255, 255)};
}

namespace {
// The dark frame drawn around the box.
constexpr int frameWidth = 8;
}  // namespace

ItemDescription::ItemDescription(std::shared_ptr<Item> const& described) : item(described) { setSize(400.0f, 120.0f); }

void ItemDescription::setPosition(int x, int y) {
    int const screenWidth = MouseCursor::getScreenWidth();
    int const screenHeight = MouseCursor::getScreenHeight();
    int const left = x + bounds.w > screenWidth ? x - bounds.w : x;
    int const top = y + 32 + bounds.h > screenHeight ? y - bounds.h : y + 32;
    GUIComponent::setPosition(left, top);
}

void ItemDescription::keepAbove(int edge) {
    aboveEdge = edge;
    if (bounds.y + bounds.h + frameWidth > edge) GUIComponent::setPosition(bounds.x, edge - frameWidth - bounds.h);
}

void ItemDescription::draw(Renderer& renderer) {
    std::shared_ptr<Item> const shown = item.lock();
    if (!shown) {
        markForRemoval();
        return;
    }
    int const X = bounds.x, Y = bounds.y, W = bounds.w, H = bounds.h;
    Colour const white(255, 255, 255);
    // Opaque: a see-through box let text below it (the merchant's price under
    // a gem's "Gem") read through its own lines and its frame.
    renderer.fillRectF(float(X - 8), float(Y - 8), float(W + 16), float(H + 16), Colour(30, 30, 30), 255);
    renderer.fillRectF(float(X - 4), float(Y - 4), float(W + 8), float(H + 8), Colour(10, 10, 20), 255);
    Colour const rarity = rarityColour(shown->getRarity());
    int c = Y;
    auto property = [&](ItemProperty key) { return int(shown->getProperty(key)); };
    bool const unidentified = property(ItemProperty::UNIDENTIFIED) != 0;

    std::string name = shown->getName();
    if (shown->getId() == ItemKind::MUSHROOM && !unidentified) {
        if (SpellProfile const* effect = effectProfile(property(ItemProperty::EFFECT))) name += " (" + effect->getName() + ")";
    }
    c += renderer.drawText(name, X, c, 4, rarity, 255);
    shown->render(renderer, X + W - 90, Y, 90, 90, white, 255);
    std::string const& kind = ResourceManager::getString(getItemTypeStringID(shown->getType()));
    TextSize const kindSize = renderer.measureText(kind, 1);
    renderer.drawText(kind, X + W - kindSize.width, Y + 90, 1, Colour(128, 128, 128), 255);
    c += renderer.drawText(text("[ITEM_RARITY]") + ResourceManager::getString(getItemRarityStringID(shown->getRarity())), X,
                           c, 1, rarity, 255);

    for (auto const& line : {nutritionLine(*shown), hydrationLine(*shown), breakChanceLine(*shown), powerLine(*shown)}) {
        if (line) c += renderer.drawText(line->text, X, c, 1, line->colour, 255);
    }
    if (int const t = property(ItemProperty::CONJURED_TURNS); t > 0) {
        c += renderer.drawText(fmt::format("{}: {}", text("[DURATION]"), t), X, c, 1, Colour(255, 0, 255), 255);
    }
    ItemType::Enum const type = shown->getType();
    if (type == ItemType::MELEE_WEAPON || type == ItemType::RANGED_WEAPON) {
        uint16_t const damage = uint16_t(property(ItemProperty::DAMAGE));
        std::string const& label = text(type == ItemType::MELEE_WEAPON ? "[MELEE_DAMAGE]" : "[RANGED_DAMAGE]");
        c += renderer.drawText(fmt::format("{}: {}-{}", label, damage & 0xFF, damage >> 8), X, c, 1, Colour(148, 148, 148),
                               255);
        if (property(ItemProperty::TWO_HANDED) != 0) c += renderer.drawText(text("[ITEM_IS_TWO_HANDED]"), X, c, 1, white, 255);
        if (property(ItemProperty::FINESSE) != 0) {
            c += renderer.drawText(text("[ITEM_IS_FINESSE]"), X, c, 1, Colour(150, 150, 150), 255);
        }
    }
    if (int const lore = property(ItemProperty::LORE_PERK); lore >= 1 && lore <= int(PerkID::COUNT)) {
        std::string const perk(perkNames[size_t(lore - 1)]);
        Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID(fmt::format("perks/PERK_{}.png", perk)));
        renderer.drawTexture(picture, float(X), float(c), 90.0f, 90.0f, white, 255, 0.0f);
        renderer.drawText(text(fmt::format("[PERK_{}]", perk)), X + 94, c + 22, 3, Colour(255, 255, 0), 255);
        std::string description = text(fmt::format("[PERK_{}_DESCRIPTION]", perk));
        vorrak::GUI::HudGame* game = vorrak::GUI::HudGame::getCurrent();
        std::string const group = game ? game->getPerkTypeName(uint8_t(lore - 1)) : std::string();
        if (!group.empty()) description = fmt::format("=={}==\n{}", text(fmt::format("[{}]", group)), description);
        c += 90 + renderer.drawText(description, X, c + 90, 1, white, 255, W);
    }

    int d = c + 16;
    if (unidentified) {
        d += renderer.drawText(text("[ITEM_IS_UNIDENTIFIED]"), X, d, 1, white, 255, W - 90);
    } else if (SpellProfile const* effect = effectProfile(property(ItemProperty::EFFECT))) {
        SpellSchool const school = effect->getSchool();
        if (type == ItemType::MAGIC && school == SpellSchool::SPECIAL) {
            d += renderer.drawText(effect->getName(), X, d, 4, school.getColour(), 255, W);
        } else if (type == ItemType::MAGIC) {
            renderer.drawTexture(school.getIcon(), float(X), float(c + 8), 32.0f, 32.0f, school.getColour(), 255, 0.0f);
            d += renderer.drawText(effect->getName(), X + 40, d, 4, school.getColour(), 255, W - 90);
        } else if (type == ItemType::HERB) {
            renderer.drawTexture(effect->getIcon(), float(X), float(c + 8), 32.0f, 32.0f, white, 255, 0.0f);
            d += renderer.drawText(effect->getName(), X + 40, d, 4, Colour(255, 0, 255), 255, W - 90);
        }
        d += renderer.drawText(effect->getDescription(), X, d, 1, white, 255, W - 90);
    }
    d += 16;
    for (auto const& bonus : shown->getAttributes()) {
        std::string const& attribute =
            bonus.attribute < AttributeID::COUNT ? attributeDefinitions[bonus.attribute].getName() : std::string();
        d += renderer.drawText(fmt::format("{:+} {}", bonus.value, attribute), X, d, 1,
                               bonus.value > 0 ? white : Colour(255, 0, 0), 255, W);
    }
    if (std::optional<WeaponEnchantment> const brand = shown->getEnchantment()) {
        std::string const name(weaponEnchantmentNames[size_t(*brand)]);
        d += 16;
        d += renderer.drawText(text(fmt::format("[{}]", name)), X, d, 1, Colour(255, 215, 0), 255);
        d += renderer.drawText(text(fmt::format("[{}_DESCRIPTION]", name)), X, d, 1, Colour(255, 20, 147), 255, W);
    }

    int tw = 0, th = 0;
    std::string const weight = fmt::format("{}: {:.2f}", text("[ITEM_WEIGHT]"), double(uint16_t(shown->getTotalWeight())) * 0.01);
    renderer.getTextSize(weight, &tw, &th, 1);
    renderer.drawText(weight, X, Y + H - th, 1, Colour(150, 150, 150), 255);
    int vw = 0, vh = 0;
    std::string const value = fmt::format("{}: {}", text("[ITEM_VALUE]"), shown->getPrice());
    renderer.getTextSize(value, &vw, &vh, 1);
    renderer.drawText(value, X + W - vw, Y + H - vh, 1, Colour(255, 255, 0), 255);
    // The box grows to what it holds and stays inside the screen with its frame
    // (and above the widget it was opened over).
    // The weight and the value go below the text and below the picture's kind
    // label (a gem has little text: the value ran over its kind).
    int const above = std::max(d, Y + 90 + kindSize.height);
    if (above - Y + vh > H) setHeight(above - Y + vh);
    if (aboveEdge && bounds.y + bounds.h + frameWidth > *aboveEdge) bounds.y = *aboveEdge - frameWidth - bounds.h;
    SDL_Point const inside = vorrak::GUI::insideScreenAboveQuickBar(bounds, frameWidth);
    GUIComponent::setPosition(inside.x, inside.y);
    // This frame was drawn with the old bounds, and an idle screen draws no
    // other by itself: the frame that shows the box as it now is is asked for.
    if (bounds.x != X || bounds.y != Y || bounds.h != H) vorrak::frameRequests().requestFrame();
}
