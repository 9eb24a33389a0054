// A real creature for tests: its attributes, traits, types and perks are set
// by the test, its effects are real, and it records how it is drawn.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "creatures/creature.h"
#include "graphics/renderer.h"
#include "items/item.h"

namespace vorrak::testing {

// A real creature whose attributes, traits and types a test sets; it records
// how it is drawn. Its effects are real effects (setEffects, addLight).
struct TestCreature : vorrak::Creatures::Creature {
    TestCreature() : Creature(GameObject::PLAYER, 0) { levelId = 1; }
    // A creature of another kind (GameObject::MONSTER takes the monsters' side).
    explicit TestCreature(uint8_t kind) : Creature(kind, kind == GameObject::MONSTER ? 1 : 0) { levelId = 1; }

    using GameObject::levelId;
    using GameObject::position;
    using GameObject::type;
    using Creature::armourPoints;
    using Creature::drawPosition;
    using Creature::hitPoints;
    using Creature::hostile;

    // Values as the test sets them, before effects; an attribute without an entry counts as 0.
    std::map<uint8_t, int16_t> attributes;
    std::map<uint8_t, uint8_t> traits;
    std::set<uint8_t> creatureTypes;
    std::vector<std::shared_ptr<Item>> equipped;
    std::vector<vorrak::graphics::Colour> drawnWith;
    std::vector<std::pair<int, int>> drawnAt;
    // Not owned: the vector has to outlive the renders that append to it.
    std::vector<TestCreature const*>* drawOrder = nullptr;  // shared by creatures drawn in one pass

    // Replaces the effects by permanent ones of these spells.
    void setEffects(std::set<uint16_t> const& spells) {
        // Clears everything, so lights from addLight and the effect of setSeesInvisible go too;
        // call those afterwards.
        spellEffects.clear();
        for (uint16_t spell : spells)
            spellEffects.emplace_back(vorrak::ability::SpellID::Enum(spell), SpellEffect::PERMANENT, false,
                                      std::vector<AttributeModifier>{});
    }
    // Sees invisible creatures through the effect VIEW_INVISIBLE.
    void setSeesInvisible(bool sees) {
        // Removing first keeps repeated calls from stacking the effect, and is all that happens
        // when sees is false.
        removeSpellEffectNamed(vorrak::ability::SpellID::VIEW_INVISIBLE);
        if (sees)
            spellEffects.emplace_back(vorrak::ability::SpellID::VIEW_INVISIBLE, SpellEffect::PERMANENT, false,
                                      std::vector<AttributeModifier>{});
    }
    // A light-giving effect.
    void addLight(uint8_t radius, vorrak::graphics::Colour colour) {
        // Adds to the effects already there, so two calls leave two light effects.
        spellEffects.emplace_back(vorrak::ability::SpellID::TORCH, 10, radius, colour);
    }

