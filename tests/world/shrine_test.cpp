// Shrines: reserving a site, building a shrine on it, and praying.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_hero.h"
#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "level_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/shrines.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::level::ShrineMagic;
namespace shrines = vorrak::level;

namespace {

// Perks come from a single flag, and a shrine's gift lands in a plain list, so a test can inspect
// the item without going through the real pickup code. With theology left false, hasPerk answers
// false for every perk.
struct Worshipper : vorrak::testing::TestHero {
    Worshipper() : TestHero("Ilse") {}
    bool hasPerk(PerkID::Enum perk) const override { return perk == PerkID::THEOLOGY && theology; }
    bool pickUpItem(std::shared_ptr<Item> item, bool) override {
        picked.push_back(item);
        return true;
    }
    // Writes level 1 straight into the table, so nothing else that gaining a trait might involve
    // is run. Tests can call it after the shrine is built and just before the prayer.
    void setTrait(TraitID::Enum trait) { traitLevels[trait] = 1; }

    bool theology = false;
    std::vector<std::shared_ptr<Item>> picked;
};

// Takes the place of the shrines' magic for as long as it lives: the constructor installs it and
// the destructor installs null. Calls are noted and have no effect on hero or level, so a test
// reads what was asked for, not what it did. Keep one alive at a time, since the destructor clears
// the installed pointer without checking whose it is.
struct RecordedMagic : ShrineMagic {
    RecordedMagic() { install(this); }
    ~RecordedMagic() override { install(nullptr); }
    void drawStar(vorrak::Creatures::Creature&, vorrak::graphics::Colour const& colour) override { stars.push_back(colour); }
    // Tests set this value to push the chance of an answer up or down; see getPrayerChance.
    int16_t getMerchantStanding(vorrak::Creatures::PlayableCharacter const&) override { return standing; }
    void castSpell(vorrak::ability::SpellID::Enum spell, vorrak::Creatures::PlayableCharacter&, int) override {
        spells.push_back(spell);
    }
    void drawStarAt(Position2D<short> const& p, vorrak::graphics::Colour const&) override { starTiles.push_back(p); }
    void spawnExplosion(vorrak::Creatures::PlayableCharacter&, std::string const&, Position2D<short> const&, int,
                        int) override {
        ++explosions;
    }
    void learnRandomPerk(vorrak::Creatures::PlayableCharacter&) override { ++perksLearnt; }
    // Kept in casting order, and tests compare the whole vector, so swapping two casts in a
    // shrine's answer fails them.
    std::vector<vorrak::ability::SpellID::Enum> spells;
    std::vector<Position2D<short>> starTiles;
    int explosions = 0;
    int perksLearnt = 0;
    std::vector<vorrak::graphics::Colour> stars;
    int16_t standing = 0;
};

// The seed whose roll of 1 to 100 after the prayer's own draw is the one wanted.
uint64_t seedForRoll(int roll) {
    // Tries seeds from 0 upwards, throwing away one real draw because the prayer takes it before
    // the shrine rolls. The loop has no other exit, so a roll outside 1 to 100 would never return.
    // The generator is left two draws on, so the caller must seed it again with the result.
    for (uint64_t seed = 0;; ++seed) {
        globalRandom.seed(seed);
        (void)globalRandom.uniformReal(0.0f, 1.0f);
        if (globalRandom.uniformInt(1, 100) == roll) return seed;
    }
}

// SetUp and TearDown run around each test as usual, but tests with several cases also call them by
// hand to get a fresh level and hero. Only the game, the generator and the hero are renewed that
// way; magic and shown last for the whole test and keep what they recorded.
class Shrines : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::loadTileKinds();
        initializeAttributes();
        initializeTraits();
        initializeItems();
        auto game = std::make_unique<SaveGame>();
        game->addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 9, 4));
        SaveGame::setCurrent(std::move(game));
        // A fixed seed makes the random choices in building and praying repeat from run to run.
        globalRandom.seed(107);
        level().setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
        // Entrance and exit sit outside the square from (3, 3) to (5, 5); one inside it would make
        // the site unfit.
        level().getEntrance() = {1, 1};
        level().getExit() = {7, 7};
        hero = std::make_shared<Worshipper>();
        hero->setPosition({4, 4}, 1);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    // Looked up on each call because SetUp swaps in a new game. A reference kept across SetUp or
    // TearDown would dangle.
    static Level& level() { return *SaveGame::getCurrent()->getLevel(1); }
    // A built shrine of the kind at (3, 3)-(5, 5), altar at (4, 4).
    void shrineOf(uint8_t kind) {
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(shrines::reserveShrineSite(level()));
        shrines::buildShrine(*hero, {4, 4}, level());
        // Building picks its own kind, so the wanted one is written over it afterwards. The
        // altar's data2 stays as worked out for the kind first built.
        level().getTile({4, 4}).foreground = kind;
    }

    vorrak::ScopedQuietPresentation shown;
    RecordedMagic magic;
    std::shared_ptr<Worshipper> hero;
};

}  // namespace

