// Using items: books, food and drink with the traits and perks that change
// them, items that carry a spell, wear, breaking, the genie lamp, the energy.
#include <gtest/gtest.h>

#include "engine/format_translated.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "item_hero_fixture.h"
#include "item_world.h"
#include "items/item_figures.h"
#include "items/item_ids.h"

using vorrak::ability::SpellID;
using vorrak::testing::plainItem;
using Change = vorrak::testing::ItemTestHero::Change;

namespace {

// Every test gets a fresh hero with 100 energy. The tests use an item and then compare what the
// hero recorded, what was shown and whether the item is still in the backpack.
class ItemUseTest : public vorrak::testing::CharacterTest {
protected:
    // The language files are needed because several tests compare finished English texts, not just
    // keys.
    static void SetUpTestSuite() {
        vorrak::testing::loadItemWorld();
        auto const english = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
        ResourceManager::loadLanguageFile(english / "perks.txt");
        ResourceManager::loadLanguageFile(english / "language.txt");
    }
    void SetUp() override {
        CharacterTest::SetUp();
        user = std::make_shared<vorrak::testing::ItemTestHero>();
        user->place({5, 5});
        user->energy = 100;
    }

    // Uses the item from the backpack; the energy spent.
    int use(std::shared_ptr<Item> const& item) {
        int const before = user->energy;
        item->use(*user);
        return before - user->energy;
    }
    // The last line is the grey refusal text and the error sound was played.
    bool refused(std::string const& text) {
        return !shown.messages.empty() && shown.messages.back().colour == vorrak::graphics::Colour{150, 150, 150} &&
               shown.messages.back().text == text && !shown.sounds.empty() && shown.sounds.back() == SOUND_ERROR;
    }

