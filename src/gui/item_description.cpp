/*
 * Turns an item into coloured lines and draws them as a floating box near the pointer. describe()
 * first gathers the text into an upper column beside the item's picture, an optional perk block
 * and a lower part; draw() then lays it out afresh on each call. Food, water, breakage and power
 * figures come from the item rules applied to the current player, or from the bare property when
 * there is no player. The height is known only after drawing the text, so draw() also grows and
 * moves the box.
 */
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
#include "items/item_figures.h"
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

std::shared_ptr<vorrak::Creatures::PlayableCharacter> viewer() { return vorrak::GUI::HudGame::currentPlayer(); }

std::string const& itemDescriptionTraitName(TraitID::Enum trait) { return traitDefinitions[trait].getName(); }

std::string const& figureSourceName(vorrak::items::FigureSource const& source) {
    if (source.kind == vorrak::items::FigureSource::Kind::TRAIT) return itemDescriptionTraitName(TraitID::Enum(source.id));
    return text(fmt::format("[PERK_{}]", perkNames[source.id]));
}

// " (Survivalist, Dwarven Cooking)": who changed a figure, in the rule's order.
std::string namedSources(std::vector<vorrak::items::FigureSource> const& sources) {
    std::string names;
    for (auto const& source : sources) names += (names.empty() ? "" : ", ") + figureSourceName(source);
    return names.empty() ? names : " (" + names + ")";
}

}  // namespace

