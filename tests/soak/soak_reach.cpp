/*
 * Adds up what soak cases reached and sets it against totals worked out from the game's own
 * tables. The totals (castable spells, usable abilities, feature kinds) are each built once, on
 * the first call, and kept from then on. Both id lists come out in ascending order, which the
 * membership checks need for their binary search. One mapping from foreground kinds to feature
 * kinds serves the tile lookup, the table of foregrounds and the count, so the three agree.
 */
#include "soak_reach.h"

#include <algorithm>

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/player.h"
#include "creatures/trait_id.h"
#include "items/item_definition.h"
#include "screens/ability_screen.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::testing {

using ability::SpellID;
using ability::SpellProfile;
using ability::SpellSchool;
namespace fg = level::tiles::fg;

// Sets merge and counts add: two cases that cast the same spell leave one entry in spells, while 3
// tries and 2 tries of it become 5. A field added to the struct has to be merged here as well, or
// the summed report loses it.
SoakReach& SoakReach::operator+=(SoakReach const& o) {
    spells.insert(o.spells.begin(), o.spells.end());
    abilities.insert(o.abilities.begin(), o.abilities.end());
    featureKinds.insert(o.featureKinds.begin(), o.featureKinds.end());
    for (auto const& [kind, n] : o.dialogs) dialogs[kind] += n;
    for (auto const& [kind, n] : o.tradesByKind) tradesByKind[kind] += n;
    for (auto const& [kind, n] : o.itemsLeft) itemsLeft[kind] += n;
    perksTaken += o.perksTaken;
    trades += o.trades;
    inputEvents += o.inputEvents;
    known.insert(o.known.begin(), o.known.end());
    for (auto const& [id, n] : o.tried) tried[id] += n;
    return *this;
}

namespace {
long total(std::map<std::string, long> const& counts) {
    long sum = 0;
    for (auto const& entry : counts) sum += entry.second;
    return sum;
}
// The map's order makes the text alphabetical by kind: counts of 2 for "a" and 1 for "b" give "a
// 2, b 1".
std::string byKind(std::map<std::string, long> const& counts) {
    std::string text;
    for (auto const& [kind, n] : counts) text += fmt::format("{}{} {}", text.empty() ? "" : ", ", kind, n);
    return text.empty() ? "none" : text;
}
}  // namespace

// The first number of a pair is the size of the recorded set and is not checked against the list
// behind the second, so the pair reads as a share only while the recorded ids are ones the lists
// hold.
std::string SoakReach::line() const {
    return fmt::format(
        "soak reach: spells {} of {}, abilities {} of {}, feature kinds {} of {}, dialogs answered {}, perks taken {}, "
        "trades {}",
        spells.size(), castableSpells().size(), abilities.size(), usableAbilities().size(), featureKinds.size(),
        featureKindCount(), total(dialogs), perksTaken, trades);
}

std::string SoakReach::detail() const {
    return fmt::format("soak reach by kind: dialogs: {}; trades: {}; items that left a pack: {}; input events {}",
                       byKind(dialogs), byKind(tradesByKind), byKind(itemsLeft), inputEvents);
}

std::string SoakReach::missing() const {
    std::string spellsLeft, abilitiesLeft;
    // Each with why: unknown to every hero, or tried so many times.
    auto why = [&](SpellID::Enum id) {
        // Being known is asked first, so an id with tries counted but absent from known still
        // reads as unknown.
        if (!known.count(id)) return std::string(" (unknown)");
        auto const at = tried.find(id);
        return fmt::format(" (tried {})", at == tried.end() ? 0 : at->second);
    };
    for (SpellID::Enum id : castableSpells())
        if (!spells.count(id)) spellsLeft += fmt::format(" {}{}", ability::spellIDNames[id], why(id));
    for (SpellID::Enum id : usableAbilities())
        if (!abilities.count(id)) abilitiesLeft += fmt::format(" {}{}", ability::spellIDNames[id], why(id));
    return fmt::format("soak reach, not cast: spells:{}; abilities:{}", spellsLeft.empty() ? " none" : spellsLeft,
                       abilitiesLeft.empty() ? " none" : abilitiesLeft);
}

std::vector<SpellID::Enum> const& castableSpells() {
    // Ids are visited from 0 upwards, so the vector is sorted without a sort; isCastableSpell
    // depends on that.
    static std::vector<SpellID::Enum> const spells = [] {
        std::vector<SpellID::Enum> found;
        for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
            SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
            if (!profile) continue;
            SpellSchool const& school = profile->getSchool();
            // NR_OF_PLAYER_TRAITS stands for a school that no trait opens; such a school is left
            // out unless it is the basic one.
            if (school == SpellSchool::BASIC_MAGIC || school.getRequiredTrait() != TraitID::NR_OF_PLAYER_TRAITS)
                found.push_back(SpellID::Enum(id));
        }
        return found;
    }();
    return spells;
}

