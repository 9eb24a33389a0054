// The fifteen spellsongs. Singing one makes it the one song that plays in the
// running game until it is sung again or another replaces it; the rules that
// read the active song live with the creatures and tiles they change.
#include <memory>

#include "ability/spell_kinds.h"
#include "engine/sound_ids.h"

namespace vorrak::ability {

void SpellProfile::initializeSpellsongs() {
    struct Song {
        SpellID::Enum id;
        int level;
        SoundID sound;
    };
    static constexpr Song songs[] = {
        {SpellID::THE_ENDLESS_MARCH, 1, SOUND_DRUMS},        {SpellID::WAR_DRUMS, 2, SOUND_DRUMS},
        {SpellID::SERENADE_OF_HOPE, 3, SOUND_LIGHT_LESSER},  {SpellID::GHOST_DANCE, 4, SOUND_GHOST},
        {SpellID::HYMN_OF_THE_DEAD, 5, SOUND_DARK_BLESSING}, {SpellID::MAGIC_WARDING_VERSES, 6, SOUND_STARFIRE},
        {SpellID::RALLYING_FANFARE, 7, SOUND_DRUMS},         {SpellID::TUNE_OF_THE_RATTENFANGER, 8, SOUND_HARP},
        {SpellID::SECRET_RHYMES, 9, SOUND_LAAA},             {SpellID::BALLAD_OF_LONELINESS, 10, SOUND_TIME},
        {SpellID::MELODY_OF_AFFLUENCE, 11, SOUND_HARP},      {SpellID::ENDLESS_LULLABY, 12, SOUND_HARP},
        {SpellID::CHANT_OF_LIFE, 13, SOUND_HOLY},            {SpellID::FLAME_DANCE, 14, SOUND_FLAME_2},
        {SpellID::DIRGE_OF_DEATH, 15, SOUND_WITHER},
    };
    static_assert(std::size(songs) == 15);
    for (Song const& song : songs) store(std::make_unique<Spellsong>(song.id, song.level, song.sound));
}

}  // namespace vorrak::ability