TEST_F(Shrines, ASmallLevelAlwaysGetsTheSameSiteWithoutADraw) {
    // An unchanged generator state proves that no random number was drawn, which comparing sites
    // alone could not show.
    auto const before = globalRandom.state();
    ASSERT_TRUE(shrines::reserveShrineSite(level()));
    EXPECT_EQ(globalRandom.state(), before);
    // Checks both directions over all 81 tiles: the nine of the site are marked and the other 72
    // are not.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            EXPECT_EQ(level().getTileXY(x, y).background == bg::UNKNOWN_SHRINE,
                      x >= 3 && x <= 5 && y >= 3 && y <= 5);
}

TEST_F(Shrines, SitesThatDoNotFitAreRefusedUnchanged) {
    struct Case {
        char const* why;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(Level&);
    };
    Case const cases[] = {
        {"covers the entrance", [](Level& l) { l.getEntrance() = {4, 5}; }},
        {"covers a foreground", [](Level& l) { l.getTile({5, 3}).foreground = fg::CHEST; }},
        {"covers another kind of floor", [](Level& l) { l.getTile({3, 4}).background = bg::FLOOR_MESH; }},
        {"touches an unrevealed room", [](Level& l) { l.getTile({6, 6}).background = bg::UNKNOWN_ROOM; }},
        {"leaves a diagonal-only floor", [](Level& l) {
             // With (2, 3) and (3, 2) walled, the tile at (2, 2) meets the site's corner (3, 3)
             // only across the diagonal.
             l.getTile({2, 3}).background = bg::BRICKWALL;
             l.getTile({3, 2}).background = bg::BRICKWALL;
         }},
    };
    for (auto const& c : cases) {
        // Each case needs a level that the previous one has not spoiled. The fixture's own
        // TearDown after the loop merely clears the current game once more.
        SetUp();
        c.spoil(level());
        // auto drops the reference and copies the tiles, so the later comparison is against the
        // state before the call.
        auto const before = level().getTiles();
        EXPECT_FALSE(shrines::reserveShrineSite(level())) << c.why;
        EXPECT_EQ(level().getTiles(), before) << c.why;
        TearDown();
    }
}