    std::pair<int, int> getMeleeDamage(std::string*) const override { return {0, 0}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    // The test's value plus the modifier of every effect: an entry of 10 and effects of +3 and -1
    // give 12. The sum is made in int and narrowed only at the end. The text argument is left
    // untouched.
    int16_t getAttribute(AttributeID::Enum attribute, std::string* = nullptr) const override {
        auto it = attributes.find(attribute);
        int value = it == attributes.end() ? 0 : it->second;
        for (auto const& effect : spellEffects) value += effect.getAttributeModifier(attribute);
        return int16_t(value);
    }
    // Stays 0 whatever the attributes map holds, so rules that read base values do not see what a
    // test set there.
    int16_t getBaseAttribute(AttributeID::Enum) const override { return 0; }
    // One call of drawSprite.
    struct Sprite {
        int x, y;
        vorrak::graphics::Colour colour;
        uint8_t alpha;
        bool greyscale;
    };
    std::vector<Sprite> sprites;
    // Draws a filled square of spriteColour (when set) and records the call.
    void drawSprite(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& colour,
                    uint8_t alpha) override {
        // Recorded before anything is drawn, so a call leaves an entry even when neither
        // spriteColour nor spriteTexture is set. The greyscale state is the renderer's at the
        // moment of the call.
        sprites.push_back({x, y, colour, alpha, renderer.isGreyscale()});
        // The square takes spriteColour and ignores the colour passed in, which only the record
        // and the texture use. With both set, the texture is drawn over the square.
        if (spriteColour) renderer.fillRectF(float(x), float(y), float(width), float(height), *spriteColour, alpha);
        if (spriteTexture)
            renderer.drawTexture(spriteTexture, float(x), float(y), float(width), float(height), colour, alpha, 0.0f);
    }
    std::optional<vorrak::graphics::Colour> spriteColour;
    Texture* spriteTexture = nullptr;
    bool isCreatureType(vorrak::Creatures::CreatureType::Enum t) const override {
        return creatureTypes.count(t) != 0;
    }
    std::string const& getName() const override { return name; }
    uint8_t getTraitLevel(TraitID::Enum trait) const override {
        auto it = traits.find(trait);
        return it == traits.end() ? 0 : it->second;
    }
    std::vector<std::shared_ptr<Item>> getEquippedItems() const override { return equipped; }
    bool hasPerk(PerkID::Enum perk) const override { return perks.count(perk) != 0; }
    CombatStance::Enum getCombatStance() const override { return stance; }
    uint8_t getLevel() const override { return experienceLevel; }

    // The playable kinds' hooks, recorded.
    bool spendEnergy(int amount) override {
        // Only adds up the amounts; nothing is deducted from a pool, and the answer is false
        // however much is spent.
        energySpent += amount;
        return false;
    }
    void restoreMana(int amount) override { manaRestored += amount; }
    void changeAttribute(AttributeID::Enum attribute, int16_t amount, bool) override {
        // The index operator starts a missing attribute at 0, so a change of -2 leaves -2. Only
        // the stored value moves; effect modifiers are still added on top when getAttribute reads
        // it.
        attributes[attribute] = int16_t(attributes[attribute] + amount);
    }
    void damageRandomEquipment(int amount) override { equipmentWear.push_back(amount); }
    bool takePhylactery() override {
        // Uses up one per call: with phylacteries at 1, the first call succeeds and the second
        // fails, leaving the count at 0.
        if (phylacteries == 0) return false;
        --phylacteries;
        return true;
    }
    void addGold(int amount) override { gold += amount; }
    void recordMonsterDefeated() override { ++monstersDefeated; }
    bool takeGodOfWarBonus() override {
        // Five calls succeed from a fresh creature, at counts 0 to 4; the sixth finds 5 and is
        // refused without raising the count.
        if (godOfWarBonuses > 4) return false;
        ++godOfWarBonuses;
        return true;
    }
    bool isFemale() const override { return female; }
    void setEndReason(std::string const& reason) override { endReason = reason; }

    // Sets MAX_HEALTH and fills the hit points.
    void setHealth(int16_t maximum) {
        // Both are set to the plain maximum. An effect that modifies MAX_HEALTH still shifts what
        // getAttribute returns, so the hit points then differ from the effective maximum.
        attributes[AttributeID::MAX_HEALTH] = maximum;
        hitPoints = maximum;
    }

    std::set<PerkID::Enum> perks;
    CombatStance::Enum stance = CombatStance::NONE;
    uint8_t experienceLevel = 1;
    int energySpent = 0;
    int manaRestored = 0;
    std::vector<int> equipmentWear;
    int phylacteries = 0;
    int gold = 0;
    int monstersDefeated = 0;
    int godOfWarBonuses = 0;
    bool female = false;
    std::string endReason;
    void render(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light,
                uint8_t alpha) override {
        // Noted before the base class draws, whatever it then does. Both lists grow by one per
        // call, so the same index in drawnWith and drawnAt belongs to the same render.
        drawnWith.push_back(light);
        drawnAt.emplace_back(x, y);
        if (drawOrder) drawOrder->push_back(this);
        Creature::render(renderer, x, y, width, height, light, alpha);
    }

    // getName hands out a reference to this string, so a later change shows through references
    // already taken.
    std::string name = "Fake";

private:
    void removeSpellEffectNamed(vorrak::ability::SpellID::Enum id) {
        // Removes every effect that compares equal to the id, not just the first.
        std::erase_if(spellEffects, [&](SpellEffect const& e) { return e == id; });
    }
};

}  // namespace vorrak::testing
