// The quest log and the spell book of a hero in a running game, opened from the
// play screen's quick bar by keys and clicks as a player does, and what they
// show: the run record's counters and score; the known spells by school, a spell
// prepared by a right click and one dropped on the quick bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "../gui/gui_environment.h"
#include "engine/sound_ids.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/quickbar_data.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "items/item_hero.h"
#include "items/item_kinds.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/new_hero.h"
#include "screens/playing_state.h"
#include "screens/quest_log_screen.h"
#include "screens/screen_links.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/spell_book_screen.h"
#include "world/tile_kind.h"
#include "world/tile_world.h"

using vorrak::QuestLog;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;
using vorrak::ability::SpellTargetType;
using vorrak::Creatures::Player;
using vorrak::GameStates::QuestLogScreen;
using vorrak::GUI::QuickBarButton;
using vorrak::testing::clickUntil;
using vorrak::testing::current;
using vorrak::testing::eventually;
using vorrak::testing::partsOf;
using vorrak::testing::pressUntil;
using vorrak::testing::settle;
using vorrak::testing::text;

namespace {

// The quick-bar buttons of a screen, in their order: sheet, map, book, skills, log, options.
std::shared_ptr<QuickBarButton> quickbarButton(ComponentContainer const& screen, size_t index) {
    // The parts are gathered anew on each call, and an index past the last button gives null
    // instead of reading beyond the vector, so a screen with no quick bar yields null too.
    auto const buttons = partsOf<QuickBarButton>(screen);
    return index < buttons.size() ? buttons[index] : nullptr;
}
// Positions counted from zero in the order given above: sheet 0, map 1, book 2, skills 3, log 4,
// options 5. They hold for the play screen, the log and the book alike, since each carries its own
// row of these buttons.
constexpr size_t BOOK_BUTTON = 2, LOG_BUTTON = 4;

// Items that are neither labels nor spell buttons add no text, so an index here equals the row on
// screen only while the list holds nothing else. The first two quest log tests therefore compare
// the size with COUNTER_COUNT before they read a row by its counter.
std::vector<std::string> textsOf(ScrollableComponentList const& list) {
    std::vector<std::string> texts;
    for (auto const& item : list.getItems()) {
        if (auto label = std::dynamic_pointer_cast<Label>(item)) texts.push_back(label->getText());
        if (auto spell = std::dynamic_pointer_cast<SpellButton>(item)) texts.push_back(spell->getText());
    }
    return texts;
}

// The profile is used without a null check, so pass only ids that have one, such as known spells.
// The loops that walk over raw ids and need a profile test the pointer first.
std::string spellName(SpellID::Enum spell) { return SpellProfile::getSpellProfile(spell)->getName(); }

// The school tabs of a spell book: the 32 x 32 buttons in the row at the top.
std::vector<std::shared_ptr<Button>> tabsOf(SpellBookScreen const& book) {
    std::vector<std::shared_ptr<Button>> tabs;
    for (auto const& button : partsOf<Button>(book)) {
        // The tabs are recognised by place and size alone. If the book's top row moves or its
        // buttons change size, these numbers must change with it, or the result is empty.
        if (button->getY() == 20 && button->getWidth() == 32 && button->getHeight() == 32) tabs.push_back(button);
    }
    return tabs;
}

// A running game of one hero, started as the character generation starts it,
// with the play screen current.
class CharacterScreens : public ::testing::Test {
protected:
    CharacterScreens() : env(1024, 768) {
        // The closing sound of the character screens, so that its playing is heard.
        std::filesystem::path const sounds = env.folder() / "sounds";
        // The sound's file name may hold folders of its own, and copy_file does not create them,
        // so the parent folder has to exist first. The copy also needs the button sound to be in
        // the environment's folder already; otherwise it throws and the fixture is not built.
        std::filesystem::create_directories((sounds / getSoundFileName(SOUND_CLOTH_2)).parent_path());
        std::filesystem::copy_file(sounds / getSoundFileName(SOUND_BUTTON), sounds / getSoundFileName(SOUND_CLOTH_2),
                                   std::filesystem::copy_options::overwrite_existing);
        vorrak::testing::initializeGameTables();
    }
    ~CharacterScreens() override {
        // The cursor is a singleton and outlives the fixture, so a spell still hanging on it after
        // a failed assertion would be carried into the next test. This body runs before the
        // members are destroyed, so the game ends while env still exists.
        MouseCursor::instance().clearDragged();
        vorrak::testing::endRunningGame();
    }