TEST_F(Shrines, BuildingFindsTheCornerAndIdentifiesForTheFaithful) {
    ASSERT_TRUE(shrines::reserveShrineSite(level()));
    // A copy of the reserved but unbuilt level, put back below so that the same site can be built
    // twice.
    auto const reserved = level().getTiles();
    // Starts from the far corner of the site; the altar must still end up in the middle, at (4,
    // 4).
    shrines::buildShrine(*hero, {5, 5}, level());
    Tile const& altar = level().getTile({4, 4});
    // The kind is drawn at random, so only its range is checked. This relies on the shrine kinds
    // having consecutive values from SHRINE_MUMMY to SHRINE_OLD.
    EXPECT_GE(altar.foreground, fg::SHRINE_MUMMY);
    EXPECT_LE(altar.foreground, fg::SHRINE_OLD);
    EXPECT_EQ(altar.state, 1);
    EXPECT_EQ(altar.data2, shrines::getShrineDevotion(*hero, altar.foreground)) << "no god known: unidentified";
    uint8_t const floor = level().getTile({3, 3}).background;
    EXPECT_TRUE(floor == bg::WHITE_MARBLE || floor == bg::FLOOR_MESH);

    // From the centre the same site is found; an acolyte knows every shrine.
    level().getTiles() = reserved;
    hero->setTrait(TraitID::ACOLYTE);
    shrines::buildShrine(*hero, {4, 4}, level());
    EXPECT_NE(level().getTile({4, 4}).foreground, fg::EMPTY);
    EXPECT_EQ(level().getTile({4, 4}).data2, 1);
    // Opposite corners must match: one floor is chosen for the whole site, not tile by tile.
    EXPECT_EQ(level().getTile({3, 3}).background, level().getTile({5, 5}).background);

    // A worshipper of the god recognises its shrine.
    Worshipper healer;
    // A separate hero is needed because the fixture's one is an acolyte by now and would know all
    // three shrines.
    healer.setTrait(TraitID::GODDESS_OF_HEALING);
    EXPECT_EQ(shrines::getShrineDevotion(healer, fg::SHRINE_HEALING), 1);
    EXPECT_EQ(shrines::getShrineDevotion(healer, fg::SHRINE_WAR), 0);
    EXPECT_EQ(shrines::getShrineDevotion(healer, fg::SHRINE_MUMMY), 0);
}

TEST_F(Shrines, TheChanceOfAnAnswer) {
    // The two chances below hold for a luck of 10, so the test stops here if the starting value
    // ever changes.
    ASSERT_EQ(hero->getAttribute(AttributeID::LUCK), 10);
    magic.standing = -30;
    EXPECT_FLOAT_EQ(shrines::getPrayerChance(*hero), 25.0f);
    magic.standing = 0;
    // Standing and trait change together, so 80 is the result of both and does not show the share
    // of either.
    hero->setTrait(TraitID::ACOLYTE);
    EXPECT_FLOAT_EQ(shrines::getPrayerChance(*hero), 80.0f);
}

TEST_F(Shrines, TheForsakenAreRefusedAndKeepTheirTurn) {
    shrineOf(fg::SHRINE_WISDOM);
    hero->setTrait(TraitID::FORSAKEN);
    shrines::activateShrine(*hero, {4, 4});
    EXPECT_EQ(level().getTile({4, 4}).foreground, fg::SHRINE_WISDOM);
    // The hero still has the full 10 energy; a prayer that goes through leaves 0.
    EXPECT_EQ(hero->getEnergy(), 10);
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].colour, vorrak::graphics::Colour(255, 0, 0));
    // The error sound alone: SOUND_DARK_BLESSING, which opens a prayer that goes ahead, must not
    // be heard.
    EXPECT_EQ(shown.sounds, (std::vector<SoundID>{SOUND_ERROR}));
}

