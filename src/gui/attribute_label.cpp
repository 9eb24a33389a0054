/*
 * Turns a creature's figures into rows of text, colour and tooltip. In AttributeLabel, refresh()
 * is where the value is read; it stores text and colour under textMutex, and draw() paints copies
 * of them without asking the creature again. A click on "+" travels from handleMouseButtonDown()
 * through the button's callback to raise(), which spends the point and calls refresh(). A button
 * that has had its day is only marked by refresh() and is released at the end of the next draw().
 * DamageRangeLabel keeps nothing but its caption and asks the creature for the range at each draw.
 */
#include "gui/attribute_label.h"

#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "creatures/attribute_table.h"
#include "creatures/creature.h"
#include "creatures/damage_type.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "world/direction.h"
#include "world/level.h"

namespace {

// The damage type of each resistance attribute, FIRE_RESISTANCE to MAGIC_RESISTANCE.
constexpr DamageType::Enum resistanceTypes[] = {DamageType::FIRE, DamageType::COLD, DamageType::POISON,
                                                DamageType::LIGHTNING, DamageType::PHYSICAL, DamageType::MAGIC};
// Ids up to and including this one count as primary in the constructor, so the test depends on the
// primary attributes coming first in the AttributeID order.
constexpr uint8_t lastPrimary = AttributeID::MAX_MANA;

// Gives null for a null creature as well as for one that is not a Player, so callers need a single
// test.
vorrak::Creatures::Player* asPlayer(vorrak::Creatures::Creature* creature) {
    return dynamic_cast<vorrak::Creatures::Player*>(creature);
}

// The hit and dodge rows are ratings that melee sets against a foe's: below
// them stand the chances melee rolls between the character and each foe it
// knows within reach of its blows, taken from the melee odds themselves.
std::string meleeChancesWithinReach(vorrak::Creatures::Creature const& creature) {
    // Knowledge of other creatures is asked of a PlayableCharacter; for any other creature, or one
    // on no level, the result is empty and the tooltip stays as it was.
    auto const* character = dynamic_cast<vorrak::Creatures::PlayableCharacter const*>(&creature);
    Level* const level = creature.getCurrentLevel();
    if (!character || !level) return {};
    std::string lines;
    for (uint8_t d = Direction::UP; d <= Direction::LEFT; ++d) {
        Position2D<short> const offset = Direction(d).getOffset();
        Position2D<short> const next{short(creature.getX() + offset.x), short(creature.getY() + offset.y)};
        // On a level that does not wrap, a step over the edge is skipped before wrap() sees it; on
        // a wrapping level the step is carried round instead.
        if (!level->isWrapping() && !level->isInBoundsXY(next.x, next.y)) continue;
        auto const foe = vorrak::Creatures::getEnemyAt(*level, level->wrap(next), creature.isHostile());
        if (!foe || !foe->isAlive() || !character->knowsCreature(*foe)) continue;
        // An unseen foe is left out, since a line with its name would give its position away.
        if (foe->isInvisible() && !creature.canSeeInvisible()) continue;
        // The line break comes before each line, so the result can be appended straight to the
        // breakdown and adds no blank line when no foe is near.
        lines += '\n';
        lines += vorrak::formatTranslated(StringID("[MELEE_CHANCES_AGAINST]"), foe->getName(),
                                          creature.getMeleeOdds(*foe).hit, foe->getMeleeOdds(creature).hit);
    }
    return lines;
}

}  // namespace

// An id without a definition throws at at(). nameColour is read through attribute, which works
// because attribute is declared first in the class. The height must be set before the button is
// added, as the button takes it for its own side.
AttributeLabel::AttributeLabel(uint8_t id, vorrak::Creatures::Creature* shown, FontSize size)
    : attribute(&attributeDefinitions.at(id)), creature(shown), fontSize(size), nameColour(attribute->getColour()) {
    // Without a renderer the row still gets a height, 32, so the label can be built before or
    // without graphics.
    int const height = gameRenderer ? gameRenderer->getFontHeight(fontSize) : 32;
    setSize(200.0f, static_cast<float>(height));
    if (attribute->id <= lastPrimary) addAttributeButton();
    refresh();
}

AttributeLabel::~AttributeLabel() = default;

