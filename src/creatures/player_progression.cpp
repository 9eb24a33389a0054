// Player progression: level-ups, lore and perks, attribute maxima and the God
// of Magic bonus.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"

namespace vorrak::Creatures {

using ability::SpellID;

namespace {
constexpr vorrak::graphics::Colour ORANGE{255, 140, 0};
}  // namespace

void Player::gainLevel() {
    // The curse cancels the level-up as a whole: no level, points, lore or message.
    if (hasSpellEffect(SpellID::CURSE_OF_KVASIR)) return;
    // Must come before getLevel, which derives the level from this counter.
    questLog.addToCounter(QuestLog::LEVELS_GAINED, 1);
    int const newLevel = getLevel();
    int points = getTraitLevel(TraitID::STUPID) != 0 ? 4 : 5;
    // The extra point comes at levels 4, 8, 12 and so on, making 6 points, or 5 for a hero with
    // the STUPID trait.
    if (getTraitLevel(TraitID::FAST_LEARNER) != 0 && newLevel % 4 == 0) ++points;
    // Capped at 255 so that the 8-bit field cannot wrap and lose saved points.
    unspentAttributePoints = uint8_t(std::min(unspentAttributePoints + points, 255));
    logMessage(formatTranslated("[PLAYER_GAINED_LEVEL]", getName(), newLevel), colours::YELLOW);
    presentation().playSoundThrottled(SOUND_LEVEL_UP);

    if (getTraitLevel(TraitID::WISDOM) != 0) {
        bool const noMagic = getTraitLevel(TraitID::NO_MAGIC) != 0;
        std::optional<AttributeID::Enum> lowest;
        for (int id = AttributeID::ATTACK; id <= AttributeID::MAX_MANA; ++id) {
            // addTrait sets both of these to 0 for NO_MAGIC, so without the skip they would be
            // picked as the lowest and raised again.
            if (noMagic && (id == AttributeID::SPELL_POWER || id == AttributeID::MAX_MANA)) continue;
            // The comparison is strict, so on a tie the attribute with the lower id gets the
            // bonus. Base values are compared, without equipment or effects.
            if (!lowest || baseAttributes[size_t(id)] < baseAttributes[*lowest]) lowest = AttributeID::Enum(id);
        }
        if (lowest) {
            changeAttribute(*lowest, 2, false);
            logMessage(formatTranslated("[WISDOM_BONUS]", attributeDefinitions[*lowest].getName()), colours::GREEN);
        }
    }
    gainLore(100);
    if (merchantStanding < 0) merchantStanding = int16_t(std::max(merchantStanding + 5, 0));
}

int Player::getLearnedPerkCount() const {
    return int(std::count_if(learnedPerks.begin(), learnedPerks.end(), [](uint8_t flag) { return flag != 0; }));
}

// Pending choices count like learned perks: 2 learned and 1 pending cost 60 + 400 = 460. Turning a
// pending choice into a perk therefore leaves the price unchanged, while a perk learned without
// one raises it by 20.
int Player::getLoreForNextPerk() const { return (getLearnedPerkCount() + pendingPerkChoices) * 20 + 400; }

void Player::gainLore(int amount) {
    if (hasSpellEffect(SpellID::CURSE_OF_KVASIR)) {
        presentation().playSound(SOUND_DARKNESS);
        logMessage(spellName(SpellID::CURSE_OF_KVASIR), colours::RED);
        return;
    }
    // The attribute is a percentage on top of the amount: 100 lore with a LORE_GAIN of 25 gives
    // 125.
    float const gain = float(getAttribute(AttributeID::LORE_GAIN)) * 0.01f * float(amount) + float(amount);
    // Held within its 16 bits; the loop below turns any excess into choices.
    lore = uint16_t(std::clamp(int(float(lore) + gain), 0, 65535));
    // The price is worked out anew each round because every choice gained raises it. With no perks
    // and 850 lore, 400 is paid, then 420, which leaves 30 lore and 2 choices, short of the next
    // 440.
    for (int requirement = getLoreForNextPerk(); lore >= requirement; requirement = getLoreForNextPerk()) {
        lore = uint16_t(lore - requirement);
        pendingPerkChoices = uint8_t(pendingPerkChoices + 1);
    }
    // A negative gain must not reach the cast, since converting a negative float to an unsigned
    // type is undefined. The fraction is dropped.
    if (gain > 0) questLog.addToCounter(QuestLog::LORE_GAINED, uint32_t(gain));
}

bool Player::learnPerk(PerkID::Enum perk, bool usePendingChoice) {
    // Both refusals come before anything is changed, so a false answer leaves flags, choices and
    // counters untouched.
    if (!canLearnPerk(perk)) return false;
    if (usePendingChoice && pendingPerkChoices == 0) return false;
    learnedPerks[perk] = 1;
    std::string const perkName = ResourceManager::getString(StringID(fmt::format("[PERK_{}]", perkNames[perk])));
    logMessage(formatTranslated("[PLAYER_LEARNS_LORE]", getName(), perkName), ORANGE);
    presentation().playSound(SOUND_SCRIBE_SCROLL);
    // Cannot drop below zero, because an empty count was refused above.
    if (usePendingChoice) --pendingPerkChoices;
    questLog.addToCounter(QuestLog::PERKS_UNLOCKED, 1);
    return true;
}

bool Player::usePendingPerkChoice() {
    if (pendingPerkChoices == 0) return false;
    --pendingPerkChoices;
    return true;
}

void Player::learnRandomPerk() {
    std::vector<PerkID::Enum> open;
    for (uint8_t id = 0; id < PerkID::COUNT; ++id) {
        if (learnedPerks[id] == 0) open.push_back(PerkID::Enum(id));
    }
    // Also protects the next line, where size() - 1 would wrap round to a huge number for an empty
    // list.
    if (open.empty()) return;
    // A single remaining perk is taken without drawing from the random generator.
    size_t const index = open.size() == 1 ? 0 : globalRandom.uniformInt<size_t>(0, open.size() - 1);
    // Passing false leaves the pending choices for the player to spend.
    learnPerk(open[index], false);
}

bool Player::canRaiseAttribute(AttributeID::Enum id) const {
    // Compares the base value, so bonuses from equipment neither block a point nor make room for
    // one.
    return unspentAttributePoints > 0 && canChangeAttribute(id) && getBaseAttribute(id) < getAttributeMaximum(id);
}

bool Player::raiseAttribute(AttributeID::Enum id) {
    if (!canRaiseAttribute(id)) return false;
    // The check above ensures that a point is left; spendAttributePoints does not test this itself
    // and would wrap from 0 to 255.
    spendAttributePoints(1);
    changeAttribute(id, 1, false);
    return true;
}

// Where a hero has both a weakening and a strengthening trait, the weakening one is tested first
// and wins: WEAK with STRONG gives 25. Perception is the exception, as its bonus is added.
int Player::getAttributeMaximum(AttributeID::Enum id) const {
    auto const has = [this](TraitID::Enum trait) { return getTraitLevel(trait) != 0; };
    switch (id) {
    case AttributeID::STRENGTH:
        return has(TraitID::WEAK) ? 25 : has(TraitID::STRONG) ? 100 : 75;
    case AttributeID::DEXTERITY:
        return has(TraitID::CLUMSY) ? 25 : has(TraitID::AGILE) ? 100 : 75;
    case AttributeID::PERCEPTION: {
        bool const near = has(TraitID::NEAR_SIGHTED), oneEyed = has(TraitID::ONE_EYED);
        // The two eye traits combine to a lower limit than either alone. With both, PERCEPTIVE
        // lifts 12 to 37.
        int const base = near && oneEyed ? 12 : near ? 25 : oneEyed ? 37 : 75;
        return base + (has(TraitID::PERCEPTIVE) ? 25 : 0);
    }
    case AttributeID::LUCK:
        return has(TraitID::UNLUCKY) ? 25 : has(TraitID::LUCKY) ? 100 : 75;
    case AttributeID::SPELL_POWER:
        return has(TraitID::HEDGE_WIZARD) ? 30 : has(TraitID::MAGIC_TALENT) ? 100 : 75;
    case AttributeID::MAX_HEALTH:
        return has(TraitID::FRAIL) ? 75 : has(TraitID::CONSTITUTION) ? 300 : 200;
    case AttributeID::MAX_ENERGY:
        return has(TraitID::CRIPPLED) ? 75 : 125;
    case AttributeID::MAX_MANA:
        return has(TraitID::MANA) ? 200 : 150;
    default:
        // Attributes without a case of their own get this high limit.
        return 1000;
    }
}

void Player::receiveGodOfMagicBonus() {
    // The count is more than a statistic: PlayerFacts passes it to the attribute rules.
    godOfMagicBonuses = uint8_t(godOfMagicBonuses + 1);
    mana = int16_t(std::min(mana + 2, 32767));
    logMessage(translate("[GOD_OF_MAGIC_BONUS]"), colours::CYAN);
    presentation().playSound(SOUND_LEVEL_UP);
    for (uint8_t& level : spellLevels) {
        // Entries at 0 stay at 0, and the rest rise by 2 up to 100, so 99 becomes 100.
        if (level != 0) level = uint8_t(std::min(level + 2, 100));
    }
}

}  // namespace vorrak::Creatures
