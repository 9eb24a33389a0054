/*
 * Builds the screen that lists a character's usable abilities and traits and, for the player,
 * perks and lore. The constructor lays everything out once: it gathers the abilities, sorts them
 * by name and turns each into a button, and it places later components by the position and size of
 * earlier ones, so the order of its steps matters. Mouse motion stores the pointer and clears the
 * tooltip before the components see the event; a hovered ability button then sets a new
 * description. The character is held by pointer and must outlive the screen.
 */
#include "screens/ability_screen.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "creatures/player.h"
#include "creatures/trait_id.h"
#include "engine/format_translated.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/perk_widgets.h"
#include "gui/progress_bar.h"
#include "gui/quickbar_button.h"
#include "gui/screen_edges.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "gui/trait_button.h"
#include "screens/perk_selection_screen.h"

namespace vorrak::GameStates {

namespace {

using ability::SpellID;
using ability::SpellProfile;
using ability::SpellSchool;

constexpr FontSize headingFont = 6;
constexpr FontSize lorePerksFont = 5;
constexpr FontSize pendingFont = 4;
constexpr int descriptionOffset = 32;
constexpr vorrak::graphics::Colour loreColour{255, 215, 0};

// An ability without a profile gets an empty name, so it sorts to the top of the list instead of
// being dropped.
std::string abilityName(SpellID::Enum ability) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(ability);
    return profile ? profile->getName() : std::string();
}

}  // namespace

// Collects abilities from the character's type, traits and effects as they are at the time of the
// call. Nothing here removes duplicates: an ability granted by two rules would be listed twice, so
// keep the rules disjoint.
std::vector<SpellID::Enum> AbilityScreen::gatherAbilities(Creatures::PlayableCharacter const& character) {
    std::vector<SpellID::Enum> found{SpellID::OPEN_MAP, SpellID::EXAMINE_TILE, SpellID::STEALTH};
    if (character.getType() == GameObject::PLAYER) {
        found.insert(found.end(), {SpellID::MIX_POTIONS, SpellID::BURN_SPIDERWEBS, SpellID::AUTO_DISARM_TRAPS});
    }
    auto const has = [&character](TraitID::Enum trait) { return character.getTraitLevel(trait) != 0; };
    struct ByTrait {
        TraitID::Enum trait;
        // The arrays behind these lists live as long as byTrait itself. A row copied out of this
        // function would point at dead storage.
        std::initializer_list<SpellID::Enum> abilities;
    };
    // Holds the grants that depend on one trait alone, at any nonzero level. Grants that need a
    // second condition or a search are handled below the loop.
    ByTrait const byTrait[] = {
        {TraitID::BLACKSMITHING, {SpellID::REPAIR_EQUIPMENT, SpellID::ENCHANT_WEAPON}},
        {TraitID::VAMPIRISM, {SpellID::BLOOD_SENSE, SpellID::BAT_SHAPE}},
        {TraitID::ALCHEMY, {SpellID::BREW_POTION}},
        {TraitID::ARCANE_WRITINGS, {SpellID::SCRIBE_SCROLL}},
        {TraitID::DRUNKEN_MASTER, {SpellID::BREWERY}},
        {TraitID::SPELL_WEAVING, {SpellID::WEAVE_MAGIC}},
        {TraitID::GODDESS_OF_HEALING, {SpellID::BLESSING_OF_HEALTH}},
        {TraitID::GOD_OF_WAR, {SpellID::BLESSING_OF_WAR}},
        {TraitID::GOD_OF_WEALTH, {SpellID::BLESSING_OF_WEALTH}},
        {TraitID::GOD_OF_SECRETS, {SpellID::BLESSING_OF_SECRETS}},
        {TraitID::GOD_OF_MAGIC, {SpellID::BLESSING_OF_MAGIC}},
        {TraitID::GODDESS_OF_WISDOM, {SpellID::BLESSING_OF_WISDOM}},
        {TraitID::CHARISMA, {SpellID::DIPLOMACY}},
        {TraitID::FLETCHERY, {SpellID::FLETCHING}},
        {TraitID::ARCANE_SHOT, {SpellID::ARCANE_SHOT}},
    };
    for (ByTrait const& row : byTrait) {
        if (has(row.trait)) found.insert(found.end(), row.abilities);
    }
    if (has(TraitID::FIGHTING_STYLES)) {
        // Fighting styles are found by their school, so a new profile of the COMBAT_STYLE school
        // appears here without a table row. Ids without a profile are skipped.
        for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
            SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
            if (profile && profile->getSchool() == SpellSchool::COMBAT_STYLE) found.push_back(SpellID::Enum(id));
        }
    }
    if (has(TraitID::MYSTIC)) {
        found.push_back(SpellID::MYSTIC_ATTACK);
        // NO_MAGIC withholds only the power; the mystic attack stays available.
        if (!has(TraitID::NO_MAGIC)) found.push_back(SpellID::MYSTIC_POWER);
    }
    if (has(TraitID::THAUMATURGY)) found.push_back(SpellID::THAUMATURGY);
    if (has(TraitID::THIEVERY)) found.push_back(SpellID::PICK_POCKETS);
    if (has(TraitID::SECOND_WIND)) found.push_back(SpellID::SECOND_WIND);
    if (has(TraitID::CLIMBING)) found.push_back(SpellID::CLIMB);
    if (character.hasSpellEffect(SpellID::STATUS_SUMMONED)) found.push_back(SpellID::DISMISS_SUMMON);
    return found;
}