    std::shared_ptr<Player> startWith(std::vector<TraitID::Enum> const& traits) {
        auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Wren", traits)});
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns one. A
        // failed start is only recorded here, and the tests stop themselves with their own
        // ASSERT_TRUE on the result.
        EXPECT_TRUE(hero);
        return hero;
    }

    // Teaches the hero every open spell up to the level its spell power allows.
    static void learnSpells(Player& hero, int spellPower) {
        // changeAttribute is given a difference, not the wanted value: with a base of 12 and a
        // wanted 40 it gets 28, and a base above the wanted value gives a negative change. The
        // power must be changed before the learning below, which depends on it.
        hero.changeAttribute(AttributeID::SPELL_POWER, int16_t(spellPower - hero.getBaseAttribute(AttributeID::SPELL_POWER)),
                             false);
        hero.learnAvailableSpells();
    }

    static std::vector<SpellID::Enum> knownSpells(Player const& hero) {
        std::vector<SpellID::Enum> known;
        // Walking the ids upwards gives the spells in ascending id order. The tests rely on this:
        // they expect the book's list in the same order, so known[row] names the spell in that
        // row.
        for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
            if (hero.knowsSpell(SpellID::Enum(id))) known.push_back(SpellID::Enum(id));
        }
        return known;
    }

    vorrak::testing::GuiEnvironment env;
    // Collects the messages the game shows, for tests to read from shown.messages. Declared after
    // env, it is built after it and destroyed before it.
    vorrak::ScopedQuietPresentation shown;
};