StringID getItemTypeStringID(ItemType::Enum type) {
    // Indexed by the enum's value, so the order must follow ItemType and a new type needs its key
    // at the same place; a key left out at the end would be a null pointer. Values outside the
    // table fall back to OTHER.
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

// The item's own property decides whether there is a line and in which colour, while the number is
// what the player would gain. If the rules turn a property of 20 into 30, the line shows 30 and
// names what changed it.
std::optional<ItemDescription::Line> ItemDescription::nutritionLine(Item const& item) {
    int const v = item.getProperty(ItemProperty::NUTRITION);
    if (v == 0) return std::nullopt;
    Colour const colour = v > 0 ? Colour(255, 175, 0) : Colour(255, 0, 0);
    auto const eater = viewer();
    if (!eater) return Line{fmt::format("{}: {}", text("[NUTRITION]"), v), colour};
    vorrak::items::Nourishment const gain = vorrak::items::nourishment(*eater, item);
    return Line{fmt::format("{}: {}{}", text("[NUTRITION]"), gain.food, namedSources(gain.foodBy)), colour};
}

std::optional<ItemDescription::Line> ItemDescription::hydrationLine(Item const& item) {
    int const v = item.getProperty(ItemProperty::HYDRATION);
    auto const drinker = viewer();
    vorrak::items::Nourishment const gain = drinker ? vorrak::items::nourishment(*drinker, item) : vorrak::items::Nourishment{};
    // A mushroom that gives water (fungus juice) has a water line of its own.
    if (v == 0 && gain.juice == 0) return std::nullopt;
    // Juice and ordinary water are added up for the player: 10 and 5 show as 15. Without a player
    // the bare property is shown.
    int const water = drinker ? gain.juice + gain.water : v;
    // Red for negative water comes first; otherwise the slightly darker blue marks a figure that
    // some source has changed.
    Colour const colour = v < 0 ? Colour(255, 0, 0) : !gain.waterBy.empty() ? Colour(0, 175, 239) : Colour(0, 191, 255);
    return Line{fmt::format("{}: {}{}", text("[HYDRATION]"), water, namedSources(gain.waterBy)), colour};
}

// An item with no maximum gets no line. One that is worn out, say 0/50, is shown in red instead of
// grey.
std::optional<ItemDescription::Line> ItemDescription::durabilityLine(Item const& item) {
    int const most = item.getProperty(ItemProperty::MAX_DURABILITY);
    if (most <= 0) return std::nullopt;
    int const now = item.getDurability();
    return Line{fmt::format("{}: {}/{}", text("[DURABILITY]"), now, most), now <= 0 ? Colour(255, 0, 0) : Colour(148, 148, 148)};
}

std::optional<ItemDescription::Line> ItemDescription::breakChanceLine(Item const& item) {
    int const b = item.getProperty(ItemProperty::BREAK_CHANCE_ON_USE);
    if (b == 0) return std::nullopt;
    auto const user = viewer();
    vorrak::items::BreakChance chance;
    // Stands as it is when there is no player; otherwise breakChance replaces the whole result,
    // including the two flags read below.
    chance.percent = b;
    if (user) chance = vorrak::items::breakChance(*user, item);
    std::string suffix;
    // The percentages in these suffixes are fixed text, while chance.percent already holds the
    // result of the rule. If the rule's amounts change, these must change with it. Both suffixes
    // can appear, one after the other.
    if (chance.wandlore) suffix = fmt::format(" (-25% {})", text("[PERK_WANDLORE]"));
    if (chance.thaumaturgy) suffix += fmt::format(" (-50% {})", itemDescriptionTraitName(TraitID::THAUMATURGY));
    // The pattern comes from the language files; a broken one shows unformatted.
    return Line{vorrak::formatTranslated(StringID("[ITEM_BREAK_CHANCE_ON_USE]"), chance.percent) + suffix, Colour(178, 34, 34)};
}

std::optional<ItemDescription::Line> ItemDescription::powerLine(Item const& item) {
    int const p = item.getProperty(ItemProperty::EFFECT_POWER);
    if (p == 0) return std::nullopt;
    auto const caster = viewer();
    vorrak::items::CastPower cast{p, {}};
    if (caster) cast = vorrak::items::castPower(*caster, item);
    std::string suffix;
    for (auto const& source : cast.by) {
        bool const alchemy = source == vorrak::items::FigureSource::perk(PerkID::ALCHEMICAL_AUGUMENTATION);
        // Again fixed text beside a figure that castPower has already worked out. Sources other
        // than the one perk are shown as +15, so a source with another amount needs its own case
        // here.
        suffix += alchemy ? fmt::format(" (+50% {})", figureSourceName(source)) : fmt::format(" (+15 {})", figureSourceName(source));
    }
    return Line{fmt::format("{}: {}{}", text("[ATTRIBUTE_SPELL_POWER]"), cast.power, suffix), Colour(0, 255, 255)};
}

ItemDescription::Content ItemDescription::describe(Item const& shown) {
    Content content;
    Colour const white(255, 255, 255);
    Colour const rarity = rarityColour(shown.getRarity());
    auto property = [&](ItemProperty key) { return int(shown.getProperty(key)); };
    bool const unidentified = property(ItemProperty::UNIDENTIFIED) != 0;
    auto& upper = content.upper;

    std::string name = shown.getName();
    if (shown.getId() == ItemKind::MUSHROOM && !unidentified) {
        if (SpellProfile const* effect = effectProfile(property(ItemProperty::EFFECT))) name += " (" + effect->getName() + ")";
    }
    // The name must stay the first entry: draw() takes front() as the title at the top and runs
    // through the others from index 1.
    upper.push_back({name, rarity, 4});
    upper.push_back({text("[ITEM_RARITY]") + ResourceManager::getString(getItemRarityStringID(shown.getRarity())), rarity});
    // The order of this list is the order of the rows. A figure that doesn't apply comes back
    // empty and leaves no gap.
    for (auto const& line : {nutritionLine(shown), hydrationLine(shown), durabilityLine(shown), breakChanceLine(shown),
                             powerLine(shown)}) {
        if (line) upper.push_back(*line);
    }
    if (int const t = property(ItemProperty::CONJURED_TURNS); t > 0) {
        upper.push_back({fmt::format("{}: {}", text("[DURATION]"), t), Colour(255, 0, 255)});
    }
    ItemType::Enum const type = shown.getType();
    if (type == ItemType::MELEE_WEAPON || type == ItemType::RANGED_WEAPON) {
        // Both ends of the range share 16 bits, the minimum in the low byte: 3077 is 0x0C05 and
        // shows as 5-12. The cast drops any higher bits, so the shift gives at most 255.
        uint16_t const damage = uint16_t(property(ItemProperty::DAMAGE));
        std::string const& label = text(type == ItemType::MELEE_WEAPON ? "[MELEE_DAMAGE]" : "[RANGED_DAMAGE]");
        upper.push_back({fmt::format("{}: {}-{}", label, damage & 0xFF, damage >> 8), Colour(148, 148, 148)});
        if (property(ItemProperty::TWO_HANDED) != 0) upper.push_back({text("[ITEM_IS_TWO_HANDED]"), white});
        if (property(ItemProperty::FINESSE) != 0) upper.push_back({text("[ITEM_IS_FINESSE]"), Colour(150, 150, 150)});
    }
    // The property counts perks from 1, with 0 for none, so 1 means perkNames[0]. That is why
    // COUNT itself is still in range here and 1 is taken off at each use.
    if (int const lore = property(ItemProperty::LORE_PERK); lore >= 1 && lore <= int(PerkID::COUNT)) {
        std::string const perk(perkNames[size_t(lore - 1)]);
        std::string description = text(fmt::format("[PERK_{}_DESCRIPTION]", perk));
        vorrak::GUI::HudGame* game = vorrak::GUI::HudGame::getCurrent();
        std::string const group = game ? game->getPerkTypeName(uint8_t(lore - 1)) : std::string();
        // Without a group name, which includes having no current game, the description goes
        // without its heading line.
        if (!group.empty()) description = fmt::format("=={}==\n{}", text(fmt::format("[{}]", group)), description);
        content.lore = LorePerk{fmt::format("perks/PERK_{}.png", perk),
                                {text(fmt::format("[PERK_{}]", perk)), Colour(255, 255, 0), 3, 94},
                                {description, white, 1, 0, Line::Wrap::FULL}};
    }

    auto& lower = content.lower;
    using Wrap = Line::Wrap;
    // An unidentified item gets a notice in place of its effect's name and description.
    if (unidentified) {
        lower.push_back({text("[ITEM_IS_UNIDENTIFIED]"), white, 1, 0, Wrap::BESIDE_PICTURE});
    } else if (SpellProfile const* effect = effectProfile(property(ItemProperty::EFFECT))) {
        SpellSchool const school = effect->getSchool();
        if (type == ItemType::MAGIC && school == SpellSchool::SPECIAL) {
            lower.push_back({effect->getName(), school.getColour(), 4, 0, Wrap::FULL});
        } else if (type == ItemType::MAGIC) {
            // The indent of 40 leaves room for the 32 pixel icon that draw() puts at the left
            // edge.
            lower.push_back({effect->getName(), school.getColour(), 4, 40, Wrap::BESIDE_PICTURE, 0, school.getIcon(),
                             school.getColour()});
        } else if (type == ItemType::HERB) {
            lower.push_back({effect->getName(), Colour(255, 0, 255), 4, 40, Wrap::BESIDE_PICTURE, 0, effect->getIcon()});
        }
        // Added for an effect on an item of whatever type, although only magic items and herbs get
        // the effect's name as a heading.
        lower.push_back({effect->getDescription(), white, 1, 0, Wrap::BESIDE_PICTURE});
    }
    // Has no text, so draw() adds its 16 pixels of space and prints nothing.
    lower.push_back({"", white, 1, 0, Wrap::NONE, 16});
    for (auto const& bonus : shown.getAttributes()) {
        std::string const& attribute =
            bonus.attribute < AttributeID::COUNT ? attributeDefinitions[bonus.attribute].getName() : std::string();
        // The + in the format writes the sign for gains as well: 3 gives +3 and -2 gives -2, the
        // latter in red.
        lower.push_back({fmt::format("{:+} {}", bonus.value, attribute), bonus.value > 0 ? white : Colour(255, 0, 0), 1, 0,
                         Wrap::FULL});
    }
    if (std::optional<WeaponEnchantment> const brand = shown.getEnchantment()) {
        std::string const brandName(weaponEnchantmentNames[size_t(*brand)]);
        // One name makes both keys, bare for the title and with _DESCRIPTION for the text, so a
        // new enchantment needs both in the language files.
        lower.push_back({text(fmt::format("[{}]", brandName)), Colour(255, 215, 0), 1, 0, Wrap::NONE, 16});
        lower.push_back({text(fmt::format("[{}_DESCRIPTION]", brandName)), Colour(255, 20, 147), 1, 0, Wrap::FULL});
    }
    // The weight is kept in hundredths: 250 shows as 2.50.
    content.weight = {fmt::format("{}: {:.2f}", text("[ITEM_WEIGHT]"), double(uint16_t(shown.getTotalWeight())) * 0.01),
                      Colour(150, 150, 150)};
    content.value = {fmt::format("{}: {}", text("[ITEM_VALUE]"), shown.getPrice()), Colour(255, 255, 0)};
    return content;
}

namespace {
// The dark frame drawn around the box.
constexpr int frameWidth = 8;
}  // namespace

ItemDescription::ItemDescription(std::shared_ptr<Item> const& described) : item(described) { setSize(400.0f, 120.0f); }

// Takes the pointer's position, not the box's corner. The box hangs 32 below the pointer and flips
// to the other side where it would leave the screen: 400 wide at x 1000 on a 1280 screen, it
// starts at 600. The height used is the one known so far, so draw() corrects the place once the
// box has grown.
void ItemDescription::setPosition(int x, int y) {
    int const screenWidth = MouseCursor::getScreenWidth();
    int const screenHeight = MouseCursor::getScreenHeight();
    int const left = x + bounds.w > screenWidth ? x - bounds.w : x;
    int const top = y + 32 + bounds.h > screenHeight ? y - bounds.h : y + 32;
    GUIComponent::setPosition(left, top);
}

void ItemDescription::keepAbove(int edge) {
    // Remembered because the box may still grow, and draw() then has to apply the same limit
    // again. With an edge of 600 and a height of 120, the box starts at 472, leaving 8 for the
    // frame.
    aboveEdge = edge;
    if (bounds.y + bounds.h + frameWidth > edge) GUIComponent::setPosition(bounds.x, edge - frameWidth - bounds.h);
}

void ItemDescription::draw(Renderer& renderer) {
    std::shared_ptr<Item> const shown = item.lock();
    // The box doesn't keep the item alive: once the item is gone, the box asks for its own
    // removal.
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
    // Rebuilt on each call, so the text follows changes to the item and to the current player.
    Content const content = describe(*shown);
    // Returns the height used, which the callers add to their running position. An empty line
    // returns 0, but its icon is drawn first. Lines beside the picture wrap 90 pixels short of the
    // full width to stay clear of it.
    auto put = [&](Line const& line, int at, int iconAt) {
        if (line.icon) renderer.drawTexture(line.icon, float(X), float(iconAt), 32.0f, 32.0f, line.iconTint, 255, 0.0f);
        if (line.text.empty()) return 0;
        int const wrap = line.wrap == Line::Wrap::FULL ? W : line.wrap == Line::Wrap::BESIDE_PICTURE ? W - 90 : 0;
        return renderer.drawText(line.text, X + line.indent, at, line.size, line.colour, 255, wrap);
    };
    int c = Y;
    // The name, then the picture and its kind, then the rest of the column.
    c += put(content.upper.front(), c, c);
    shown->render(renderer, X + W - 90, Y, 90, 90, white, 255);
    std::string const& kind = ResourceManager::getString(getItemTypeStringID(shown->getType()));
    TextSize const kindSize = renderer.measureText(kind, 1);
    renderer.drawText(kind, X + W - kindSize.width, Y + 90, 1, Colour(128, 128, 128), 255);
    for (size_t i = 1; i < content.upper.size(); ++i) c += put(content.upper[i], c, c);
    if (content.lore) {
        Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID(content.lore->picture));
        renderer.drawTexture(picture, float(X), float(c), 90.0f, 90.0f, white, 255, 0.0f);
        // Its height is ignored because the title sits beside the 90 pixel picture, whose height
        // is added in the next step.
        put(content.lore->title, c + 22, c);
        c += 90 + put(content.lore->description, c + 90, c);
    }
    // From here d runs down the lower part while c stays at the end of the upper one, where the
    // icons are placed.
    int d = c + 16;
    for (Line const& line : content.lower) {
        d += line.gapBefore;
        // A spell's icon stands beside its name, level with the end of the column above.
        d += put(line, d, c + 8);
    }

    int tw = 0, th = 0;
    // Measured first because both figures hang from the bottom edge, the weight at the left and
    // the value at the right.
    renderer.getTextSize(content.weight.text, &tw, &th, 1);
    renderer.drawText(content.weight.text, X, Y + H - th, 1, content.weight.colour, 255);
    int vw = 0, vh = 0;
    renderer.getTextSize(content.value.text, &vw, &vh, 1);
    renderer.drawText(content.value.text, X + W - vw, Y + H - vh, 1, content.value.colour, 255);
    // The box grows to what it holds and stays inside the screen with its frame
    // (and above the widget it was opened over).
    // The weight and the value go below the text and below the picture's kind
    // label (a gem has little text: the value ran over its kind).
    int const above = std::max(d, Y + 90 + kindSize.height);
    // With Y at 100, the text ending at 300 and a value 20 high, the box becomes 220 high. It
    // never shrinks here, so shorter text leaves the height as it was.
    if (above - Y + vh > H) setHeight(above - Y + vh);
    // Written straight into bounds, since the call below reads them to bring the box inside the
    // screen.
    if (aboveEdge && bounds.y + bounds.h + frameWidth > *aboveEdge) bounds.y = *aboveEdge - frameWidth - bounds.h;
    SDL_Point const inside = vorrak::GUI::insideScreenAboveQuickBar(bounds, frameWidth);
    // The base method is named on purpose: this class's own setPosition expects a pointer position
    // and would move the box down by another 32.
    GUIComponent::setPosition(inside.x, inside.y);
    // This frame was drawn with the old bounds, and an idle screen draws no
    // other by itself: the frame that shows the box as it now is is asked for.
    if (bounds.x != X || bounds.y != Y || bounds.h != H) vorrak::frameRequests().requestFrame();
}