AbilityScreen::AbilityScreen(Creatures::PlayableCharacter& shown) : GameState(true), character(&shown) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(StringID("[ACTIVATE_SKILL_SCREEN]"), headingFont);
    title->setPosition(4, 4);
    addComponent(title);

    abilityList = std::make_shared<ScrollableComponentList>();
    abilityList->setPosition(20, 20);
    abilityList->setSize(float(w) * 0.35f, float(h) * 0.6f);
    // Byte order of the translated names; a name that begins another comes first.
    std::vector<std::pair<std::string, SpellID::Enum>> named;
    for (SpellID::Enum ability : gatherAbilities(shown)) named.emplace_back(abilityName(ability), ability);
    // Only the names are compared, so abilities with equal names, including empty ones, keep the
    // order in which they were gathered.
    std::stable_sort(named.begin(), named.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    for (auto const& [name, ability] : named) addActivatableAbility(ability);
    addComponent(abilityList);

    auto traitsLabel = std::make_shared<Label>(StringID("[TRAITS]"), headingFont);
    traitsLabel->setPosition(int(float(w) * 0.5f), 4);
    addComponent(traitsLabel);

    traitList = std::make_shared<ScrollableComponentList>();
    traitList->setPosition(traitsLabel->getX(), abilityList->getY());
    traitList->setSize(float(w) * 0.4f, float(h - 80));
    // The uint8_t counter needs TraitID::COUNT to be at most 255; with a larger count it would
    // wrap to 0 and the loop would never end.
    for (uint8_t id = 0; id < TraitID::COUNT; ++id) {
        if (shown.getTraitLevel(TraitID::Enum(id)) != 0)
            traitList->addComponent(std::make_shared<TraitButton>(TraitID::Enum(id), nullptr));
    }

    // For a playable character that is not a Player the cast gives null, and the perk list, lore
    // bar and perk button are not made.
    if (auto* player = dynamic_cast<Creatures::Player*>(&shown)) {
        // Shortened before the heading below is placed from its height. On a screen 768 high the
        // list becomes 307 high, and with its top at 20 the heading goes to 20 + 307 + 64 = 391.
        traitList->setHeight(int(float(h) * 0.4f));

        auto lorePerks = std::make_shared<Label>(StringID("[LORE_PERKS]"), lorePerksFont);
        lorePerks->setColour(255, 255, 0);
        lorePerks->setPosition(traitsLabel->getX(), traitList->getY() + traitList->getHeight() + 64);
        addComponent(lorePerks);

        // Made before the bar because its height decides how low the bar may stand; it gets its
        // own position only once the bar has one.
        pendingLabel = std::make_shared<Label>(
            formatTranslated(StringID("[UNSPENT_LORE_PERKS]"), int(player->getPendingPerkChoices())), pendingFont);
        // The lore bar stands at H - 120 where the line below it still ends
        // above the quick bar and its buttons; higher where it would not (at
        // 1024 x 768 the quick bar cut the line's lower half).
        float const barHeight = 32.0f;
        // Example: with a screen height of 768, a quick bar top of 700 and a label 20 high, the
        // choices are 648 and 700 - 4 - 20 - 4 - 32 = 640. The smaller, 640, wins; the label then
        // starts at 676 and ends at 696, 4 above the quick bar.
        int const barY = std::min(int(float(h) - 120.0f), vorrak::GUI::quickBarTop(w, h) - 4 - pendingLabel->getHeight() -
                                                              4 - int(barHeight));

        perkList = std::make_shared<ScrollableComponentList>();
        perkList->setPosition(lorePerks->getX(), lorePerks->getY());
        // Needs the position set first, since the height is what remains from there down to 120
        // above the screen's bottom: 257 for a top at 391 and a screen height of 768.
        perkList->setSize(float(traitList->getWidth()), float(h - 120 - perkList->getY()));
        for (uint8_t id = 0; id < PerkID::COUNT; ++id) {
            if (player->hasPerk(PerkID::Enum(id))) perkList->addComponent(std::make_shared<GUI::PerkIcon>(PerkID::Enum(id)));
        }
        addComponent(perkList);

        AttributeDefinition const& loreGain = attributeDefinitions[AttributeID::LORE_GAIN];
        loreBar = std::make_shared<GUI::ProgressBar>(float(player->getLore()), float(player->getLoreForNextPerk()),
                                                     loreGain.icon, loreColour);
        loreBar->setSize(float(w) * 0.4f, barHeight);
        loreBar->setPosition(10, barY);
        loreBar->setTooltipText(fmt::format("{}: {}%", loreGain.getName(), player->getAttribute(AttributeID::LORE_GAIN)));
        addComponent(loreBar);

        pendingLabel->setPosition(loreBar->getX(), loreBar->getY() + loreBar->getHeight() + 4);
        addComponent(pendingLabel);

        if (player->getPendingPerkChoices() != 0) {
            choosePerkButton = std::make_shared<GUI::LearnPerkButton>(std::nullopt);
            choosePerkButton->setSize(48.0f, 48.0f);
            choosePerkButton->centerOn(loreBar->getX() + loreBar->getWidth() / 2,
                                       loreBar->getY() - loreBar->getHeight() - 50, true);
            // The captured player is the same object as the shown character, so the same lifetime
            // rule covers it. Without a game engine the click only closes this screen.
            choosePerkButton->setOnClick([this, player] {
                close();
                if (gameEngine) gameEngine->pushState(std::make_shared<PerkSelectionScreen>(*player));
            });
            addComponent(choosePerkButton);
        }
    }

    // Added only now, when the player's branch can no longer change its height.
    addComponent(traitList);

    quickbar = createQuickbarGUIComponents(true);
    // The skills button closes this screen again.
    quickbar.buttons[QuickbarButtons::SKILLS]->setCallback([this] { close(); });
}