TEST_F(CharacterScreens, TheQuestLogShowsTheHerosCountersInOrderWithTheScore) {
    auto hero = startWith({TraitID::STRONG});
    ASSERT_TRUE(hero);
    QuestLog& record = hero->getQuestLog();
    record.setCounter(QuestLog::STEPS_TAKEN, 1234);
    record.setCounter(QuestLog::MONSTERS_DEFEATED, 17);
    // Read as a signed 32-bit number this would come out as -2147483643, so the line expected
    // below also catches a signed conversion on the way to the screen.
    record.setCounter(QuestLog::TOTAL_GOLD_FOUND, 2147483653u);  // 2^31 + 5: shown unsigned
    record.setCounter(QuestLog::DEEPEST_DUNGEON_LEVEL, 4);
    // The tests that work by keys and clicks create this before the first press and stop it at
    // their end. Those that call the screens' handlers directly do without it.
    vorrak::testing::InputThread input;
    settle();
    ASSERT_TRUE(pressUntil(SDLK_q, [] { return current<QuestLogScreen>() != nullptr; }));
    auto log = current<QuestLogScreen>();
    std::vector<std::string> lines;
    std::string scoreLine;
    {
        // The screen's parts are read under the frame lock, and the texts are copied out so that
        // they can be checked after its release. The waits for a key or click to take effect all
        // lie outside such blocks. An ASSERT that returns early still releases the lock through
        // the guard.
        std::lock_guard frame(vorrak::frameLock());
        auto const lists = partsOf<ScrollableComponentList>(*log);
        ASSERT_EQ(lists.size(), 1u);
        lines = textsOf(*lists.front());
        // The counters under the centred title, from the left edge, half the screen wide.
        auto const& title = *partsOf<Label>(*log).front();
        EXPECT_EQ(title.getText(), text("[QUEST_LOG_SCREEN]"));
        EXPECT_EQ(std::tuple(lists.front()->getX(), lists.front()->getY(), lists.front()->getWidth()),
                  std::tuple(20, title.getY() + title.getHeight(), MouseCursor::getScreenWidth() / 2));
        // The score is found by its prefix, not by its place among the labels. If no label
        // matches, scoreLine stays empty and the comparison after the loop fails, as the expected
        // text is never empty.
        for (auto const& label : partsOf<Label>(*log)) {
            if (label->getText().starts_with(text("[HIGH_SCORE]") + ": ")) scoreLine = label->getText();
        }
        EXPECT_EQ(scoreLine, fmt::format("{}: {}", text("[HIGH_SCORE]"), record.computeScore()));
    }
    // This has to stop the test on a mismatch, because the lines below are indexed by counter
    // without further checks.
    ASSERT_EQ(lines.size(), size_t(QuestLog::COUNTER_COUNT));
    EXPECT_EQ(lines[QuestLog::STEPS_TAKEN], "Steps taken: 1234");
    EXPECT_EQ(lines[QuestLog::MONSTERS_DEFEATED], "Foes slain: 17");
    EXPECT_EQ(lines[QuestLog::TOTAL_GOLD_FOUND], "Gold gathered: 2147483653");
    EXPECT_EQ(lines[QuestLog::DEEPEST_DUNGEON_LEVEL], "Deepest level reached: 4");
    EXPECT_EQ(lines[QuestLog::WISHES_GRANTED], "Wishes granted: 0");
    // Every counter has an English name: no line shows a bare key.
    for (std::string const& line : lines) EXPECT_EQ(line.find('['), std::string::npos) << line;
    EXPECT_FALSE(scoreLine.empty());

    // The figures are those of the moment the log opened.
    {
        std::lock_guard frame(vorrak::frameLock());
        // The record now stands at 1235 while the open log must still read 1234.
        record.addToCounter(QuestLog::STEPS_TAKEN, 1);
        EXPECT_EQ(textsOf(*partsOf<ScrollableComponentList>(*log).front())[0], "Steps taken: 1234");
    }

    // The log's own quest-log button closes it, with the cloth sound.
    auto button = quickbarButton(*log, LOG_BUTTON);
    ASSERT_TRUE(button);
    // Throws away what was heard while the log was opened, so that a cloth sound found afterwards
    // belongs to the closing.
    env.takeSounds();
    ASSERT_TRUE(clickUntil(*button, [] { return current<PlayingState>() != nullptr; }));
    auto const sounds = env.takeSounds();
    // Only the presence of the sound is checked; others heard in the same span, and their order,
    // do not matter.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), SOUND_CLOTH_2), sounds.end());
    input.stop();
}

