// The attribute and damage rows: value text, percentages, the resistance line
// and melee chances of the tooltip, a hero's colours and "+" button, the spells
// a point of spell power teaches, the icon before the name, and the damage range.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "character_fixture.h"
#include "creatures/attribute_table.h"
#include "engine/audio_seams.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "creatures/player.h"
#include "gui/attribute_label.h"
#include "gui/button.h"
#include "hud/hud_fixture.h"
#include "support/test_support.h"

namespace vorrak::testing {
namespace {

using AttributeRows = CharacterTest;

TEST_F(AttributeRows, ValueTextTooltipAndResistanceLine) {
    auto monster = std::make_shared<TestMonster>();
    monster->attributes[AttributeID::STRENGTH] = 15;
    AttributeLabel strength(AttributeID::STRENGTH, monster.get(), 4);
    EXPECT_EQ(strength.getValueText(), "15");
    EXPECT_EQ(strength.getWidth(), 200);
    EXPECT_EQ(strength.getTooltipText().rfind(attributeDefinitions[AttributeID::STRENGTH].getDescription() + "\n\n", 0), 0u);
    monster->attributes[AttributeID::STRENGTH] = 20;
    strength.refresh();
    EXPECT_EQ(strength.getValueText(), "20");
    EXPECT_EQ(strength.getValueColour(), graphics::Colour(255, 255, 255));  // not a hero: stays white

    // A percentage attribute prints its sign.
    for (uint8_t id = 0; id < AttributeID::COUNT; ++id) {
        if (!attributeDefinitions[id].isPercentage) continue;
        monster->attributes[AttributeID::Enum(id)] = 15;
        EXPECT_EQ(AttributeLabel(id, monster.get(), 4).getValueText(), "15%");
        break;
    }

    // Resistances add the rounded reduction.
    for (auto [value, shown] : {std::pair{79, "79"}, {-30, "-30"}}) {
        monster->attributes[AttributeID::FIRE_RESISTANCE] = int16_t(value);
        AttributeLabel fire(AttributeID::FIRE_RESISTANCE, monster.get(), 4);
        std::string const tooltip = fire.getTooltipText();
        EXPECT_NE(tooltip.find(std::string(": ") + shown + "%"), std::string::npos) << tooltip;
    }
    // Each of the six resistance rows (and only they) names its own damage type's
    // reduction: every row is given a value of its own.
    for (uint8_t id = AttributeID::ARMOUR; id <= AttributeID::LIGHT_LEVEL; ++id)
        monster->attributes[AttributeID::Enum(id)] = int16_t(id + 11);
    for (uint8_t id = AttributeID::ARMOUR; id <= AttributeID::LIGHT_LEVEL; ++id) {
        bool const resistance = id >= AttributeID::FIRE_RESISTANCE && id <= AttributeID::MAGIC_RESISTANCE;
        std::string const tooltip = AttributeLabel(id, monster.get(), 4).getTooltipText();
        EXPECT_EQ(tooltip.find(fmt::format(": {}%", id + 11)) != std::string::npos, resistance) << int(id) << tooltip;
    }

    // A hero's resistance above 50 counts half, so it can fall between two whole
    // numbers: the line shows it to the nearest, a half rounded up.
    struct Rounded {
        int16_t value;
        char const* shown;
    };
    for (auto const& [value, shown] : {Rounded{109, ": 80%"}, Rounded{108, ": 79%"}, Rounded{107, ": 79%"}}) {
        hero->spellEffects.clear();
        hero->addEffect(SpellID::STONESKIN, {{AttributeID::FIRE_RESISTANCE, value}});
        std::string const tooltip = AttributeLabel(AttributeID::FIRE_RESISTANCE, hero.get(), 4).getTooltipText();
        EXPECT_NE(tooltip.find(shown), std::string::npos) << value << tooltip;
    }
    hero->spellEffects.clear();
}

// Hit and dodge are ratings; their rows explain them with the chances melee
// rolls between the character and each foe within reach of its blows (not one
// further away, not one it cannot see), in whatever stance it fights.
TEST_F(AttributeRows, HitAndDodgeRowsNameTheChancesMeleeRollsAgainstFoesWithinReach) {
    {
        TempDir folder;
        auto const previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        writeFile(folder.path() / "languages" / "english" / "language.txt", "[MELEE_CHANCES_AGAINST]: \"{}|{}|{}\"\n");
        ResourceManager::loadLanguage("english");
        std::filesystem::current_path(previous);
    }
    hero->baseAttributes[AttributeID::ATTACK] = 20;
    auto const rat = monsterAt({9, 10});  // on the left, the last of the four sides looked at
    rat->attributes[AttributeID::MELEE_HIT_CHANCE] = 60;
    rat->attributes[AttributeID::DODGE_CHANCE] = 20;
    auto const ghost = monsterAt({10, 9});
    ghost->name = "Ghost";
    ghost->traits = {TraitID::MONSTER_INVISIBLE};
    monsterAt({13, 10})->name = "Far rat";
    for (CombatStance::Enum stance : {CombatStance::NONE, CombatStance::OFFENSIVE, CombatStance::DEFENSIVE}) {
        SCOPED_TRACE(int(stance));
        hero->stance = stance;
        std::string const line = fmt::format("\nRat|{}|{}", hero->getMeleeOdds(*rat).hit, rat->getMeleeOdds(*hero).hit);
        for (uint8_t id : {AttributeID::MELEE_HIT_CHANCE, AttributeID::DODGE_CHANCE}) {
            std::string const tooltip = AttributeLabel(id, hero.get(), 4).getTooltipText();
            EXPECT_NE(tooltip.find(line), std::string::npos) << tooltip;
            EXPECT_EQ(std::count(tooltip.begin(), tooltip.end(), '|'), 2) << tooltip;
        }
    }
    EXPECT_EQ(AttributeLabel(AttributeID::STRENGTH, hero.get(), 4).getTooltipText().find('|'), std::string::npos);
    // The lore screen shows these rows for a monster too, most often the one
    // beside the hero: a monster's rows name no chances, nor do those of a
    // creature on no level.
    auto const loose = std::make_shared<TestMonster>();
    for (Creatures::Creature* shown : {static_cast<Creatures::Creature*>(rat.get()), static_cast<Creatures::Creature*>(loose.get())}) {
        for (uint8_t id : {AttributeID::MELEE_HIT_CHANCE, AttributeID::DODGE_CHANCE})
            EXPECT_EQ(AttributeLabel(id, shown, 4).getTooltipText().find('|'), std::string::npos) << shown->getName();
    }
    ResourceManager::cleanUp();
}

TEST_F(AttributeRows, AHerosPlusButtonSpendsPointsUpToTheMaximum) {
    auto player = std::make_shared<Creatures::Player>(0);
    player->gainLevel();
    player->spendAttributePoints(player->getUnspentAttributePoints() - 2);
    int const maximum = player->getAttributeMaximum(AttributeID::STRENGTH);
    player->changeAttribute(AttributeID::STRENGTH, int16_t(maximum - 1 - player->getBaseAttribute(AttributeID::STRENGTH)), false);
    ASSERT_EQ(player->getBaseAttribute(AttributeID::STRENGTH), maximum - 1);

    AttributeLabel strength(AttributeID::STRENGTH, player.get(), 4);
    AttributeLabel dexterity(AttributeID::DEXTERITY, player.get(), 4);
    AttributeLabel dodge(AttributeID::DODGE_CHANCE, player.get(), 4);
    EXPECT_EQ(strength.getValueColour(), graphics::Colour(255, 255, 255));
    EXPECT_FALSE(dodge.getAttributeButton()) << "secondary rows never get one";
    auto const plus = strength.getAttributeButton();
    ASSERT_TRUE(plus);
    strength.setPosition(40, 100);
    EXPECT_EQ(plus->getX(), 40 + strength.getWidth());
    EXPECT_EQ(plus->getY(), 100);
    EXPECT_EQ(plus->getWidth(), strength.getHeight());

    // One click: the maximum is reached, one point is left, the button goes.
    EXPECT_TRUE(strength.handleMouseButtonDown(SDL_BUTTON_LEFT, plus->getX() + 1, plus->getY() + 1));
    EXPECT_EQ(player->getBaseAttribute(AttributeID::STRENGTH), maximum);
    EXPECT_EQ(player->getUnspentAttributePoints(), 1);
    EXPECT_TRUE(plus->isMarkedForRemoval());
    // Until the next draw the marked button still takes clicks: one more spends nothing.
    EXPECT_TRUE(strength.handleMouseButtonDown(SDL_BUTTON_LEFT, plus->getX() + 1, plus->getY() + 1));
    EXPECT_EQ(player->getBaseAttribute(AttributeID::STRENGTH), maximum);
    EXPECT_EQ(player->getUnspentAttributePoints(), 1);
    strength.refresh();
    EXPECT_EQ(strength.getValueColour(), graphics::Colour(0, 255, 0)) << "at the maximum";
    EXPECT_FALSE(AttributeLabel(AttributeID::STRENGTH, player.get(), 4).getAttributeButton())
        << "a row made at its maximum gets none, though a point is left";

    // The last point: every other row's button goes at its next refresh.
    AttributeLabel attack(AttributeID::ATTACK, player.get(), 4);
    ASSERT_TRUE(dexterity.getAttributeButton() && attack.getAttributeButton());
    dexterity.getAttributeButton()->click();
    EXPECT_EQ(player->getUnspentAttributePoints(), 0);
    EXPECT_TRUE(dexterity.getAttributeButton()->isMarkedForRemoval());
    EXPECT_FALSE(attack.getAttributeButton()->isMarkedForRemoval());
    attack.refresh();
    EXPECT_TRUE(attack.getAttributeButton()->isMarkedForRemoval());
    AttributeLabel luck(AttributeID::LUCK, player.get(), 4);
    EXPECT_FALSE(luck.getAttributeButton()) << "no points, no button";
}

// A "+" stands only where a point raises the figure, and a click where one
// stands or would stand spends a point only when it raises: a hero without
// magic has none on spell power and mana (rows the lore screen shows for any
// hero), a hero with magic one on every primary row.
TEST_F(AttributeRows, APlusStandsOnlyWhereAPointRaisesTheFigure) {
    for (bool const noMagic : {false, true}) {
        for (uint8_t id = AttributeID::ATTACK; id <= AttributeID::MAX_MANA; ++id) {
            auto const attribute = AttributeID::Enum(id);
            SCOPED_TRACE(fmt::format("{} {}", noMagic ? "no magic" : "magic", attributeDefinitions[id].getName()));
            auto player = std::make_shared<Creatures::Player>(0);
            if (noMagic) player->addTrait(TraitID::NO_MAGIC);
            player->gainLevel();
            bool const raises = !(noMagic && (attribute == AttributeID::SPELL_POWER || attribute == AttributeID::MAX_MANA));
            int const points = player->getUnspentAttributePoints();
            int const base = player->getBaseAttribute(attribute);
            int const figure = player->getAttribute(attribute);
            ASSERT_GT(points, 0);

            AttributeLabel row(id, player.get(), 4);
            row.setPosition(40, 100);
            EXPECT_EQ(row.getAttributeButton() != nullptr, raises);
            EXPECT_EQ(row.handleMouseButtonDown(SDL_BUTTON_LEFT, 40 + row.getWidth() + 1, 101), raises);
            EXPECT_EQ(player->getUnspentAttributePoints(), points - (raises ? 1 : 0));
            EXPECT_EQ(player->getBaseAttribute(attribute), base + (raises ? 1 : 0));
            EXPECT_EQ(player->getAttribute(attribute) > figure, raises);
            EXPECT_EQ(row.getValueText(), attributeDefinitions[id].formatValue(player->getAttribute(attribute)))
                << "the row shows the figure the click made";
            // The rule itself, whoever asks it.
            EXPECT_EQ(player->canRaiseAttribute(attribute), raises);
            EXPECT_EQ(player->raiseAttribute(attribute), raises);
            EXPECT_EQ(player->getUnspentAttributePoints(), points - (raises ? 2 : 0));
        }
    }

    // A "+" made while the hero had magic spends nothing once it is gone, and
    // goes: at a click, or at the next refresh.
    auto player = std::make_shared<Creatures::Player>(0);
    player->gainLevel();
    AttributeLabel power(AttributeID::SPELL_POWER, player.get(), 4);
    AttributeLabel mana(AttributeID::MAX_MANA, player.get(), 4);
    auto const plus = power.getAttributeButton();
    ASSERT_TRUE(plus && mana.getAttributeButton());
    player->addTrait(TraitID::NO_MAGIC);
    int const points = player->getUnspentAttributePoints();
    plus->click();
    EXPECT_EQ(player->getUnspentAttributePoints(), points);
    EXPECT_TRUE(plus->isMarkedForRemoval());
    mana.refresh();
    EXPECT_TRUE(mana.getAttributeButton()->isMarkedForRemoval());
}

// A hero's figure reads red below its base (a curse, a drain), white between
// the base and the maximum, green at the maximum.
TEST_F(AttributeRows, AHerosFigureIsColouredAgainstItsBaseAndMaximum) {
    auto player = std::make_shared<Creatures::Player>(0);
    int const base = player->getBaseAttribute(AttributeID::STRENGTH);
    int const maximum = player->getAttributeMaximum(AttributeID::STRENGTH);
    struct Shown {
        int change;
        graphics::Colour colour;
    };
    for (auto const& [change, colour] : {Shown{-1, {255, 0, 0}}, Shown{0, {255, 255, 255}}, Shown{maximum - base - 1, {255, 255, 255}},
                                         Shown{maximum - base, {0, 255, 0}}}) {
        player->removeSpellEffect(SpellID::STONESKIN);
        if (change != 0) player->addSpellEffect(SpellID::STONESKIN, 10, false, {{AttributeID::STRENGTH, int16_t(change)}});
        ASSERT_EQ(player->getAttribute(AttributeID::STRENGTH), base + change);
        EXPECT_EQ(AttributeLabel(AttributeID::STRENGTH, player.get(), 4).getValueColour(), colour) << change;
    }
}

// On a real renderer, with the game's own pictures and texts, and the running
// game's answers to the HUD.
using AttributeRowsShown = HudTest;

// The effects that start playing, on the mixer's dummy driver.
struct HeardEffects {
    HeardEffects() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        EXPECT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
        setSoundPlayObserver([this](SoundID id, int) {
            std::lock_guard lock(mutex);
            effects.push_back(id);
        });
    }
    ~HeardEffects() {
        setSoundPlayObserver({});
        ResourceManager::cleanUp();  // the chunks go before the mixer
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::vector<SoundID> take() {
        std::lock_guard lock(mutex);
        return std::exchange(effects, {});
    }
    std::mutex mutex;
    std::vector<SoundID> effects;
};

// A point of spell power that teaches spells sounds the scribing and lists
// those it taught, and only those, for the spell book to show as new; a point
// that teaches none does neither.
TEST_F(AttributeRowsShown, ASpellPowerPointThatTeachesSpellsListsThemAsNew) {
    HeardEffects heard;
    auto player = std::make_shared<Creatures::Player>(0);
    player->gainLevel();
    // At 10 the hero knows what a power of 10 teaches; one below 15 next.
    player->changeAttribute(AttributeID::SPELL_POWER, int16_t(10 - player->getBaseAttribute(AttributeID::SPELL_POWER)), false);
    player->changeAttribute(AttributeID::SPELL_POWER, 4, false);
    auto const known = [&] {
        std::vector<SpellID::Enum> spells;
        for (uint16_t spell = 0; spell < SpellID::COUNT; ++spell)
            if (player->knowsSpell(SpellID::Enum(spell))) spells.push_back(SpellID::Enum(spell));
        return spells;
    };
    std::vector<SpellID::Enum> const before = known();
    ASSERT_FALSE(before.empty());
    AttributeLabel power(AttributeID::SPELL_POWER, player.get(), 4);
    ASSERT_TRUE(power.getAttributeButton());
    power.getAttributeButton()->click();
    ASSERT_EQ(player->getBaseAttribute(AttributeID::SPELL_POWER), 15);
    std::vector<SpellID::Enum> taught;
    for (SpellID::Enum spell : known())
        if (std::find(before.begin(), before.end(), spell) == before.end()) taught.push_back(spell);
    ASSERT_FALSE(taught.empty());
    EXPECT_EQ(hud.newSpells, taught);
    auto const scribed = [&] {
        std::vector<SoundID> const effects = heard.take();
        return std::count(effects.begin(), effects.end(), SOUND_SCRIBE_SCROLL);
    };
    EXPECT_EQ(scribed(), 1);

    hud.newSpells.clear();
    AttributeLabel again(AttributeID::SPELL_POWER, player.get(), 4);
    ASSERT_TRUE(again.getAttributeButton());
    again.getAttributeButton()->click();
    EXPECT_EQ(player->getBaseAttribute(AttributeID::SPELL_POWER), 16);
    EXPECT_TRUE(hud.newSpells.empty());
    EXPECT_EQ(scribed(), 0);
}

// A row whose attribute has an icon shows it, in the name's colour, in a square
// as high as the row, and its name 16 pixels right of it; a row without one
// starts with its name.
TEST_F(AttributeRowsShown, TheIconStandsBeforeTheNameWhereTheAttributeHasOne) {
    open(800, 600);
    int const x = 100, y = 100;
    auto const square = [&](int size) {
        std::vector<graphics::Colour> pixels;
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) pixels.push_back(pixel(x + dx, y + dy));
        return pixels;
    };
    // The first column from `from` on where the row lights a pixel.
    auto const firstLit = [&](int from, int height) {
        for (int column = from; column < 800; ++column)
            for (int dy = 0; dy < height; ++dy)
                if (pixel(column, y + dy) != graphics::Colour(0, 0, 0)) return column;
        return -1;
    };
    for (uint8_t id : {AttributeID::STRENGTH, AttributeID::MAX_HEALTH, AttributeID::MELEE_CRITICAL_CHANCE}) {
        AttributeDefinition const& attribute = attributeDefinitions[id];
        SCOPED_TRACE(attribute.getName());
        AttributeLabel row(id, hero.get(), 4);
        row.setPosition(x, y);
        int const h = row.getHeight();
        frame([&](Renderer& r) { row.draw(r); });
        if (!attribute.icon) {
            EXPECT_LE(firstLit(x, h), x + 2);
            continue;
        }
        std::vector<graphics::Colour> const drawn = square(h);
        int const name = firstLit(x + h, h);
        EXPECT_GE(name, x + h + 16);
        EXPECT_LE(name, x + h + 18);
        frame([&](Renderer& r) { r.drawTexture(attribute.icon, float(x), float(y), float(h), float(h), attribute.getColour(), 255); });
        EXPECT_EQ(drawn, square(h));
        EXPECT_NE(firstLit(x, h), -1) << "the icon shows";
    }
}

TEST_F(AttributeRows, DamageRangeShowsMinimumDashMaximum) {
    auto monster = std::make_shared<TestMonster>();
    monster->damage = {3, 7};
    vorrak::GUI::DamageRangeLabel melee(true, monster.get(), 4);
    melee.setWidth(200);
    EXPECT_EQ(melee.getRangeText(), "3-7");
    melee.handleMouseMotion(1, 1);
    EXPECT_EQ(melee.getTooltipText().rfind("--", 0), 0u);
    EXPECT_NE(melee.getTooltipText().find("--\n"), std::string::npos);
    // A monster's shots do what its blows do.
    vorrak::GUI::DamageRangeLabel ranged(false, monster.get(), 4);
    EXPECT_EQ(ranged.getRangeText(), "3-7");
}

}  // namespace
}  // namespace vorrak::testing