TEST_F(Shrines, APrayerSpendsTheShrineAndTheTurn) {
    // The devoted are always answered: the goddess of wisdom raises an attribute by 2.
    shrineOf(fg::SHRINE_WISDOM);
    hero->setTrait(TraitID::GODDESS_OF_WISDOM);
    int before = 0;
    // Which attribute rises is left open, so the base values of the first nine are summed and only
    // the total must grow by 2.
    for (int a = 0; a < 9; ++a) before += hero->getBaseAttribute(AttributeID::Enum(a));
    shrines::activateShrine(*hero, {4, 4});
    int after = 0;
    for (int a = 0; a < 9; ++a) after += hero->getBaseAttribute(AttributeID::Enum(a));
    EXPECT_EQ(after, before + 2);
    EXPECT_EQ(magic.stars, (std::vector<vorrak::graphics::Colour>{{255, 255, 0}}));
    EXPECT_EQ(level().getTile({4, 4}).foreground, fg::SHRINE_SPENT);
    EXPECT_EQ(hero->getEnergy(), 0);
    EXPECT_EQ(shown.particleWaits, 1u);
    // The order matters: the first sound marks the prayer, the second its outcome. An unanswered
    // prayer has SOUND_DARKNESS in second place.
    EXPECT_EQ(shown.sounds, (std::vector<SoundID>{SOUND_DARK_BLESSING, SOUND_SUCCESS}));

    // The old gods punish with ice around the altar; answered, a heartstone.
    SetUp();
    // The first altar is spent, hence the fresh level. Stars, sounds and messages from the first
    // prayer are still recorded, so this half checks only the new hero's items.
    shrineOf(fg::SHRINE_OLD);
    hero->setTrait(TraitID::BLESSED);
    shrines::activateShrine(*hero, {4, 4});
    ASSERT_EQ(hero->picked.size(), 1u);
    EXPECT_EQ(hero->picked[0]->getId(), ItemKind::MAGIC_HEARTSTONE);
    TearDown();
}

// Unanswered (the merchants' standing sinks the chance below any roll), a
// prayer is punished: the old gods wall the altar in ice.
TEST_F(Shrines, AnUnansweredPrayerIsPunished) {
    shrineOf(fg::SHRINE_OLD);
    magic.standing = -100;
    shrines::activateShrine(*hero, {4, 4});
    EXPECT_EQ(shown.sounds, (std::vector<SoundID>{SOUND_DARK_BLESSING, SOUND_DARKNESS}));
    // Each comparison adds 0 or 1. Of the nine tiles in the square the altar is spent rather than
    // frozen, which leaves 8.
    int ice = 0;
    for (short x = 3; x <= 5; ++x)
        for (short y = 3; y <= 5; ++y) ice += level().getTile({x, y}).foreground == fg::ICE_BLOCK;
    EXPECT_EQ(ice, 8);
    EXPECT_EQ(level().getTile({4, 4}).foreground, fg::SHRINE_SPENT);
}

// The seer's shrine answers by a roll of 1 to 100: above 75 true sight,
// above 50 star sight, above 25 identification, else a perk for a player.
TEST_F(Shrines, TheSeersShrineAnswersByTheRollsQuarters) {
    using vorrak::ability::SpellID;
    struct Case {
        int roll;
        std::optional<SpellID::Enum> spell;  // none: a perk
    };
    // Each bound is tried from both sides: 25 still gives a perk, while 26 is above 25 but not
    // above 50 and so identifies.
    Case const cases[] = {{25, std::nullopt},        {26, SpellID::IDENTIFY},   {50, SpellID::IDENTIFY},
                          {51, SpellID::STAR_SIGHT}, {75, SpellID::STAR_SIGHT}, {76, SpellID::TRUE_SIGHT}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.roll);
        SetUp();
        // The recorder outlives SetUp, so the previous case's spells would otherwise be counted
        // again.
        magic.spells.clear();
        magic.perksLearnt = 0;
        shrineOf(fg::SHRINE_SECRETS);
        hero->setTrait(TraitID::BLESSED);
        // Must come after SetUp, which seeds with 107, and after building, so that the prayer's
        // draw and the shrine's roll are the next two numbers. Only the second is chosen; the
        // first may be anything, so the case relies on BLESSED to get an answer.
        globalRandom.seed(seedForRoll(c.roll));
        shrines::activateShrine(*hero, {4, 4});
        if (c.spell) {
            EXPECT_EQ(magic.spells, (std::vector<SpellID::Enum>{*c.spell}));
            EXPECT_EQ(magic.perksLearnt, 0);
        } else {
            EXPECT_TRUE(magic.spells.empty());
            EXPECT_EQ(magic.perksLearnt, 1);
        }
        TearDown();
    }
}