TEST_F(CharacterScreens, AFreshRunShowsZeroesAndDepthOneAndEscapeCloses) {
    auto hero = startWith({});
    ASSERT_TRUE(hero);
    vorrak::testing::InputThread input;
    auto open = quickbarButton(*current<PlayingState>(), LOG_BUTTON);
    ASSERT_TRUE(open);
    ASSERT_TRUE(clickUntil(*open, [] { return current<QuestLogScreen>() != nullptr; }));
    std::vector<std::string> lines;
    {
        std::lock_guard frame(vorrak::frameLock());
        lines = textsOf(*partsOf<ScrollableComponentList>(*current<QuestLogScreen>()).front());
    }
    ASSERT_EQ(lines.size(), size_t(QuestLog::COUNTER_COUNT));
    for (uint8_t counter = 0; counter < QuestLog::COUNTER_COUNT; ++counter) {
        // The name is looked up by its bracketed key, as the screen's other texts are, so this
        // check follows the language table, while the test above spells out some of the English
        // lines.
        std::string const name = text(fmt::format("[{}]", QuestLog::counterNames[counter]).c_str());
        uint32_t const expected = hero->getQuestLog().getCounter(counter);
        EXPECT_EQ(lines[counter], fmt::format("{}: {}", name, expected));
        // A new run begins on level one, so the depth is the one counter expected to be 1. Turns
        // and steps get no fixed number and are held only to the record, by the comparison above;
        // everything else must be 0.
        if (counter == QuestLog::DEEPEST_DUNGEON_LEVEL) {
            EXPECT_EQ(expected, 1u);
        } else if (counter != QuestLog::TURNS_SURVIVED && counter != QuestLog::STEPS_TAKEN) {
            EXPECT_EQ(expected, 0u) << lines[counter];
        }
    }
    settle();
    ASSERT_TRUE(pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    input.stop();
}

// The run record of a character that is no hero: its owner's, else the first hero's.
TEST_F(CharacterScreens, TheQuestLogOfAFormIsItsOwnersRecord) {
    auto hero = startWith({});
    ASSERT_TRUE(hero);
    // A fresh record shows 0 doors, so a 9 on the screen can only come from this hero's record.
    hero->getQuestLog().setCounter(QuestLog::DOORS_OPENED, 9);
    auto* hud = vorrak::GUI::HudGame::getCurrent();
    // Gives an empty string when no quest log is the current screen, so that a log that failed to
    // open shows up as a failed comparison instead of a null access.
    auto const doorsLine = [] {
        auto log = current<QuestLogScreen>();
        return log ? textsOf(*partsOf<ScrollableComponentList>(*log).front())[QuestLog::DOORS_OPENED] : std::string();
    };

    // The hero is passed in as the owner, so this is the case where the record comes from the
    // owner.
    auto form = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SKELETON, 10, hero);
    hud->openScreen(vorrak::GUI::HudGame::Screen::QUEST_LOG, form);
    EXPECT_EQ(doorsLine(), "Doors opened: 9");
    // The first log must be gone before the second is opened, or the second check could read the
    // log of the form again.
    current<QuestLogScreen>()->close();

    // Built without an owner, this one takes the other path, to the first hero. The game has a
    // single hero, so both paths end at the same 9.
    auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>();
    hud->openScreen(vorrak::GUI::HudGame::Screen::QUEST_LOG, ally);
    EXPECT_EQ(doorsLine(), "Doors opened: 9");
}

