// What the soak reached of the game: the spells and abilities cast, the kinds
// of tile feature activated, the dialogs answered with a choice, the perks
// taken and the trades made; and the totals a hero could reach, from the
// spell registry, the ability screen's own list and the tile tables. Each soak
// test sums its cases' reach and prints it in one line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ability/spell_id.h"

class Tile;

namespace vorrak::testing {

struct SoakReach {
    std::set<uint16_t> spells;
    std::set<uint16_t> abilities;
    std::set<int> featureKinds;
    // Dialogs answered with a choice, by the dialog's kind.
    std::map<std::string, long> dialogs;
    long perksTaken = 0;
    // Purchases, sales and thefts (tried ones too) at merchants, lessons bought.
    long trades = 0;
    std::map<std::string, long> tradesByKind;
    // Items that left a hero's pack, by the rule that took them.
    std::map<std::string, long> itemsLeft;
    // Actions sent as key presses and clicks through the screens' own input.
    long inputEvents = 0;
    // Why a spell or ability was not cast: no hero knew it, or it was tried
    // that many times and the rule never took it.
    std::set<uint16_t> known;
    std::map<uint16_t, long> tried;

    SoakReach& operator+=(SoakReach const& other);
    // "soak reach: spells N of M, abilities N of M, feature kinds N of M,
    // dialogs answered N, perks taken N, trades N"
    std::string line() const;
    // The dialogs, trades and items that left a pack, each by kind.
    std::string detail() const;
    // The castable spells and abilities not cast yet, for the long run's report.
    std::string missing() const;
};

// The spells of the registry a hero can learn: those of the basic school and
// of every school a trait opens (the spellsongs among them), in id order.
std::vector<ability::SpellID::Enum> const& castableSpells();
// The abilities a hero can activate: the ability screen's list for a hero of
// every trait (stances among them) and the shots of the ammunition kinds.
std::vector<ability::SpellID::Enum> const& usableAbilities();
bool isCastableSpell(ability::SpellID::Enum spell);
bool isUsableAbility(ability::SpellID::Enum spell);

// The kind of feature a tile's activation uses (all merchants one kind, all
// trainers one, each shrine its own, chests one, ...), none for a plain tile.
std::optional<int> featureKind(Tile const& tile);
// How many feature kinds the tables hold.
int featureKindCount();
// The foreground kinds of each feature kind (water, a background, aside).
std::map<int, std::vector<uint8_t>> const& featureForegrounds();

}  // namespace vorrak::testing