void AttributeLabel::addAttributeButton() {
    vorrak::Creatures::Player* player = asPlayer(creature);
    // The rule that spends the point says where one raises the figure.
    if (!player || !player->canRaiseAttribute(static_cast<AttributeID::Enum>(attribute->id))) return;
    plusButton = std::make_shared<Button>("+", 0);
    plusButton->setSize(float(getHeight()), float(getHeight()));
    plusButton->setClickSound(SOUND_INCREASE_ATTRIBUTE);
    // The callback holds a bare this: a button obtained through getAttributeButton() must not be
    // clicked once the label is gone.
    plusButton->setOnClick([this] { raise(); });
    placeButton();
}

void AttributeLabel::raise() {
    vorrak::Creatures::Player* player = asPlayer(creature);
    if (!player) return;
    auto const id = static_cast<AttributeID::Enum>(attribute->id);
    using vorrak::ability::SpellID;
    // Raising spell power can teach spells, and the player is only asked what is known now. The
    // state before the raise is therefore recorded here and compared afterwards; for other
    // attributes the list stays unused.
    std::vector<bool> knownBefore(SpellID::COUNT);
    if (id == AttributeID::SPELL_POWER) {
        for (uint16_t spell = 0; spell < SpellID::COUNT; ++spell)
            knownBefore[spell] = player->knowsSpell(SpellID::Enum(spell));
    }
    // A click where no point would raise the figure (a button left from before
    // the maximum was reached or the magic was lost) spends nothing.
    if (player->raiseAttribute(id) && id == AttributeID::SPELL_POWER) {
        // Newly learned means unknown before the raise and known after it, so spells the player
        // already had are not announced again.
        std::vector<SpellID::Enum> learned;
        for (uint16_t spell = 0; spell < SpellID::COUNT; ++spell) {
            if (!knownBefore[spell] && player->knowsSpell(SpellID::Enum(spell))) learned.push_back(SpellID::Enum(spell));
        }
        // The sound plays even when no game HUD is current; only the display of the new spells
        // needs one.
        if (!learned.empty()) {
            ResourceManager::playSound(SOUND_SCRIBE_SCROLL);
            if (vorrak::GUI::HudGame* game = vorrak::GUI::HudGame::getCurrent()) game->showNewSpells(*player, learned);
        }
    }
    // The row shows at once what the click made of the figure, and drops the
    // "+" where no further point would raise it, also on a screen that
    // refreshes nothing by itself (the lore screen).
    refresh();
}

// Puts the button directly at the row's right edge: a row at x = 10 with width 200 has its "+" at
// x = 210. The setters below call this after the base class has stored the new value, because it
// reads the position back.
void AttributeLabel::placeButton() {
    if (plusButton) plusButton->setPosition(getX() + getWidth(), getY());
}

void AttributeLabel::setX(int x) {
    GUIComponent::setX(x);
    placeButton();
}

void AttributeLabel::setY(int y) {
    GUIComponent::setY(y);
    placeButton();
}

void AttributeLabel::setWidth(int width) {
    GUIComponent::setWidth(width);
    placeButton();
}

bool AttributeLabel::handleMouseMotion(int x, int y) {
    return plusButton ? plusButton->handleMouseMotion(x, y) : false;
}

bool AttributeLabel::handleMouseButtonDown(Uint8 button, int x, int y) {
    // The action may drop the button: keep it alive until it has returned.
    std::shared_ptr<Button> const shown = plusButton;
    return shown ? shown->handleMouseButtonDown(button, x, y) : false;
}

// Safe to call from within the button's own click, since it never releases the button itself.
// Without a creature the old text, colour and tooltip remain.
void AttributeLabel::refresh() {
    if (!creature) return;
    auto const id = static_cast<AttributeID::Enum>(attribute->id);
    vorrak::Creatures::Player* player = asPlayer(creature);
    if (plusButton) {
        // Marking instead of resetting leaves the pointer valid for the rest of this call and for
        // draw(), which does the release.
        if (!player || !player->canRaiseAttribute(id)) plusButton->markForRemoval();
        placeButton();
    }
    std::string breakdown;
    int16_t const value = creature->getAttribute(id, &breakdown);
    std::string const text = attribute->formatValue(value);
    // The resistance ids must be consecutive and in the order of resistanceTypes, because the
    // distance from FIRE_RESISTANCE is the index: the id two above it reads the third entry,
    // POISON. The percentage is rounded to the nearest whole number, so 12.5 shows as 13.
    if (id >= AttributeID::FIRE_RESISTANCE && id < AttributeID::FIRE_RESISTANCE + std::size(resistanceTypes)) {
        float const resistance = creature->getResistance(resistanceTypes[id - AttributeID::FIRE_RESISTANCE]);
        breakdown += fmt::format("\n{}: {}%", ResourceManager::getString(StringID("[DAMAGE_REDUCTION]")),
                                 static_cast<long>(std::lround(resistance)));
    }
    if (id == AttributeID::MELEE_HIT_CHANCE || id == AttributeID::DODGE_CHANCE) breakdown += meleeChancesWithinReach(*creature);
    std::optional<vorrak::graphics::Colour> colour;
    if (player) {
        int const maximum = player->getAttributeMaximum(id);
        // The order of the tests matters. With base 20 and maximum 30, a value of 15 is red, 20 to
        // 29 white, and 30 or more green; 15 is also below the maximum, so testing that first
        // would hide the loss. Creatures other than players keep the colour they had.
        if (value < player->getBaseAttribute(id)) colour = vorrak::graphics::Colour(255, 0, 0);
        else if (value < maximum) colour = vorrak::graphics::Colour(255, 255, 255);
        else colour = vorrak::graphics::Colour(0, 255, 0);
    }
    {
        // Text and colour change under one lock, so a draw cannot pair a new value with the old
        // colour.
        std::lock_guard lock(textMutex);
        valueText = text;
        if (colour) valueColour = *colour;
    }
    setTooltipText(attribute->getDescription() + "\n\n" + breakdown);
}