TEST_F(CharacterScreens, TheSpellBookListsKnownSpellsByTabAndPreparesOneByRightClick) {
    auto hero = startWith({TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC});
    ASSERT_TRUE(hero);
    std::vector<SpellID::Enum> known;
    {
        std::lock_guard frame(vorrak::frameLock());
        learnSpells(*hero, 40);
        // Ample mana keeps the cost of a spell from stopping the right click at the end of the
        // test.
        hero->setMana(1000);
        known = knownSpells(*hero);
    }
    std::vector<SpellSchool> schools;
    for (SpellID::Enum spell : known) {
        SpellSchool const school = SpellProfile::getSpellProfile(spell)->getSchool();
        // Each school is kept once, in the order its first spell appears: spells of schools A, B,
        // A give A, B. The tabs are expected in this same order.
        if (std::find(schools.begin(), schools.end(), school) == schools.end()) schools.push_back(school);
    }
    ASSERT_GE(schools.size(), 2u) << "the hero should know spells of several schools";

    vorrak::testing::InputThread input;
    ASSERT_TRUE(pressUntil(SDLK_b, [] { return current<SpellBookScreen>() != nullptr; }));
    auto book = current<SpellBookScreen>();
    std::vector<std::shared_ptr<Button>> tabs;
    {
        std::lock_guard frame(vorrak::frameLock());
        std::vector<std::string> expected;
        for (SpellID::Enum spell : known) expected.push_back(spellName(spell));
        EXPECT_EQ(textsOf(*book->getSpellList()), expected);
        tabs = tabsOf(*book);
        // One tab for each school known, plus the show-all tab in front, which is why school i is
        // found at tabs[i + 1].
        ASSERT_EQ(tabs.size(), schools.size() + 1);
        EXPECT_EQ(tabs[0]->getX(), 300);
        EXPECT_EQ(tabs[0]->getTooltipText(), text("[BUTTON_CLEAR]"));
        for (size_t i = 0; i < schools.size(); ++i) {
            EXPECT_EQ(tabs[i + 1]->getTooltipText(), schools[i].getName());
            // The tabs stand 40 pixels apart, 32 of button and 8 of gap: show-all at 300, the
            // first school at 340, the second at 380.
            EXPECT_EQ(tabs[i + 1]->getX(), 340 + int(i) * 40);
        }
        EXPECT_FALSE(book->getDescriptionBox()->getSpell());
        EXPECT_EQ(book->getDescriptionBox()->getX(), MouseCursor::getScreenWidth() / 2);
        EXPECT_EQ(book->getDescriptionBox()->getY(), 72);
    }

    // A school's tab lists that school's known spells only; show-all brings them all back.
    settle();
    SpellSchool const last = schools.back();
    std::vector<std::string> ofLast;
    for (SpellID::Enum spell : known) {
        if (SpellProfile::getSpellProfile(spell)->getSchool() == last) ofLast.push_back(spellName(spell));
    }
    // With at least two schools known, one school's list is always shorter than the full one.
    // Neither this condition nor the next can hold before its click, so each wait proves that the
    // tab did something.
    ASSERT_TRUE(clickUntil(*tabs.back(), [&] { return textsOf(*book->getSpellList()) == ofLast; }));
    ASSERT_TRUE(clickUntil(*tabs.front(), [&] { return book->getSpellList()->getItemCount() == known.size(); }));

    // Hovering a spell describes it.
    std::shared_ptr<SpellButton> first;
    {
        std::lock_guard frame(vorrak::frameLock());
        // Fetched after show-all has restored the full list, when the first item stands for
        // known.front() again.
        first = std::dynamic_pointer_cast<SpellButton>(book->getSpellList()->getItems().front());
        ASSERT_TRUE(first);
    }
    vorrak::testing::moveTo(first->getX() + 50, first->getY() + 10);
    EXPECT_TRUE(eventually([&] { return book->getDescriptionBox()->getSpell() == known.front(); }));

    // A right click on a spell that needs a target closes the book and prepares it.
    std::optional<SpellID::Enum> aimed;
    size_t row = 0;
    // Only rows in view can be clicked, so the search ends at the shown count: with 30 spells
    // known and 10 shown, rows 0 to 9 are tried. On success row stays at the aimed spell and picks
    // its item below.
    for (; row < known.size() && row < book->getSpellList()->getShownCount(); ++row) {
        auto const type = SpellProfile::getSpellProfile(known[row])->getTargetType();
        if (type == SpellTargetType::ENEMY || type == SpellTargetType::ANY) {
            aimed = known[row];
            break;
        }
    }
    ASSERT_TRUE(aimed) << "no shown spell takes a target";
    auto target = book->getSpellList()->getItems()[row];
    // The current screen is tested before every click, so once the book has closed no further
    // right click lands on the play screen. The result of the wait can be dropped, because the
    // loop and the assertion after it look again.
    for (int attempt = 0; attempt < vorrak::testing::attempts && !current<PlayingState>(); ++attempt) {
        vorrak::testing::clickAt(target->getX() + 50, target->getY() + 10, SDL_BUTTON_RIGHT);
        eventually([] { return current<PlayingState>() != nullptr; }, vorrak::testing::attemptMilliseconds);
    }
    input.stop();
    ASSERT_TRUE(current<PlayingState>());
    EXPECT_EQ(hero->getPreparedSpell(), aimed);
}