// The shrines of healing and of magic answer by a roll of 1 to 100 in three
// bands: above 75, above 50, else; each bound tried at and beside it.
TEST_F(Shrines, TheShrinesOfHealingAndMagicAnswerByTheRoll) {
    using vorrak::ability::SpellID;
    struct Case {
        uint8_t kind;
        int roll;
        std::vector<SpellID::Enum> spells;  // cast through the shrine's magic
        // Also the number of items expected on the ground, so one figure checks both.
        size_t starTiles;                   // items dropped around the altar, each with a star
    };
    Case const cases[] = {
        {fg::SHRINE_HEALING, 50, {}, 8},
        {fg::SHRINE_HEALING, 51, {SpellID::RESTORE_MODERATE_HEALTH}, 0},
        {fg::SHRINE_HEALING, 75, {SpellID::RESTORE_MODERATE_HEALTH}, 0},
        {fg::SHRINE_HEALING, 76, {}, 0},  // restoration, applied to the hero itself
        {fg::SHRINE_MAGIC, 50, {SpellID::RESTORE_MODERATE_MANA}, 0},
        {fg::SHRINE_MAGIC, 51, {SpellID::ILLUSION, SpellID::TELEPORT_SHIELD}, 0},
        {fg::SHRINE_MAGIC, 75, {SpellID::ILLUSION, SpellID::TELEPORT_SHIELD}, 0},
        {fg::SHRINE_MAGIC, 76, {}, 4},
    };
    for (Case const& c : cases) {
        // to_string prints the kind as a number; streamed directly, a uint8_t would come out as a
        // character.
        SCOPED_TRACE(std::to_string(c.kind) + ", roll " + std::to_string(c.roll));
        SetUp();
        magic.spells.clear();
        magic.starTiles.clear();
        shrineOf(c.kind);
        hero->setTrait(TraitID::BLESSED);
        globalRandom.seed(seedForRoll(c.roll));
        shrines::activateShrine(*hero, {4, 4});
        EXPECT_EQ(magic.spells, c.spells);
        EXPECT_EQ(magic.starTiles.size(), c.starTiles);
        size_t items = 0;
        // The square includes the altar's own tile. Only the total is compared, so how the items
        // are spread is not checked.
        for (short x = 3; x <= 5; ++x)
            for (short y = 3; y <= 5; ++y) items += level().getItemsAt({x, y}).size();
        EXPECT_EQ(items, c.starTiles);
        TearDown();
    }
}

// The war shrine answers by a roll of 1 to 100: above 60 a star and
// ATTACK + 5, above 30 a special armour, else a special melee weapon.
TEST_F(Shrines, TheWarShrineAnswersByTheRoll) {
    struct Case {
        int roll;
        // The rise expected over the hero's starting ATTACK, not the final value.
        int attack;
        std::optional<ItemType::Enum> picked;  // none: the star and the attack
    };
    Case const cases[] = {{30, 0, ItemType::MELEE_WEAPON}, {31, 0, ItemType::ARMOUR},
                          {60, 0, ItemType::ARMOUR},       {61, 5, std::nullopt}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.roll);
        SetUp();
        magic.stars.clear();
        shrineOf(fg::SHRINE_WAR);
        hero->setTrait(TraitID::BLESSED);
        // Read again in each round because SetUp makes a new hero. The base value is used, so a
        // bonus from elsewhere cannot blur the result.
        int const before = hero->getBaseAttribute(AttributeID::ATTACK);
        globalRandom.seed(seedForRoll(c.roll));
        shrines::activateShrine(*hero, {4, 4});
        EXPECT_EQ(hero->getBaseAttribute(AttributeID::ATTACK), before + c.attack);
        if (c.picked) {
            // Stops the test before the index below could read an empty list; the fixture's
            // TearDown still runs.
            ASSERT_EQ(hero->picked.size(), 1u);
            EXPECT_EQ(hero->picked[0]->getType(), *c.picked);
            EXPECT_TRUE(magic.stars.empty());
        } else {
            EXPECT_TRUE(hero->picked.empty());
            EXPECT_EQ(magic.stars, (std::vector<vorrak::graphics::Colour>{{255, 0, 255}}));
        }
        TearDown();
    }
}
