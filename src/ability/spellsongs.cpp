// The fifteen spellsongs. Singing one makes it the one song that plays in the
// running game until it is sung again or another replaces it; the rules that
// read the active song live with the creatures and tiles they change.
#include <memory>

#include "ability/spell_kinds.h"

namespace vorrak::ability {

void SpellProfile::initializeSpellsongs() {
    struct Song {
        SpellID::Enum id;
        int level;
        SoundID sound;
    };
    static constexpr Song songs[] = {
        {SpellID::THE_ENDLESS_MARCH, 1, 24},         {SpellID::WAR_DRUMS, 2, 24},
        {SpellID::SERENADE_OF_HOPE, 3, 84},          {SpellID::GHOST_DANCE, 4, 119},
        {SpellID::HYMN_OF_THE_DEAD, 5, 68},          {SpellID::MAGIC_WARDING_VERSES, 6, 97},
        {SpellID::RALLYING_FANFARE, 7, 24},          {SpellID::TUNE_OF_THE_RATTENFANGER, 8, 78},
        {SpellID::SECRET_RHYMES, 9, 83},             {SpellID::BALLAD_OF_LONELINESS, 10, 101},
        {SpellID::MELODY_OF_AFFLUENCE, 11, 78},      {SpellID::ENDLESS_LULLABY, 12, 78},
        {SpellID::CHANT_OF_LIFE, 13, 35},            {SpellID::FLAME_DANCE, 14, 76},
        {SpellID::DIRGE_OF_DEATH, 15, 105},
    };
    static_assert(std::size(songs) == 15);
    for (Song const& song : songs) store(std::make_unique<Spellsong>(song.id, song.level, song.sound));
}

}  // namespace vorrak::ability