TEST_F(CharacterScreens, ASpellDraggedFromTheBookLandsOnTheQuickBar) {
    auto hero = startWith({TraitID::FIRE_MAGIC});
    ASSERT_TRUE(hero);
    // A new hero starts with the first spells its traits open.
    auto const fireSpell = [](SpellID::Enum spell) {
        return SpellProfile::getSpellProfile(spell)->getSchool() == SpellSchool::FIRE_MAGIC;
    };
    auto const atStart = knownSpells(*hero);
    EXPECT_TRUE(std::any_of(atStart.begin(), atStart.end(), fireSpell));
    std::vector<SpellID::Enum> known;
    {
        std::lock_guard frame(vorrak::frameLock());
        learnSpells(*hero, 40);
        known = knownSpells(*hero);
        // Emptied so that a spell found in this slot later can only have come from the drop.
        hero->getQuickBar()->getSlot(9).clear();
    }
    ASSERT_FALSE(known.empty());
    vorrak::testing::InputThread input;
    auto open = quickbarButton(*current<PlayingState>(), BOOK_BUTTON);
    ASSERT_TRUE(clickUntil(*open, [] { return current<SpellBookScreen>() != nullptr; }));
    settle();
    auto book = current<SpellBookScreen>();
    auto spell = book->getSpellList()->getItems().front();
    auto const dragged = [&] { return MouseCursor::instance().getDragged().getSpell() == known.front(); };
    ASSERT_TRUE(clickUntil(*spell, dragged));

    // A right click while a spell hangs on the cursor only lets it go.
    for (int attempt = 0; attempt < vorrak::testing::attempts && MouseCursor::instance().isDragging(); ++attempt) {
        vorrak::testing::clickAt(spell->getX() + 50, spell->getY() + 10, SDL_BUTTON_RIGHT);
        eventually([] { return !MouseCursor::instance().isDragging(); }, vorrak::testing::attemptMilliseconds);
    }
    EXPECT_FALSE(MouseCursor::instance().isDragging());
    EXPECT_EQ(current<SpellBookScreen>(), book);
    EXPECT_FALSE(hero->getPreparedSpell());

    // Picked up again and dropped on the last slot of the book's own quick bar.
    ASSERT_TRUE(clickUntil(*spell, dragged));
    auto bar = partsOf<vorrak::GUI::QuickBar>(*book).front();
    int const side = bar->getSlotSize();
    int const x0 = bar->getX() + bar->getRowUpButton()->getWidth();
    // Aims at the middle of the tenth slot. The slots begin right of the row-up button, and nine
    // of them come before this one: with a side of 60 the click falls 540 + 30 = 570 pixels after
    // x0. The condition reads the hero's own quick bar data, so it proves the drop was stored and
    // not merely drawn.
    ASSERT_TRUE(vorrak::testing::clickAtUntil(x0 + 9 * side + side / 2, bar->getY() + side / 2, [&] {
        return hero->getQuickBar()->getSlot(9).getSpell() == known.front();
    }));
    EXPECT_FALSE(MouseCursor::instance().isDragging());
    EXPECT_EQ(current<SpellBookScreen>(), book);

    // The book's own spell-book button closes it.
    ASSERT_TRUE(clickUntil(*quickbarButton(*book, BOOK_BUTTON), [] { return current<PlayingState>() != nullptr; }));
    input.stop();
}

TEST_F(CharacterScreens, ASpellTooDearClosesTheBookAndTheRefusalIsShown) {
    auto hero = startWith({TraitID::FIRE_MAGIC});
    ASSERT_TRUE(hero);
    {
        std::lock_guard frame(vorrak::frameLock());
        learnSpells(*hero, 40);
        // With no mana left, any spell that costs something is too dear.
        hero->setMana(0);
    }
    // An empty list of new spells asks for the ordinary book of known spells; a filled one gives
    // the screen of newly learned spells, as in the last test.
    auto book = std::make_shared<SpellBookScreen>(*hero, std::vector<SpellID::Enum>{});
    gameEngine->pushState(book);
    // Drops the messages shown so far, so that the last one read below stems from the right click.
    shown.clear();
    std::optional<SpellID::Enum> spell;
    for (auto const& item : book->getSpellList()->getItems()) {
        auto button = std::dynamic_pointer_cast<SpellButton>(item);
        ASSERT_TRUE(button);
        for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
            auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
            // The button is matched to a spell id through its name. Spells that cost nothing are
            // passed over, since even a hero with no mana could afford them and no refusal would
            // follow.
            if (profile && profile->getName() == button->getText() && profile->getManaCost(*hero) > 0) spell = SpellID::Enum(id);
        }
        if (!spell) continue;
        button->handleMouseMotion(button->getX() + 1, button->getY() + 1);
        button->handleMouseButtonDown(SDL_BUTTON_RIGHT, button->getX() + 1, button->getY() + 1);
        // The click is expected to close the book, so the loop over its list ends here at once.
        break;
    }
    ASSERT_TRUE(spell);
    EXPECT_TRUE(current<PlayingState>());
    EXPECT_FALSE(hero->getPreparedSpell());
    // back() on an empty vector is undefined, so the test must stop here if no message came.
    ASSERT_FALSE(shown.messages.empty());
    EXPECT_EQ(shown.messages.back().text, text("[SPELL_NOT_ENOUGH_MANA]"));
}