    vorrak::testing::TestMerchants merchants;
    std::shared_ptr<vorrak::testing::ItemTestHero> user;
};

TEST_F(ItemUseTest, PotionWatersReadiesItsSpellAndStays) {
    auto potion = user->carry(plainItem(ItemKind::POTION));
    potion->setProperty(ItemProperty::EFFECT, SpellID::INTOXICATE);
    // Drinking gives the water at once but only prepares the spell. The potion is still in the
    // backpack afterwards, and the hero remembers it as the source of the prepared spell.
    EXPECT_EQ(use(potion), 25);
    EXPECT_EQ(user->changes, (std::vector<Change>{{'W', 15}}));
    EXPECT_EQ(user->prepared, SpellID::INTOXICATE);
    EXPECT_EQ(user->preparedFrom, potion);
    EXPECT_TRUE(user->inventory.contains(potion));
}

TEST_F(ItemUseTest, RefusalsChangeNothing) {
    struct Case {
        ItemID id;
        TraitID::Enum trait;
        char const* key;
    };
    for (auto [id, trait, key] : {Case{ItemKind::SPELL_SCROLL, TraitID::ILLITERATE, "[PLAYER_IS_ILLITERATE]"},
                                  Case{ItemKind::TOOL_LORE_BOOK, TraitID::ILLITERATE, "[PLAYER_IS_ILLITERATE]"},
                                  Case{ItemKind::FOOD_MEAT, TraitID::VEGETARIAN, "[PLAYER_IS_VEGETARIAN]"}}) {
        SCOPED_TRACE(key);
        user->setTrait(trait);
        auto item = user->carry(plainItem(id));
        // use() is called directly because its false result is part of what is checked.
        EXPECT_FALSE(item->use(*user));
        EXPECT_EQ(user->energy, 100);
        EXPECT_TRUE(refused(vorrak::formatTranslated(key, "Hero")));
        EXPECT_TRUE(user->changes.empty());
        EXPECT_TRUE(user->learned.empty());
        EXPECT_TRUE(user->inventory.contains(item));
        // The same hero serves all rows, so the trait is taken off before the next one.
        user->setTrait(trait, 0);
    }
}

TEST_F(ItemUseTest, LoreBookTeachesItsPerkOnce) {
    auto book = user->carry(plainItem(ItemKind::TOOL_LORE_BOOK));
    // The property holds the perk's number plus one, so one is taken off to get the enum value.
    auto const perk = PerkID::Enum(book->getProperty(ItemProperty::LORE_PERK) - 1);
    // The book is also put in the first quick bar slot, so that the test can see the slot emptied
    // once the book is used up.
    user->quickBar.assign(0, [&] { QuickBarSlot s; s.setItem(book); return s; }());

    user->perks.insert(perk);
    EXPECT_FALSE(book->use(*user));
    EXPECT_TRUE(refused(vorrak::formatTranslated("[LORE_PERK_ALREADY_KNOWN]", book->getName(),
                                                 ResourceManager::getString(StringID(std::string_view(fmt::format("[PERK_{}]", perkNames[perk])))))));
    // The expected text above is built from the same string tables as the message, so it would
    // also match if both showed a raw key. Looking for a real word proves that the name was
    // translated.
    EXPECT_NE(shown.messages.back().text.find("Pilgrimage"), std::string::npos) << shown.messages.back().text;
    EXPECT_TRUE(user->inventory.contains(book));

    // The refusal left the book usable: once the perk is forgotten, the same object teaches it,
    // for all of the hero's 100 energy.
    user->perks.clear();
    shown.clear();
    EXPECT_EQ(use(book), 100);
    EXPECT_EQ(user->learned, (std::vector<std::pair<PerkID::Enum, bool>>{{perk, false}}));
    EXPECT_FALSE(user->inventory.contains(book));
    EXPECT_EQ(user->quickBar.getSlotInRow(0, 0).getItem(), nullptr);
    EXPECT_TRUE(shown.messages.empty()) << "used up, not broken";
}

TEST_F(ItemUseTest, FoodAndDrinkFollowTraitsAndPerks) {
    struct Case {
        char const* name;
        ItemID id;
        std::vector<TraitID::Enum> traits;
        std::vector<PerkID::Enum> perks;
        std::vector<Change> changes;
    };
    // The changes are compared in order, so water has to come before food. Tofu goes from 50 to
    // 200 for a vegetarian survivalist, four times as much; the mushroom goes from 15, its plain
    // value in the elven row, to 60 with dwarven cooking and survivalist, and fungus juice adds
    // the 60 water.
    std::vector<Case> const cases{
        {"tofu, vegetarian survivalist", ItemKind::FOOD_TOFU, {TraitID::VEGETARIAN, TraitID::SURVIVALIST}, {}, {{'F', 200}}},
        {"tofu, no traits", ItemKind::FOOD_TOFU, {}, {}, {{'F', 50}}},
        {"mushroom, dwarven cook, survivalist, fungus juice", ItemKind::MUSHROOM, {TraitID::SURVIVALIST},
         {PerkID::DWARVEN_COOKING, PerkID::FUNGUS_JUICE}, {{'W', 60}, {'F', 60}}},
        {"mushroom, elven cook (plant food: no gain)", ItemKind::MUSHROOM, {}, {PerkID::ELVEN_COOKING}, {{'F', 15}}},
        {"meat, elven cook", ItemKind::FOOD_MEAT, {}, {PerkID::ELVEN_COOKING}, {{'F', 180}}},
        {"beer, drunkard", ItemKind::FOOD_BEER, {TraitID::DRUNKARD}, {}, {{'W', 50}}},
        {"waterskin, drunkard", ItemKind::TOOL_WATERSKIN, {TraitID::DRUNKARD}, {}, {{'W', 30}}},
        {"waterskin", ItemKind::TOOL_WATERSKIN, {}, {}, {{'W', 60}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hero for each row keeps traits and perks from adding up. It does not go through
        // SetUp, so its energy is set here.
        user = std::make_shared<vorrak::testing::ItemTestHero>();
        user->energy = 100;
        for (auto t : c.traits) user->setTrait(t);
        for (auto p : c.perks) user->perks.insert(p);
        auto item = user->carry(plainItem(c.id));
        EXPECT_EQ(use(item), 25);
        EXPECT_EQ(user->changes, c.changes);
    }
}

TEST_F(ItemUseTest, VampireGetsNothingFromFoodYetUsesItUp) {
    user->setTrait(TraitID::VAMPIRISM);
    auto bread = user->carry(plainItem(ItemKind::FOOD_TOFU));
    // The tofu is gone although the vampire gains nothing from it, and the use costs no energy
    // either.
    EXPECT_EQ(use(bread), 0);
    EXPECT_TRUE(user->changes.empty());
    EXPECT_FALSE(user->inventory.contains(bread));
}

TEST_F(ItemUseTest, WaterskinWearsOutAndIsNeverRemoved) {
    auto skin = user->carry(plainItem(ItemKind::TOOL_WATERSKIN));
    // Six uses at 25 energy come to 150, more than the hero's 100, and all six still give water:
    // use() does not refuse for want of energy.
    for (int i = 0; i < 6; ++i) use(skin);
    EXPECT_EQ(skin->getDurability(), 0);
    EXPECT_EQ(user->changes.size(), 6u);
    shown.clear();
    // The seventh use finds durability 0 and is refused without cost, but the empty skin stays in
    // the backpack.
    EXPECT_EQ(use(skin), 0);
    EXPECT_TRUE(refused(vorrak::formatTranslated("[ITEM_HAS_NO_DURABILITY]", skin->getName())));
    EXPECT_TRUE(user->inventory.contains(skin));
}

TEST_F(ItemUseTest, BreakingTakesOneFromAStackAndReportsTheLast) {
    auto torches = user->carry(plainItem(ItemKind::LIGHT_TORCH));
    torches->setCount(3);
    // The break roll lies between 1 and 100, so a chance of 100 breaks one torch at every use.
    torches->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 100);
    EXPECT_EQ(use(torches), 0);
    EXPECT_EQ(torches->getCount(), 2);
    // Going from three torches to two is silent; the message is kept for the last one, which
    // leaves the backpack.
    EXPECT_TRUE(shown.messages.empty());
    torches->setCount(1);
    use(torches);
    EXPECT_FALSE(user->inventory.contains(torches));
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].colour, (vorrak::graphics::Colour{32, 32, 255}));
    EXPECT_NE(shown.messages[0].text.find(torches->getName()), std::string::npos);
}

