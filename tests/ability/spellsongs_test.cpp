// The spellsongs in a seeded game as the menus start it: each song sung by a
// hero with the trait starts for the whole game and ends the turn, sung again
// stops at no cost, and the song that plays is saved and loaded with the game.
#include <string>

#include "ability_game.h"
#include "game/serialization.h"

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
    int songs = 0;
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!profile || profile->getSchool() != SpellSchool::SPELLSONGS) continue;
        ++songs;
        SCOPED_TRACE(vorrak::ability::spellIDNames[id]);
        EXPECT_EQ(profile->getManaCost(*hero), 0);
        shown.clear();
        sing(SpellID::Enum(id));
        EXPECT_EQ(playing(), SpellID::Enum(id));
        EXPECT_EQ(hero->getEnergy(), 0) << "a song takes the turn";
        EXPECT_FALSE(shown.sounds.empty());
        EXPECT_FALSE(shown.particles.empty()) << "sparkles at the singer";
        sing(SpellID::Enum(id));
        EXPECT_EQ(playing(), std::nullopt);
        EXPECT_GT(hero->getEnergy(), 0) << "stopping a song is free";
    }
    EXPECT_EQ(songs, 15);
}

TEST_F(Spellsongs, ANewSongReplacesTheOldAndThePlayingSongIsSavedAndLoaded) {
    hero->addTrait(TraitID::SPELLSONGS);
    sing(SpellID::WAR_DRUMS);
    int const drummed = hero->getAttribute(AttributeID::ATTACK);
    sing(SpellID::SECRET_RHYMES);
    EXPECT_EQ(playing(), SpellID::SECRET_RHYMES);
    EXPECT_EQ(hero->getAttribute(AttributeID::ATTACK), drummed - 10) << "the drums' bonus ends at once";

    SaveGame& game = *SaveGame::getCurrent();
    vorrak::serialization::FileOutputStream out("unused");
    out.discard();
    game.writeTo(out);
    auto in = FileInputStream::fromBytes(std::string(out.bytes()), "vorrak.sav");
    auto const loaded = SaveGame::fromStream(game.getSaveFolder(), *in);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getActiveSpellsong(), SpellID::SECRET_RHYMES);
}

}  // namespace