std::vector<SpellID::Enum> const& usableAbilities() {
    static std::vector<SpellID::Enum> const abilities = [] {
        // The set drops ids that both heroes or several ammunition kinds give, and its ascending
        // order carries over to the vector that isUsableAbility searches.
        std::set<SpellID::Enum> found;
        // A hero of every trait, and one without NO_MAGIC (which closes the mystic's power).
        for (bool noMagic : {true, false}) {
            Creatures::Player hero(0);
            for (uint16_t trait = 0; trait < TraitID::NR_OF_PLAYER_TRAITS; ++trait)
                if (noMagic || trait != TraitID::NO_MAGIC) hero.addTrait(TraitID::Enum(trait));
            for (SpellID::Enum id : GameStates::AbilityScreen::gatherAbilities(hero)) found.insert(id);
        }
        // An EFFECT of 0 means the ammunition has no shot ability; without this test id 0 would go
        // into the set.
        for (ItemDefinition const& kind : itemDefinitions)
            if (kind.getType() == ItemType::AMMO && kind.getProperty(ItemProperty::EFFECT) != 0)
                found.insert(SpellID::Enum(kind.getProperty(ItemProperty::EFFECT)));
        // Neither source above was checked for a profile, so ids without one are dropped here
        // before they can raise the total.
        std::erase_if(found, [](SpellID::Enum id) { return !SpellProfile::getSpellProfile(id); });
        return std::vector<SpellID::Enum>(found.begin(), found.end());
    }();
    return abilities;
}

bool isCastableSpell(SpellID::Enum spell) {
    auto const& spells = castableSpells();
    return std::binary_search(spells.begin(), spells.end(), spell);
}

bool isUsableAbility(SpellID::Enum spell) {
    auto const& abilities = usableAbilities();
    return std::binary_search(abilities.begin(), abilities.end(), spell);
}

namespace {

// Above the largest foreground kind a byte can hold (255), so water cannot collide with a feature
// named by its foreground kind.
constexpr int WATER_FEATURE = 1000;

// The feature kind of a foreground kind, as the activation rule tells them apart.
std::optional<int> foregroundFeature(uint8_t kind) {
    // Keeps the table lookup below within bounds for a tile byte that names no foreground kind.
    if (kind >= TileKind::foregroundCount) return std::nullopt;
    uint32_t const flags = TileKind::foregroundKinds[kind].getFlags();
    // Tested before the other flags, so a foreground that links levels is no feature here whatever
    // else it carries.
    if (flags & TileFlag::LEVEL_LINK) return std::nullopt;
    if (flags & TileFlag::MERCHANT) return fg::MERCHANT_1;
    if (flags & TileFlag::TRAINER) return fg::TRAINER_1;
    if (flags & TileFlag::SHRINE) return kind;
    switch (kind) {
    // Chests make two kinds: these three count as CHEST, the locked ones below as
    // BLUE_CHEST_LOCKED.
    case fg::CHEST:
    case fg::BLUE_CHEST_OPEN:
    case fg::GREEN_CHEST_OPEN: return fg::CHEST;
    case fg::BLUE_CHEST_LOCKED:
    case fg::GREEN_CHEST_LOCKED: return fg::BLUE_CHEST_LOCKED;
    case fg::OLD_WIZARD:
    case fg::SANCTUM:
    case fg::PENTAGRAM:
    case fg::SHAFT:
    case fg::WELL:
    case fg::WATERDROPS:
    case fg::TELEPORTER:
    case fg::ANVIL:
    case fg::PEDESTAL_LAMP:
    case fg::STAFF_PIECE:
    case fg::PRAYER_BASE: return kind;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<int> featureKind(Tile const& tile) {
    if (auto kind = foregroundFeature(tile.foreground)) return kind;
    // Water counts only under an empty foreground; with a plain, non-feature foreground on top the
    // tile has no feature.
    if (tile.foreground == fg::EMPTY && tile.hasFlag(TileFlag::WATER)) return WATER_FEATURE;
    return std::nullopt;
}

std::map<int, std::vector<uint8_t>> const& featureForegrounds() {
    static auto const kinds = [] {
        std::map<int, std::vector<uint8_t>> found;
        // The counter is wider than the byte it is cast to, so the loop would still end with 256
        // kinds.
        for (size_t kind = 0; kind < TileKind::foregroundCount; ++kind)
            if (auto feature = foregroundFeature(uint8_t(kind))) found[*feature].push_back(uint8_t(kind));
        return found;
    }();
    return kinds;
}

int featureKindCount() {
    static int const count = [] {
        // Water is put in by hand because the loop sees foregrounds only; the count is thus one
        // more than the number of keys in featureForegrounds.
        std::set<int> kinds{WATER_FEATURE};
        for (size_t kind = 0; kind < TileKind::foregroundCount; ++kind)
            if (auto feature = foregroundFeature(uint8_t(kind))) kinds.insert(*feature);
        return int(kinds.size());
    }();
    return count;
}

}  // namespace vorrak::testing