TEST_F(ItemUseTest, GenieLampCallsOneMerchantAndBreaksAQuarterOfTheTime) {
    auto lamp = user->carry(plainItem(ItemKind::MAGIC_GENIE_LAMP));
    level().getDepth();
    use(lamp);
    ASSERT_EQ(merchants.made.size(), 1u);
    EXPECT_EQ(merchants.made[0], (std::pair<int, int>{vorrak::MerchantType::GENIE, level().getDepth()}));
    // The lamp stores the id of the merchant it called, which is how later uses find the same one.
    EXPECT_EQ(lamp->getProperty(ItemProperty::MERCHANT_ID), 1);
    ASSERT_EQ(merchants.opened.size(), 1u);
    EXPECT_EQ(merchants.opened[0].first, merchants.getMerchant(1));
    EXPECT_FALSE(merchants.opened[0].second.has_value());

    // Later rubs meet the same merchant; about a quarter of them break the lamp.
    int broken = 0;
    for (int i = 0; i < 400; ++i) {
        auto again = user->carry(plainItem(ItemKind::MAGIC_GENIE_LAMP));
        // With the id already set, these lamps open merchant 1 and make no new one, so the number
        // made stays 1 while the number opened grows to 1 + 400 = 401, broken lamps included.
        again->setProperty(ItemProperty::MERCHANT_ID, 1);
        use(again);
        broken += !user->inventory.contains(again);
        user->inventory.removeItem(again);
    }
    EXPECT_EQ(merchants.made.size(), 1u);
    EXPECT_EQ(merchants.opened.size(), 401u);
    EXPECT_EQ(merchants.opened.back().first, merchants.getMerchant(1));
    // A quarter of 400 is 100, with a standard deviation of about 8.7. The limits lie 40 away on
    // either side, so a chance failure is very unlikely.
    EXPECT_GT(broken, 60);
    EXPECT_LT(broken, 140);

    // Outside a running game there is no merchant to call: a warning, and the
    // lamp is left as it was.
    auto* directory = vorrak::items::MerchantDirectory::current();
    vorrak::items::MerchantDirectory::install(nullptr);
    auto unrubbed = user->carry(plainItem(ItemKind::MAGIC_GENIE_LAMP));
    vorrak::testing::LogCapture log;
    use(unrubbed);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "No running game to call a merchant from"));
    // -1 means that the lamp has called no merchant yet, so it can still do so later.
    EXPECT_EQ(unrubbed->getProperty(ItemProperty::MERCHANT_ID), -1);
    EXPECT_EQ(merchants.opened.size(), 401u);
    vorrak::items::MerchantDirectory::install(directory);
}

}  // namespace

