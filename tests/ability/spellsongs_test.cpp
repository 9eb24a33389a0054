// The spellsongs in a seeded game as the menus start it: each song sung by a
// hero with the trait starts for the whole game and ends the turn, sung again
// stops at no cost, and the song that plays is saved and loaded with the game.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ability_game.h"
#include "engine/sound_ids.h"
#include "game/serialization.h"
#include "graphics/light_map.h"
#include "items/item_ids.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;

class Spellsongs : public vorrak::testing::AbilityGame {
public:
    void sing(SpellID::Enum song) {
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
        hero->prepareSpell(song, nullptr);
        if (hero->getPreparedSpell() == song) hero->castSpell(song, hero->getPosition(), nullptr);
    }
    std::optional<SpellID::Enum> playing() const { return SaveGame::getCurrent()->getActiveSpellsong(); }
};

TEST_F(Spellsongs, EachSongStartsForEveryoneAndStopsWhenSungAgain) {
    hero->addTrait(TraitID::SPELLSONGS);
    // What a playing song adds to the attributes of the heroes; every other
    // attribute stays as it was.
    using A = AttributeID;
    std::map<SpellID::Enum, std::map<A::Enum, int>> const adds{
        {SpellID::THE_ENDLESS_MARCH, {{A::MAX_ENERGY, 15}}},
        // Attack counts twice in both hit chances.
        {SpellID::WAR_DRUMS,
         {{A::ATTACK, 10}, {A::MELEE_DAMAGE_BONUS, 4}, {A::RANGED_DAMAGE_BONUS, 4}, {A::MELEE_HIT_CHANCE, 20},
          {A::RANGED_HIT_CHANCE, 20}}},
        {SpellID::SERENADE_OF_HOPE, {{A::LIGHT_LEVEL, 3}}},
        {SpellID::RALLYING_FANFARE, {{A::ARMOUR, 4}, {A::ARMOUR_REGENERATION, 5}}},
        {SpellID::SECRET_RHYMES, {{A::FIND_SECRETS, 35}}},
        {SpellID::FLAME_DANCE, {{A::FIRE_RESISTANCE, 25}}},
    };
    // The sound each song starts with.
    std::map<SpellID::Enum, SoundID> const sounds{
        {SpellID::THE_ENDLESS_MARCH, SOUND_DRUMS},        {SpellID::WAR_DRUMS, SOUND_DRUMS},
        {SpellID::SERENADE_OF_HOPE, SOUND_LIGHT_LESSER},  {SpellID::GHOST_DANCE, SOUND_GHOST},
        {SpellID::HYMN_OF_THE_DEAD, SOUND_DARK_BLESSING}, {SpellID::MAGIC_WARDING_VERSES, SOUND_STARFIRE},
        {SpellID::RALLYING_FANFARE, SOUND_DRUMS},         {SpellID::TUNE_OF_THE_RATTENFANGER, SOUND_HARP},
        {SpellID::SECRET_RHYMES, SOUND_LAAA},             {SpellID::BALLAD_OF_LONELINESS, SOUND_TIME},
        {SpellID::MELODY_OF_AFFLUENCE, SOUND_HARP},       {SpellID::ENDLESS_LULLABY, SOUND_HARP},
        {SpellID::CHANT_OF_LIFE, SOUND_HOLY},             {SpellID::FLAME_DANCE, SOUND_FLAME_2},
        {SpellID::DIRGE_OF_DEATH, SOUND_WITHER},
    };
    // A dagger in hand: empty hands would halve the melee bonuses.
    hero->getInventory().equip(createItem(ItemKind::WEAPON_DAGGER, 1), false);
    std::array<int, A::COUNT> quiet{};
    for (uint8_t a = 0; a < A::COUNT; ++a) quiet[a] = hero->getAttribute(A::Enum(a));
    int songs = 0;
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!profile || profile->getSchool() != SpellSchool::SPELLSONGS) continue;
        ++songs;
        SCOPED_TRACE(vorrak::ability::spellIDNames[id]);
        EXPECT_EQ(profile->getManaCost(*hero), 0);
        EXPECT_EQ(profile->getLevel(), songs) << "the songs' levels run from 1 to 15 in id order";
        shown.clear();
        sing(SpellID::Enum(id));
        EXPECT_EQ(playing(), SpellID::Enum(id));
        for (uint8_t a = 0; a < A::COUNT; ++a) {
            auto const song = adds.find(SpellID::Enum(id));
            int added = 0;
            if (song != adds.end() && song->second.count(A::Enum(a))) added = song->second.at(A::Enum(a));
            EXPECT_EQ(hero->getAttribute(A::Enum(a)) - quiet[a], added) << attributeIDNames[a];
        }
        EXPECT_EQ(hero->getEnergy(), 0) << "a song takes the turn";
        EXPECT_EQ(shown.sounds, std::vector<SoundID>{sounds.at(SpellID::Enum(id))}) << "the song's own sound, once";
        EXPECT_FALSE(shown.particles.empty()) << "sparkles at the singer";
        shown.clear();
        sing(SpellID::Enum(id));
        EXPECT_TRUE(shown.sounds.empty()) << "a song stops in silence";
        EXPECT_EQ(playing(), std::nullopt);
        EXPECT_GT(hero->getEnergy(), 0) << "stopping a song is free";
    }
    EXPECT_EQ(songs, 15);
}