TEST_F(CharacterScreens, AHeroWithoutSpellsSeesTheNoSpellsLineAndOnlyTheShowAllTab) {
    // Every other hero knows the first arcane spells. (The quick bar's button
    // refuses such a hero; the book is opened as the character sheet opens it.)
    auto hero = startWith({TraitID::NO_MAGIC});
    ASSERT_TRUE(hero);
    ASSERT_TRUE(knownSpells(*hero).empty());
    auto book = std::make_shared<SpellBookScreen>(*hero, std::vector<SpellID::Enum>{});
    gameEngine->pushState(book);
    vorrak::testing::InputThread input;
    std::vector<std::shared_ptr<Button>> tabs;
    {
        std::lock_guard frame(vorrak::frameLock());
        // The notice is itself an item of the list, so the list is not empty at first, and the
        // wait for an empty list below cannot succeed before the tab is clicked.
        EXPECT_EQ(textsOf(*book->getSpellList()), std::vector<std::string>{text("[NO_SPELLS_KNOWN]")});
        tabs = tabsOf(*book);
        ASSERT_EQ(tabs.size(), 1u);
        EXPECT_FALSE(book->getDescriptionBox()->getSpell());
    }
    // The line comes from building only: show-all leaves the list empty.
    settle();
    ASSERT_TRUE(clickUntil(*tabs.front(), [&] { return book->getSpellList()->isEmpty(); }));
    input.stop();
}

TEST_F(CharacterScreens, TheNewSpellsScreenListsTheGivenSpellsInOrderAndCastsNothing) {
    auto hero = startWith({TraitID::FIRE_MAGIC});
    ASSERT_TRUE(hero);
    std::vector<SpellID::Enum> fresh;
    // The comparison uses the value before the decrement, so the body sees COUNT - 1 down to 0: a
    // count of 5 would give 4, 3, 2, 1, 0. The unsigned id wraps only in the test that ends the
    // loop, where it is no longer used.
    for (uint16_t id = SpellID::COUNT; id-- > 0 && fresh.size() < 3;) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (profile && profile->getSchool() == SpellSchool::FIRE_MAGIC) fresh.push_back(SpellID::Enum(id));
    }
    ASSERT_EQ(fresh.size(), 3u);  // highest id first: not sorted
    // Mana is plentiful, so if nothing is prepared below, the cost is not the reason.
    hero->setMana(1000);
    auto screen = std::make_shared<SpellBookScreen>(*hero, fresh);
    gameEngine->pushState(screen);
    std::vector<std::string> expected;
    for (SpellID::Enum spell : fresh) expected.push_back(spellName(spell));
    EXPECT_EQ(textsOf(*screen->getSpellList()), expected);
    EXPECT_TRUE(tabsOf(*screen).empty());
    auto const labels = partsOf<Label>(*screen);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front()->getText(), text("[SCREEN_NEW_SPELLS_LEARNED]"));

    auto first = screen->getSpellList()->getItems().front();
    // The same movement and right press that close the ordinary book in the mana test must here
    // leave the screen open and prepare nothing.
    first->handleMouseMotion(first->getX() + 1, first->getY() + 1);
    first->handleMouseButtonDown(SDL_BUTTON_RIGHT, first->getX() + 1, first->getY() + 1);
    EXPECT_EQ(current<SpellBookScreen>(), screen);
    EXPECT_FALSE(hero->getPreparedSpell());
}

}  // namespace