namespace {

// A plain use (no spell) breaks the item at the chance the item box shows:
// thaumaturgy halves it, wand lore (a cast's perk) leaves it alone. The
// generator is seeded so that the one draw lands at the chance or just above.
TEST_F(ItemUseTest, APlainUseBreaksAtTheChanceTheBoxShows) {
    // Tries seeds from 1 up until the first draw gives the wanted roll, then seeds again, because
    // the trial has used up that draw. The roll must lie between 1 and 100, or the loop never
    // ends.
    auto seedDrawing = [](int roll) {
        for (uint64_t seed = 1;; ++seed) {
            globalRandom.seed(seed);
            if (globalRandom.uniformInt(1, 100) == roll) return globalRandom.seed(seed);
        }
    };
    struct Row {
        bool thaumaturgy, wandlore;
        int chance, roll;
        bool broken;
    };
    // An item breaks when the roll is not above the chance: at 40 percent a 40 breaks it and a 41
    // does not. Thaumaturgy moves that edge to 20, with or without wand lore.
    for (Row const row : {Row{false, false, 40, 40, true}, Row{false, false, 40, 41, false}, Row{true, false, 20, 20, true},
                          Row{true, false, 20, 21, false}, Row{false, true, 40, 40, true}, Row{true, true, 20, 21, false}}) {
        SCOPED_TRACE(::testing::Message() << "thaumaturgy " << row.thaumaturgy << " wandlore " << row.wandlore << " roll " << row.roll);
        user->setTrait(TraitID::THAUMATURGY, row.thaumaturgy);
        user->perks.clear();
        if (row.wandlore) user->perks.insert(PerkID::WANDLORE);
        auto torch = user->carry(plainItem(ItemKind::LIGHT_TORCH));
        torch->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 40);
        // Equal costs make the wear skip its own draw, so the break roll is the first number after
        // seeding. Turning off destruction at zero leaves the roll as the only way to break.
        torch->setProperty(ItemProperty::MIN_DURABILITY_COST, 0);
        torch->setProperty(ItemProperty::MAX_DURABILITY_COST, 0);
        torch->setProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY, 0);
        ASSERT_EQ(vorrak::items::breakChance(*user, *torch).percent, row.chance);
        shown.clear();
        // Seeding comes last before the use, since any draw in between would shift the roll.
        seedDrawing(row.roll);
        use(torch);
        EXPECT_EQ(!user->inventory.contains(torch), row.broken);
        EXPECT_EQ(shown.messages.size(), row.broken ? 1u : 0u);
        if (row.broken && !shown.messages.empty()) {
            EXPECT_EQ(shown.messages[0].text, torch->getName() + " breaks!");
        }
        user->inventory.removeItem(torch);
    }
}

}  // namespace