// The serenade lights the heroes' way: when it stops, or another song takes
// its place, the light drawn next is worked out again, without it.
TEST_F(Spellsongs, TheLightIsWorkedOutAgainWhenTheSerenadeStopsOrIsReplaced) {
    hero->addTrait(TraitID::SPELLSONGS);
    SaveGame& game = *SaveGame::getCurrent();
    // The light of the tiles around the hero as the next frame draws it.
    auto const lightAround = [&] {
        game.getLightMap().recalculate(level->getAmbientLight(), *hero, std::as_const(*level).getTiles(),
                                       level->hasModifier(0), level->getExit());
        long sum = 0;
        for (int dx = -7; dx <= 7; ++dx)
            for (int dy = -7; dy <= 7; ++dy) {
                auto const c = game.getLightMap().getLight({short(hero->getX() + dx), short(hero->getY() + dy)});
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    long const plain = lightAround();
    for (SpellID::Enum const next : {SpellID::SERENADE_OF_HOPE, SpellID::WAR_DRUMS}) {
        SCOPED_TRACE(next == SpellID::SERENADE_OF_HOPE ? "stopped" : "replaced");
        sing(SpellID::SERENADE_OF_HOPE);
        ASSERT_EQ(playing(), SpellID::SERENADE_OF_HOPE);
        game.invalidateLightMap();  // a step, say: the serenade's light is drawn
        long const serenaded = lightAround();
        ASSERT_GT(serenaded, plain);
        sing(next);
        EXPECT_NE(playing(), SpellID::SERENADE_OF_HOPE);
        EXPECT_EQ(lightAround(), plain);
        if (playing()) sing(*playing());
    }
}

TEST_F(Spellsongs, ANewSongReplacesTheOldAndThePlayingSongIsSavedAndLoaded) {
    hero->addTrait(TraitID::SPELLSONGS);
    sing(SpellID::WAR_DRUMS);
    int const drummed = hero->getAttribute(AttributeID::ATTACK);
    sing(SpellID::SECRET_RHYMES);
    EXPECT_EQ(playing(), SpellID::SECRET_RHYMES);
    EXPECT_EQ(hero->getAttribute(AttributeID::ATTACK), drummed - 10) << "the drums' bonus ends at once";

    // An effect on the singer travels with the game: its turns, its kind and its modifiers.
    hero->addSpellEffect(SpellID::WEAKNESS, 30, true, {{AttributeID::STRENGTH, -20}, {AttributeID::ATTACK, 7}});
    SaveGame& game = *SaveGame::getCurrent();
    vorrak::serialization::FileOutputStream out("unused");
    out.discard();
    game.writeTo(out);
    auto in = FileInputStream::fromBytes(std::string(out.bytes()), "vorrak.sav");
    auto const loaded = SaveGame::fromStream(game.getSaveFolder(), *in);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getActiveSpellsong(), SpellID::SECRET_RHYMES);
    ASSERT_FALSE(loaded->getPlayableCharacters().empty());
    auto const& singer = *loaded->getPlayableCharacters().front();
    auto const effect = std::find(singer.getSpellEffects().begin(), singer.getSpellEffects().end(), SpellID::WEAKNESS);
    ASSERT_NE(effect, singer.getSpellEffects().end());
    EXPECT_EQ(effect->getDuration(), hero->getSpellEffectDuration(SpellID::WEAKNESS));
    EXPECT_TRUE(effect->isCumulative());
    EXPECT_EQ(effect->getAttributeModifier(AttributeID::STRENGTH), -20);
    EXPECT_EQ(effect->getAttributeModifier(AttributeID::ATTACK), 7);
}

}  // namespace