AbilityScreen::~AbilityScreen() = default;

// Needs abilityList to exist already. The button and its entry in abilities are appended together,
// so both follow the sorted order.
void AbilityScreen::addActivatableAbility(SpellID::Enum ability) {
    auto button = std::make_shared<SpellButton>(ability);
    button->setOnLeftClick([ability] { MouseCursor::instance().toggleDraggedSpell(ability); });
    button->setOnRightClick([this, ability] {
        MouseCursor& cursor = MouseCursor::instance();
        // While something is being dragged, a right click only clears the cursor: the screen stays
        // open and no ability is prepared.
        if (cursor.isDragging()) {
            cursor.setDraggedItem(nullptr);
            return;
        }
        // The next line still reads the character through this screen, so close() must not destroy
        // the screen on the spot.
        close();
        character->prepareSpell(ability, nullptr);
    });
    button->setOnHover([this, ability] { showDescription(ability); });
    abilityList->addComponent(button);
    abilities.push_back(ability);
}

// Makes a fresh box for each hover, placed from the last stored pointer position: a pointer at
// 100, 200 puts it at 132, 232.
void AbilityScreen::showDescription(SpellID::Enum ability) {
    auto box = std::make_shared<SpellDescriptionBox>(*character);
    box->setSpell(ability);
    box->setPosition(pointerX + descriptionOffset, pointerY + descriptionOffset);
    setTooltip(box);
}

// The order matters: hover callbacks run during the forwarded call and read pointerX and pointerY,
// so these must be current by then. Clearing the tooltip first removes the old box when the
// pointer leaves a button; clearing it afterwards would wipe out the box a hover has just set.
bool AbilityScreen::handleMouseMotion(int x, int y) {
    pointerX = x;
    pointerY = y;
    setTooltip(nullptr);
    return ComponentContainer::handleMouseMotion(x, y);
}

}  // namespace vorrak::GameStates