namespace {

// Wear: a use costs a draw from the least to the most cost, or the least
// itself without a draw when the two meet; the break roll follows either way.
TEST_F(ItemUseTest, WearDrawsItsCostOnlyWhenTheCostsDiffer) {
    struct Row {
        int least, most;
        std::optional<int> drawn;  // the cost the draw lands on; none when nothing is drawn
    };
    // A seed whose cost draw lands on the given cost.
    auto seedFor = [](int least, int most, int cost) {
        for (uint64_t seed = 1;; ++seed) {
            globalRandom.seed(seed);
            if (globalRandom.uniformInt(least, most) == cost) return seed;
        }
    };
    // The last row has its least cost above its most; it is treated like equal costs, so the use
    // takes 5 and draws nothing.
    for (Row const row : {Row{2, 12, 12}, Row{2, 12, 2}, Row{3, 3, std::nullopt}, Row{5, 4, std::nullopt}}) {
        SCOPED_TRACE(::testing::Message() << row.least << ".." << row.most);
        auto torch = user->carry(plainItem(ItemKind::LIGHT_TORCH));
        torch->setProperty(ItemProperty::MIN_DURABILITY_COST, int16_t(row.least));
        torch->setProperty(ItemProperty::MAX_DURABILITY_COST, int16_t(row.most));
        torch->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 0);
        int const before = torch->getDurability();
        uint64_t const seed = row.drawn ? seedFor(row.least, row.most, *row.drawn) : 77;
        globalRandom.seed(seed);
        use(torch);
        // The next number stands for the generator's state after the use. The same seed is then
        // replayed with just the expected draws; one draw too many or too few would give a
        // different number.
        uint64_t const after = globalRandom.next();
        globalRandom.seed(seed);
        if (row.drawn) globalRandom.uniformInt(row.least, row.most);
        // The roll is made even though the break chance is 0, so the replay has to include it.
        globalRandom.uniformInt(1, 100);  // the break roll
        EXPECT_EQ(torch->getDurability(), before - row.drawn.value_or(row.least));
        EXPECT_EQ(globalRandom.next(), after) << "no draw more or less than the rule's";
        user->inventory.removeItem(torch);
    }
}

}  // namespace

namespace {

// A thing that is destroyed at no durability goes when a use wears it to 0,
// as a break; with durability left it stays.
TEST_F(ItemUseTest, WornToNothingItBreaks) {
    for (int durability : {1, 2}) {
        SCOPED_TRACE(durability);
        auto torch = user->carry(plainItem(ItemKind::LIGHT_TORCH));
        // The test relies on the torch kind having this property, so it stops here if the
        // definition changes.
        ASSERT_NE(torch->getProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY), 0);
        torch->setDurability(durability);
        torch->setProperty(ItemProperty::MIN_DURABILITY_COST, 1);
        torch->setProperty(ItemProperty::MAX_DURABILITY_COST, 1);
        // A chance of 0 rules out the break roll, which leaves wear as the only cause: 1 - 1 = 0
        // breaks the torch, 2 - 1 = 1 keeps it.
        torch->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 0);
        shown.clear();
        use(torch);
        EXPECT_EQ(user->inventory.contains(torch), durability > 1);
        std::string const broken = vorrak::formatTranslated("[ITEM_WAS_BROKEN]", torch->getName());
        // Counting the exact text keeps any other message from affecting the result.
        EXPECT_EQ(std::count_if(shown.messages.begin(), shown.messages.end(), [&](auto const& m) { return m.text == broken; }),
                  durability > 1 ? 0 : 1);
        user->inventory.removeItem(torch);
    }
}

// A drunkard halves a drink's water, the fraction dropped, and only water it gains.
TEST_F(ItemUseTest, ADrunkardHalvesOnlyWaterGained) {
    user->setTrait(TraitID::DRUNKARD);
    // 3 becomes 1 and 1 becomes 0, yet the 0 is still recorded as a change. A drink that takes
    // water away keeps its full -10.
    for (auto [water, gained] : {std::pair{1, 0}, std::pair{3, 1}, std::pair{-10, -10}}) {
        SCOPED_TRACE(water);
        auto skin = user->carry(plainItem(ItemKind::TOOL_WATERSKIN));
        skin->setProperty(ItemProperty::HYDRATION, int16_t(water));
        user->changes.clear();
        use(skin);
        EXPECT_EQ(user->changes, (std::vector<Change>{{'W', gained}}));
        user->inventory.removeItem(skin);
    }
}

}  // namespace
