/*
 * Keeps a hero's trait budget, the chosen traits and the locks between opposites in step. Choosing
 * a trait goes through select(), which subtracts the cost and enters the trait in the lock list of
 * each player trait it excludes; click() undoes all of that when a trait is given up. The random
 * filling and load() build on the same select(), so the three pieces of state change together.
 */
#include "screens/trait_choice.h"

#include <algorithm>

#include "creatures/trait_table.h"

namespace vorrak {

namespace {

int32_t costOf(TraitID::Enum trait) { return traitDefinitions[trait].getCost(); }

}  // namespace

TraitChoice::TraitChoice() = default;

bool TraitChoice::isChosen(TraitID::Enum trait) const {
    return std::find(chosen.begin(), chosen.end(), trait) != chosen.end();
}

void TraitChoice::select(TraitID::Enum trait) {
    chosen.push_back(trait);
    sortTraits(chosen);
    points -= costOf(trait);
    for (uint8_t excluded : traitDefinitions[trait].getExclusions()) {
        // Exclusions may name ids beyond the player traits, for which locks has no slot.
        if (excluded < TraitID::NR_OF_PLAYER_TRAITS) locks[excluded].push_front(trait);
    }
}

TraitChoice::ClickResult TraitChoice::click(TraitID::Enum trait) {
    if (isLocked(trait)) return ClickResult::LOCKED;
    int32_t const cost = costOf(trait);
    // With a flaw of cost -3 and 2 points left, 2 < 3 refuses; with 3 points left it goes and the
    // points fall to 0.
    if (isChosen(trait)) {
        // Giving up a flaw takes back the points it gave.
        if (cost < 0 && points < -cost) return ClickResult::CANNOT_GIVE_UP;
        chosen.erase(std::find(chosen.begin(), chosen.end(), trait));
        points += cost;
        for (uint8_t excluded : traitDefinitions[trait].getExclusions()) {
            if (excluded < TraitID::NR_OF_PLAYER_TRAITS) locks[excluded].remove(trait);
        }
        return ClickResult::GIVEN_UP;
    }
    if (points < cost) return ClickResult::TOO_EXPENSIVE;
    select(trait);
    return ClickResult::CHOSEN;
}

bool TraitChoice::selectRandom(Xoshiro256StarStar& random) {
    if (points < 1) return false;
    TraitList candidates;
    for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        auto const trait = static_cast<TraitID::Enum>(id);
        int32_t const cost = costOf(trait);
        if (cost >= 1 && cost <= points && !isLocked(trait) && !isChosen(trait)) candidates.push_back(trait);
    }
    // Points can be left over when the remaining traits are all too dear, locked or chosen; false
    // then ends fillRandomly.
    if (candidates.empty()) return false;
    // A single candidate is taken without a draw.
    size_t const pick = candidates.size() == 1 ? 0 : random.uniformInt<size_t>(0, candidates.size() - 1);
    select(candidates[pick]);
    return points > 0;
}

void TraitChoice::fillRandomly(Xoshiro256StarStar& random) {
    // Ends for certain: true follows only a pick of cost 1 or more, so the points shrink each
    // round.
    while (selectRandom(random)) {
    }
}

void TraitChoice::clear() {
    for (auto& list : locks) list.clear();
    chosen.clear();
    points = TraitTemplate::TRAIT_POINTS;
}

void TraitChoice::load(TraitList const& traits) {
    clear();
    for (TraitID::Enum trait : traits) {
        // Ids outside the player traits are skipped. The points may end below zero.
        if (trait < TraitID::NR_OF_PLAYER_TRAITS) select(trait);
    }
}

TraitList TraitChoice::available(uint8_t group) const {
    TraitList shown;
    for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        auto const trait = static_cast<TraitID::Enum>(id);
        if (isChosen(trait)) continue;
        if (group < TraitType::ANY && traitDefinitions[trait].getType() != group) continue;
        shown.push_back(trait);
    }
    sortTraits(shown);
    return shown;
}

TraitID::Enum TraitChoice::groupIcon(uint8_t group) {
    // Indexed by group number, so the order must follow the numbering of the groups.
    static constexpr TraitID::Enum icons[] = {
        TraitID::STRONG,       TraitID::SURVIVALIST, TraitID::STEALTHY,  TraitID::ARCHERY,     TraitID::MAGIC_TALENT,
        TraitID::ACOLYTE,      TraitID::ELF_BLOOD,   TraitID::ALCHEMY,   TraitID::UNOBSERVANT,
    };
    return group < std::size(icons) ? icons[group] : TraitID::FAST_LEARNER;
}

}  // namespace vorrak