void AttributeLabel::setColour(vorrak::graphics::Colour const& colour) {
    std::lock_guard lock(textMutex);
    nameColour = colour;
}

std::string AttributeLabel::getValueText() const {
    std::lock_guard lock(textMutex);
    return valueText;
}

uint8_t AttributeLabel::getAttributeId() const { return attribute->id; }

vorrak::graphics::Colour AttributeLabel::getValueColour() const {
    std::lock_guard lock(textMutex);
    return valueColour;
}

// The lock is held just long enough to copy the three fields, not during the rendering calls.
void AttributeLabel::draw(Renderer& renderer) {
    std::string text;
    vorrak::graphics::Colour name;
    vorrak::graphics::Colour value;
    {
        std::lock_guard lock(textMutex);
        text = valueText;
        name = nameColour;
        value = valueColour;
    }
    int nameX = bounds.x;
    if (attribute->icon) {
        renderer.drawTexture(attribute->icon, float(bounds.x), float(bounds.y), float(bounds.h), float(bounds.h), name,
                             255, 0.0f);
        // The icon is a square as high as the row, with 16 pixels after it: a row at x = 10 and 32
        // high starts its name at 58. Without an icon the name starts at the row's left edge.
        nameX = bounds.x + bounds.h + 16;
    }
    renderer.drawText(attribute->getName(), nameX, bounds.y, fontSize, name, 255, 0);
    renderer.drawText(text, bounds.x + bounds.w - 32, bounds.y, fontSize, value, 255, 0);
    if (plusButton) {
        plusButton->draw(renderer);
        // A button marked by refresh() is still painted this once and then released, after its
        // last use in the frame.
        if (plusButton->isMarkedForRemoval()) plusButton.reset();
    }
}

namespace vorrak::GUI {

// The caption is looked up once here, so a later change of language does not reach an existing
// label.
DamageRangeLabel::DamageRangeLabel(bool isMelee, vorrak::Creatures::Creature* shown, FontSize size)
    : melee(isMelee),
      caption(ResourceManager::getString(StringID(isMelee ? "[MELEE_DAMAGE]" : "[RANGED_DAMAGE]"))),
      creature(shown),
      fontSize(size) {}

// Passes null because only the two bounds are wanted, not the explanation that the tooltip asks
// for.
std::string DamageRangeLabel::getRangeText() const {
    if (!creature) return {};
    auto const [low, high] = melee ? creature->getMeleeDamage(nullptr) : creature->getRangedDamage(nullptr);
    return fmt::format("{}-{}", low, high);
}

bool DamageRangeLabel::handleMouseMotion(int x, int y) {
    // Outside the row the tooltip is left untouched. The result is false even on a hit, so the
    // motion is not claimed and can go on to other components.
    if (!contains(x, y) || !creature) return false;
    std::string text = fmt::format("--{}--\n", caption);
    if (melee) creature->getMeleeDamage(&text);
    else creature->getRangedDamage(&text);
    setTooltipText(text);
    return false;
}

void DamageRangeLabel::draw(Renderer& renderer) {
    vorrak::graphics::Colour const white{255, 255, 255};
    renderer.drawText(caption, bounds.x, bounds.y, fontSize, white, 255, 0);
    renderer.drawText(getRangeText(), bounds.x + bounds.w - 32, bounds.y, fontSize, white, 255, 0);
}

}  // namespace vorrak::GUI
