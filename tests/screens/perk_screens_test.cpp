// The perk selection and the skills screen: a hero spends a pending perk choice
// and finds the new perk on the skills screen, the attribute point once every
// perk is known, the keyboard selection, the abilities each character gets,
// dragging an ability to the quick bar and preparing one; and both screens drawn
// with the game's own pictures at the two screen sizes players use most.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <thread>

#include "../gui/gui_environment.h"
#include "creatures/player_fixture.h"
#include "engine/clock.h"
#include "engine/format_translated.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/perk_widgets.h"
#include "gui/progress_bar.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/screen_edges.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "gui/trait_button.h"
#include "hud/hud_fixture.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/ability_screen.h"
#include "screens/perk_selection_screen.h"
#include "screens/running_game_answers.h"

using vorrak::GameStates::AbilityScreen;
using vorrak::GameStates::PerkSelectionScreen;
using vorrak::GUI::LearnPerkButton;
using vorrak::GUI::PerkIcon;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::testing::clickAtUntil;
using vorrak::testing::clickUntil;
using vorrak::testing::eventually;
using vorrak::testing::pressUntil;

namespace {

using Screen = vorrak::GUI::HudGame::Screen;

// Gives null both when there is no current state and when it is of another kind, so callers use it
// as a yes or no as well as to reach the screen. The template parameter hides the alias Screen
// declared above: here it stands for the state class asked for, not for the HUD's enumeration.
template <typename Screen>
std::shared_ptr<Screen> currentAs() {
    return std::dynamic_pointer_cast<Screen>(gameEngine->getCurrentState());
}

// Copies the perk ids in button order, so entry 1 belongs to button 1. As they are copies they
// outlive the screen, which lets a caller pass a temporary one.
std::vector<PerkID::Enum> offered(PerkSelectionScreen const& screen) {
    std::vector<PerkID::Enum> perks;
    for (auto const* button : screen.getPerkButtons()) perks.push_back(*button->getPerk());
    return perks;
}

// Keeps the order of the abilities and sorts nothing, so a check that the result is sorted is a
// check on the order of the list passed in. Each ability needs a profile, as the pointer is used
// without a test for null.
std::vector<std::string> names(std::vector<SpellID::Enum> const& abilities) {
    std::vector<std::string> shown;
    for (SpellID::Enum ability : abilities) shown.push_back(SpellProfile::getSpellProfile(ability)->getName());
    return shown;
}

// A real hero on the engine of a headless game, with a HUD that answers for it.
class PerkScreens : public vorrak::testing::PlayerTest {
protected:
    // The base goes first, so that hud.current gets the hero as PlayerTest leaves it. A test that
    // puts another hero in player later, as the one with few learnable perks does, has to set
    // hud.current again if the HUD is to answer for that one.
    void SetUp() override {
        PlayerTest::SetUp();
        hud.current = player;
    }
    // The cursor is a single object shared by all tests, so an ability left hanging on it would
    // still hang there in the next one. The screens were built on *player, so the states go before
    // the base takes down its part.
    void TearDown() override {
        MouseCursor::instance().clearDragged();
        gameEngine->clearStates();
        PlayerTest::TearDown();
    }
    // Teaches the hero each perk outside the given set; an empty set leaves nothing to learn. The
    // counter is a uint8_t, so the loop ends only while PerkID::COUNT is at most 255.
    void knowAllPerksBut(std::set<PerkID::Enum> const& open) {
        for (uint8_t id = 0; id < PerkID::COUNT; ++id)
            if (!open.count(PerkID::Enum(id))) player->learnPerk(PerkID::Enum(id), false);
    }

    // The positions expected in these tests follow from this size: 256 is W / 4, 384 is H / 2 and
    // 192 is H / 4. As the first of the two members it is also built before hud and destroyed
    // after it.
    vorrak::testing::GuiEnvironment env{1024, 768};
    vorrak::testing::HudTestGame hud;
};

TEST_F(PerkScreens, ChoosingAPerkLearnsItUsesAChoiceAndShowsItOnTheSkillsScreen) {
    // Two choices rather than one: after one is spent the count must read 1, and the skills screen
    // must still offer its button for choosing a perk.
    player->pendingPerkChoices = 2;
    // The screen opens to the chime of a found room and the roll of the dice.
    std::filesystem::path const sounds = env.folder() / "sounds";
    // Both sounds get the button's sound file under their own names, so each id has a file in the
    // test's folder whatever was there before.
    for (SoundID id : {SOUND_ROOM_EXPLORED, SOUND_DICE_ROLL})
        std::filesystem::copy_file(sounds / getSoundFileName(SOUND_BUTTON), sounds / getSoundFileName(id),
                                   std::filesystem::copy_options::overwrite_existing);
    // Empties the record of sounds, so that the next call returns just what the constructor of the
    // screen plays. The sounds belong to building the screen, not to pushing it.
    env.takeSounds();
    auto screen = std::make_shared<PerkSelectionScreen>(*player);
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_ROOM_EXPLORED, SOUND_DICE_ROLL}));
    ASSERT_EQ(screen->getPerkButtons().size(), 3u);
    EXPECT_EQ(screen->getBonusButton(), nullptr);
    EXPECT_EQ(screen->getCloseButton(), nullptr) << "the player has to choose";
    // One row of three at W / 4, W / 2 and 3 W / 4, its top at H / 2.
    for (size_t j = 0; j < 3; ++j) {
        // The centre is compared, not the left edge, so the check holds for a button of any width:
        // 256, 512 and 768 for the three.
        auto const& button = *screen->getPerkButtons()[j];
        EXPECT_EQ(button.getX() + button.getWidth() / 2, 256 * int(j + 1));
        EXPECT_EQ(button.getY(), 384);
        EXPECT_TRUE(player->canLearnPerk(*button.getPerk()));
    }
    // The ids are kept before the click, because the checks at the end need the perks that were
    // not chosen. A set of three shows that no perk is offered twice.
    auto const perks = offered(*screen);
    EXPECT_EQ(std::set<PerkID::Enum>(perks.begin(), perks.end()).size(), 3u);

    gameEngine->pushState(screen);
    // From here on input is handled on a second thread, so the later checks on the hero and the
    // state stack hold the frame lock.
    vorrak::testing::InputThread input;
    // Escape does nothing here: the click after it still finds the screen.
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.state = SDL_PRESSED;
    escape.key.keysym.sym = SDLK_ESCAPE;
    escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    vorrak::testing::pushAndPump(escape);
    // The same event is turned into the release: only its type and state change, the key stays.
    // Without it Escape would count as held during the click that follows.
    escape.type = SDL_KEYUP;
    escape.key.state = SDL_RELEASED;
    vorrak::testing::pushAndPump(escape);

    PerkID::Enum const chosen = perks[1];
    // The middle button is taken so that a neighbour on either side can show that it was not
    // learned. Learning the perk and opening the skills screen are waited for separately, since
    // the first may be seen before the second.
    ASSERT_TRUE(clickUntil(*screen->getPerkButtons()[1], [&] { return player->hasPerk(chosen); }));
    ASSERT_TRUE(eventually([&] { return currentAs<AbilityScreen>() != nullptr; }));
    // Held to the end of the test, so nothing changes between the checks. Being declared after
    // input it is released first, and the input thread is not stopped while the lock is still
    // taken.
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(player->getPendingPerkChoices(), 1);
    EXPECT_EQ(player->getQuestLog().getCounter(vorrak::QuestLog::PERKS_UNLOCKED), 1u);
    EXPECT_FALSE(player->hasPerk(perks[0]));
    EXPECT_FALSE(player->hasPerk(perks[2]));
    auto skills = currentAs<AbilityScreen>();
    ASSERT_TRUE(skills->getPerkList());
    ASSERT_EQ(skills->getPerkList()->getItemCount(), 1u);
    EXPECT_TRUE(skills->getChoosePerkButton()) << "one choice is still pending";
}

TEST_F(PerkScreens, KeysMoveTheSelectionAndThePointerAndReturnTakesThePerk) {
    // With this trait the offer grows from three perks to nine. It has to be set before the screen
    // is built, as the buttons are made then.
    player->setTrait(TraitID::LORE_MASTER);
    player->pendingPerkChoices = 1;
    auto screen = std::make_shared<PerkSelectionScreen>(*player);
    // Nine buttons in three rows of three, the first row's top at H / 4.
    auto const& buttons = screen->getPerkButtons();
    ASSERT_EQ(buttons.size(), 9u);
    // Button 5, for example, is in column 5 % 3 = 2 and row 5 / 3 = 1, so its centre is at 256 * 3
    // = 768 and its top at 192 + 100 = 292.
    for (size_t j = 0; j < 9; ++j) {
        EXPECT_EQ(buttons[j]->getX() + buttons[j]->getWidth() / 2, 256 * int(1 + j % 3)) << j;
        EXPECT_EQ(buttons[j]->getY(), 192 + 100 * int(j / 3)) << j;
    }
    gameEngine->pushState(screen);
    vorrak::testing::InputThread input;

    // Tells whether the pointer stands on button j. The selection is changed by the input thread
    // but the pointer moves only in a pump, so each call pumps first; callers repeat it through
    // eventually.
    auto pointerOn = [&](size_t j) {
        gameEngine->pumpEvents();  // the main thread moves the pointer in its pump
        auto const at = MouseCursor::instance().getPosition();
        return buttons[j]->contains(int(at.x), int(at.y));
    };
    // Up from the first wraps to the last row, Down goes one row on, Left wraps back.
    ASSERT_TRUE(pressUntil(SDLK_UP, [&] { return screen->getSelectedIndex() == 6; }));
    EXPECT_TRUE(eventually([&] { return pointerOn(6); }));
    // Down from 6 would be 9, which wraps to 0. Left from 0 then wraps to the last button, 8, and
    // Right from there back to 0.
    ASSERT_TRUE(pressUntil(SDLK_DOWN, [&] { return screen->getSelectedIndex() == 0; }));
    ASSERT_TRUE(pressUntil(SDLK_LEFT, [&] { return screen->getSelectedIndex() == 8; }));
    EXPECT_TRUE(eventually([&] { return pointerOn(8); }));
    ASSERT_TRUE(pressUntil(SDLK_RIGHT, [&] { return screen->getSelectedIndex() == 0; }));
    ASSERT_TRUE(pressUntil(SDLK_RIGHT, [&] { return screen->getSelectedIndex() == 1; }));

    // Read while button 1 is selected, so that Return is checked against the perk of the selection
    // and not just any perk.
    PerkID::Enum const selected = *buttons[1]->getPerk();
    ASSERT_TRUE(pressUntil(SDLK_RETURN, [&] { return player->hasPerk(selected); }));
    EXPECT_TRUE(eventually([&] { return currentAs<AbilityScreen>() != nullptr; }));
    // Exactly one: the single pending choice pays for one perk, even if Return was sent more than
    // once.
    EXPECT_EQ(player->getLearnedPerkCount(), 1);
}

// An ordinary press moves the selection one button, however short: an instant
// tap (press and release seen together), a tenth of a second, a fifth.
TEST_F(PerkScreens, EachOrdinaryPressMovesTheSelectionOneButton) {
    player->setTrait(TraitID::LORE_MASTER);
    player->pendingPerkChoices = 1;
    auto screen = std::make_shared<PerkSelectionScreen>(*player);
    ASSERT_EQ(screen->getPerkButtons().size(), 9u);
    gameEngine->pushState(screen);
    vorrak::testing::InputThread input;
    // The count of presses so far is also the index expected. Four presses lead to 4, which leaves
    // room among nine buttons for the long press at the end.
    uint32_t expected = 0;
    for (int held : {0, 100, 120, 200}) {
        // A tap sends press and release with no time between them; the other lengths really hold
        // the key down, in milliseconds.
        if (held == 0) {
            vorrak::testing::tap(SDLK_RIGHT);
            vorrak::testing::settle();
        } else {
            vorrak::testing::pressFor(SDLK_RIGHT, held);
        }
        ++expected;
        // Checked twice: first that the move comes at all, then, after things have settled, that
        // no second move followed it. A key repeat that starts too early would pass the first
        // check and fail the next.
        EXPECT_TRUE(eventually([&] { return screen->getSelectedIndex() == expected; }, 1000)) << held << " ms";
        vorrak::testing::settle();
        EXPECT_EQ(screen->getSelectedIndex(), expected) << "a press of " << held << " ms";
        // Goes on from the index really reached, so that one press gone wrong does not make the
        // checks of the later ones fail too.
        expected = screen->getSelectedIndex();
    }
    // Held, the key still repeats.
    vorrak::testing::pressFor(SDLK_RIGHT, 700);
    EXPECT_GE(screen->getSelectedIndex(), expected + 2);
}

TEST_F(PerkScreens, FewLearnablePerksStandInTheFirstRowAndOnlyLeftAndRightMove) {
    // The perks left to learn and the centres their buttons should have. There is one centre for
    // each button, so the length of centres is also the number of buttons expected.
    struct Case {
        std::set<PerkID::Enum> open;
        std::vector<int> centres;
    };
    for (Case const& c : {Case{{PerkID::RUNEOLOGY, PerkID::PILGRIMAGE}, {256, 512}},
                          Case{{PerkID::ALCHEMICAL_AUGUMENTATION}, {256}}}) {
        // Each case needs a new hero: the first one teaches ALCHEMICAL_AUGUMENTATION, the very
        // perk that the second case wants left open.
        player = std::make_shared<vorrak::testing::TestPlayer>(1);
        // The trait would allow nine buttons, but the offer is limited by what can still be
        // learned. So few stand in one row at H / 2 = 384, not at H / 4 as the three rows do.
        player->setTrait(TraitID::LORE_MASTER);
        player->pendingPerkChoices = 1;
        knowAllPerksBut(c.open);
        // This screen is never given to the engine; its key handler is called directly and no
        // input thread runs.
        PerkSelectionScreen screen(*player);
        auto const& buttons = screen.getPerkButtons();
        ASSERT_EQ(buttons.size(), c.centres.size());
        for (size_t j = 0; j < buttons.size(); ++j) {
            EXPECT_EQ(buttons[j]->getX() + buttons[j]->getWidth() / 2, c.centres[j]);
            EXPECT_EQ(buttons[j]->getY(), 384);
            EXPECT_TRUE(c.open.count(*buttons[j]->getPerk()));
        }
        std::lock_guard frame(vorrak::frameLock());
        // None of these keys may be taken or move the selection. The index checked after Left
        // would come out wrong if one of them had moved it between two buttons.
        EXPECT_FALSE(screen.handleKeyDown(SDLK_UP));
        EXPECT_FALSE(screen.handleKeyDown(SDLK_DOWN));
        EXPECT_FALSE(screen.handleKeyDown(SDLK_a));
        // Left is taken only if there is another button to go to. With two it wraps from 0 to 1;
        // with one it returns false and the index stays 0. Both ends are the button count less
        // one.
        EXPECT_EQ(screen.handleKeyDown(SDLK_LEFT), buttons.size() > 1);
        EXPECT_EQ(screen.getSelectedIndex(), buttons.size() - 1);
    }
}

TEST_F(PerkScreens, TheOfferChangesBetweenOpenings) {
    player->pendingPerkChoices = 1;
    std::set<std::vector<PerkID::Enum>> seen;
    // The lists are compared with their order, so the same perks in other places count as another
    // offer. One difference among the six openings is enough.
    for (int i = 0; i < 6; ++i) seen.insert(offered(PerkSelectionScreen(*player)));
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(PerkScreens, KnowingEveryPerkGivesAnAttributePointAndOpensTheSheet) {
    // The empty set leaves no perk open, which is what makes the screen offer the bonus button
    // instead of perks.
    knowAllPerksBut({});
    player->pendingPerkChoices = 2;
    auto screen = std::make_shared<PerkSelectionScreen>(*player);
    EXPECT_TRUE(screen->getPerkButtons().empty());
    EXPECT_EQ(screen->getTitle()->getText(), ResourceManager::getString(StringID("[GODDESS_OF_WISDOM_BONUS]")));
    ASSERT_TRUE(screen->getBonusButton());
    EXPECT_EQ(screen->getBonusButton()->getWidth(), 300);
    EXPECT_EQ(screen->getBonusButton()->getY(), 384);
    // Keys do not take the point.
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_SPACE, SDLK_RIGHT}) EXPECT_FALSE(screen->handleKeyDown(key));
    // Of the two choices both must still be there after the keys; the click below then has to take
    // just one.
    EXPECT_EQ(player->getPendingPerkChoices(), 2);
    gameEngine->pushState(screen);
    vorrak::testing::InputThread input;

    ASSERT_TRUE(clickUntil(*screen->getBonusButton(), [&] { return player->getPendingPerkChoices() == 1; }));
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(player->getUnspentAttributePoints(), 1);
    // The number of known perks is unchanged, so the choice went into the attribute point alone.
    EXPECT_EQ(player->getLearnedPerkCount(), int(PerkID::COUNT));
    EXPECT_NE(gameEngine->getCurrentState(), screen);
    // The HUD of the fixture notes each screen it is asked to open. Comparing the whole list shows
    // that the character sheet was opened once and nothing else with it.
    EXPECT_EQ(hud.opened, std::vector<Screen>{Screen::CHARACTER_SHEET});
}

TEST_F(PerkScreens, AChoiceSpentElsewhereLearnsNothing) {
    // Two screens for one choice (the indicator clicked twice): the second learns nothing.
    player->pendingPerkChoices = 1;
    // Both screens are built while the choice is still pending, so each has perks to offer. This
    // one is pushed first and so lies under the other.
    auto second = std::make_shared<PerkSelectionScreen>(*player);
    auto first = std::make_shared<PerkSelectionScreen>(*player);
    gameEngine->pushState(second);
    gameEngine->pushState(first);
    vorrak::testing::InputThread input;
    ASSERT_TRUE(clickUntil(*first->getPerkButtons()[0], [&] { return currentAs<AbilityScreen>() != nullptr; }));
    {
        // Takes away the skills screen that the first choice opened, to bring the second perk
        // screen to the top. The test's own thread changes the stack here while the input thread
        // runs, hence the lock.
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->removeState(gameEngine->getCurrentState().get());
    }
    ASSERT_TRUE(eventually([&] { return gameEngine->getCurrentState() == second; }));
    vorrak::testing::settle();
    auto const* other = second->getPerkButtons()[0];
    // The condition is only that the screen goes away: a refused choice still closes it. What was
    // learned and spent is checked afterwards.
    ASSERT_TRUE(clickUntil(*other, [&] { return gameEngine->getCurrentState() != second; }));
    std::lock_guard frame(vorrak::frameLock());
    // One perk from the first screen and none from the second; the pending count stops at 0.
    EXPECT_EQ(player->getLearnedPerkCount(), 1);
    EXPECT_EQ(player->getPendingPerkChoices(), 0);
    EXPECT_FALSE(currentAs<AbilityScreen>()) << "no skills screen after a refused choice";
}

TEST_F(PerkScreens, TheRunningGameOpensThePerkChoiceOnlyWithAChoicePendingAndTheSkillsScreen) {
    // This puts the game's own answers in the place of the fixture's hud, so the calls below open
    // real screens instead of being noted.
    vorrak::screens::installRunningGameAnswers();
    auto* answers = vorrak::GUI::HudGame::getCurrent();
    answers->openPerkSelection(*player);
    // No state was set in this test, so null shows that the request without a pending choice
    // opened nothing.
    EXPECT_EQ(gameEngine->getCurrentState(), nullptr);
    player->pendingPerkChoices = 1;
    answers->openPerkSelection(*player);
    EXPECT_TRUE(currentAs<PerkSelectionScreen>());
    answers->openScreen(Screen::SKILLS, player);
    EXPECT_TRUE(currentAs<AbilityScreen>());
    // Gives the place back to the fixture's hud. The checks above are all EXPECTs, which do not
    // return from the test, so this is reached even when one fails.
    vorrak::GUI::HudGame::setCurrent(&hud);
}

TEST_F(PerkScreens, ACharacterThatIsNoHeroListsTheCommonAbilitiesSortedAndNoLore) {
    auto summon = std::make_shared<vorrak::testing::TestCharacter>(GameObject::SUMMONED_CREATURE);
    summon->place({4, 4});
    // The three come in the order in which they are gathered, since whole vectors are compared.
    // The sorting by name shows only in the list of the screen built below.
    auto common = AbilityScreen::gatherAbilities(*summon);
    EXPECT_EQ(common, (std::vector<SpellID::Enum>{SpellID::OPEN_MAP, SpellID::EXAMINE_TILE, SpellID::STEALTH}));
    // The effect brings DISMISS_SUMMON, which makes four abilities with the three common ones.
    // TROLL_BLOOD brings none and is there to fill the trait list.
    summon->addEffect(SpellID::STATUS_SUMMONED);
    summon->setTrait(TraitID::TROLL_BLOOD);
    AbilityScreen screen(*summon);
    auto listed = screen.getAbilities();
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_TRUE(std::count(listed.begin(), listed.end(), SpellID::DISMISS_SUMMON));
    auto shown = names(listed);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(screen.getAbilityList()->getItemCount(), 4u);
    // For a character that is no hero the parts for perks and lore are not built at all, and their
    // getters give null. The trait list takes the height instead, 688 here against 307 for a hero.
    EXPECT_FALSE(screen.getPerkList());
    EXPECT_FALSE(screen.getLoreBar());
    EXPECT_EQ(screen.getTraitList()->getHeight(), 768 - 80);
    ASSERT_EQ(screen.getTraitList()->getItemCount(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<TraitButton>(screen.getTraitList()->getItems()[0])->getTrait(), TraitID::TROLL_BLOOD);
}

TEST_F(PerkScreens, EachTraitBringsItsOwnAbilitiesAndNoOther) {
    // A trait and the abilities it adds to the common ones, in the order in which they are
    // gathered. An empty list means that the trait adds nothing.
    struct Row {
        TraitID::Enum trait;
        std::vector<SpellID::Enum> abilities;
    };
    Row const rows[] = {
        {TraitID::BLACKSMITHING, {SpellID::REPAIR_EQUIPMENT, SpellID::ENCHANT_WEAPON}},
        {TraitID::VAMPIRISM, {SpellID::BLOOD_SENSE, SpellID::BAT_SHAPE}},
        {TraitID::ALCHEMY, {SpellID::BREW_POTION}},
        {TraitID::ARCANE_WRITINGS, {SpellID::SCRIBE_SCROLL}},
        {TraitID::DRUNKEN_MASTER, {SpellID::BREWERY}},
        {TraitID::SPELL_WEAVING, {SpellID::WEAVE_MAGIC}},
        {TraitID::GODDESS_OF_HEALING, {SpellID::BLESSING_OF_HEALTH}},
        {TraitID::GOD_OF_WAR, {SpellID::BLESSING_OF_WAR}},
        {TraitID::GOD_OF_WEALTH, {SpellID::BLESSING_OF_WEALTH}},
        {TraitID::GOD_OF_SECRETS, {SpellID::BLESSING_OF_SECRETS}},
        {TraitID::GOD_OF_MAGIC, {SpellID::BLESSING_OF_MAGIC}},
        {TraitID::GODDESS_OF_WISDOM, {SpellID::BLESSING_OF_WISDOM}},
        {TraitID::CHARISMA, {SpellID::DIPLOMACY}},
        {TraitID::FLETCHERY, {SpellID::FLETCHING}},
        {TraitID::ARCANE_SHOT, {SpellID::ARCANE_SHOT}},
        {TraitID::MYSTIC, {SpellID::MYSTIC_ATTACK, SpellID::MYSTIC_POWER}},
        {TraitID::THAUMATURGY, {SpellID::THAUMATURGY}},
        {TraitID::THIEVERY, {SpellID::PICK_POCKETS}},
        {TraitID::SECOND_WIND, {SpellID::SECOND_WIND}},
        {TraitID::CLIMBING, {SpellID::CLIMB}},
        {TraitID::TROLL_BLOOD, {}},
    };
    std::vector<SpellID::Enum> const common{SpellID::OPEN_MAP, SpellID::EXAMINE_TILE, SpellID::STEALTH};
    for (Row const& row : rows) {
        // A new character for each row, so that the abilities of one trait cannot show up under
        // the next.
        auto summon = std::make_shared<vorrak::testing::TestCharacter>(GameObject::SUMMONED_CREATURE);
        summon->setTrait(row.trait);
        // The trait's abilities come after the common three. For BLACKSMITHING that makes five:
        // OPEN_MAP, EXAMINE_TILE, STEALTH, REPAIR_EQUIPMENT, ENCHANT_WEAPON.
        auto expected = common;
        expected.insert(expected.end(), row.abilities.begin(), row.abilities.end());
        EXPECT_EQ(AbilityScreen::gatherAbilities(*summon), expected) << "trait " << int(row.trait);
    }
}

TEST_F(PerkScreens, TraitsBringTheirAbilitiesAndAHeroSeesItsLore) {
    player->setTrait(TraitID::FIGHTING_STYLES);
    player->setTrait(TraitID::MYSTIC);
    // Set together with MYSTIC on purpose: that trait alone brings MYSTIC_ATTACK and MYSTIC_POWER,
    // and NO_MAGIC has to hold back the second while the first stays.
    player->setTrait(TraitID::NO_MAGIC);
    player->setTrait(TraitID::BLACKSMITHING);
    player->learnPerk(PerkID::GOLEM_CONSTRUCTION, false);
    player->learnPerk(PerkID::ARCTIC_SURVIVAL, false);
    player->lore = 150;
    AbilityScreen screen(*player);
    auto const& listed = screen.getAbilities();
    std::set<SpellID::Enum> const has(listed.begin(), listed.end());
    EXPECT_EQ(has.size(), listed.size()) << "no ability twice";
    // Counts the combat styles met, as the loop would pass without checking anything if no profile
    // belonged to that school. Ids without a profile are skipped.
    size_t styles = 0;
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!profile || profile->getSchool() != vorrak::ability::SpellSchool::COMBAT_STYLE) continue;
        ++styles;
        EXPECT_TRUE(has.count(SpellID::Enum(id))) << id;
    }
    EXPECT_GT(styles, 0u);
    // The last three come with BLACKSMITHING and MYSTIC, as in the table of the test before this
    // one.
    for (SpellID::Enum ability : {SpellID::MIX_POTIONS, SpellID::BURN_SPIDERWEBS, SpellID::AUTO_DISARM_TRAPS,
                                  SpellID::REPAIR_EQUIPMENT, SpellID::ENCHANT_WEAPON, SpellID::MYSTIC_ATTACK})
        EXPECT_TRUE(has.count(ability)) << ability;
    EXPECT_FALSE(has.count(SpellID::MYSTIC_POWER)) << "not with NO_MAGIC";
    EXPECT_FALSE(has.count(SpellID::DISMISS_SUMMON));
    auto shown = names(listed);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(screen.getTraitList()->getItemCount(), 4u);
    // 768 * 0.4 is 307.2, cut to 307. The perk list and the lore bar need the rest of the column.
    EXPECT_EQ(screen.getTraitList()->getHeight(), int(768 * 0.4f));

    ASSERT_TRUE(screen.getPerkList());
    ASSERT_EQ(screen.getPerkList()->getItemCount(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<PerkIcon>(screen.getPerkList()->getItems()[1])->getName(),
              ResourceManager::getString(StringID(fmt::format("[PERK_{}]", perkNames[PerkID::ARCTIC_SURVIVAL]))));
    ASSERT_TRUE(screen.getLoreBar());
    EXPECT_LE(screen.getLoreBar()->getY(), 768 - 120) << "at H - 120, or higher to keep the line below it clear";
    EXPECT_EQ(screen.getPendingLabel()->getText(), vorrak::formatTranslated(StringID("[UNSPENT_LORE_PERKS]"), 0));
    EXPECT_FALSE(screen.getChoosePerkButton()) << "no choice pending";
    // Each of them is on the screen itself.
    auto const parts = screen.getComponents();
    // The pointers are held as the common base type, so that they can be looked up among the
    // screen's components. A part that was built but never added would still be returned by its
    // getter, yet would not be found here.
    std::shared_ptr<GUIComponent> const heroParts[] = {screen.getAbilityList(), screen.getTraitList(), screen.getPerkList(),
                                                       screen.getLoreBar(), screen.getPendingLabel()};
    for (size_t i = 0; i < std::size(heroParts); ++i)
        EXPECT_NE(std::find(parts.begin(), parts.end(), heroParts[i]), parts.end()) << "part " << i;
    EXPECT_TRUE(vorrak::testing::shows(screen, ResourceManager::getString(StringID("[LORE_PERKS]")))) << "the perks' heading";
}

TEST_F(PerkScreens, AnAbilityGoesOnTheQuickBarAndARightClickPreparesIt) {
    player->pendingPerkChoices = 1;
    auto screen = std::make_shared<AbilityScreen>(*player);
    gameEngine->pushState(screen);
    auto const& items = screen->getAbilityList()->getItems();
    auto const& abilities = screen->getAbilities();
    // The buttons stand in the same order as the abilities, so the position in one list serves for
    // the other. If STEALTH were missing, find would give the end and the index would equal the
    // size, which the next check stops.
    size_t const stealth = size_t(std::find(abilities.begin(), abilities.end(), SpellID::STEALTH) - abilities.begin());
    ASSERT_LT(stealth, items.size());
    auto const& stealthButton = *items[stealth];
    vorrak::testing::InputThread input;

    // Hovering shows the ability's description beside the pointer; moving off removes it.
    ASSERT_TRUE(eventually([&] { return stealthButton.isVisible(); }));
    vorrak::testing::moveTo(stealthButton.getX() + 5, stealthButton.getY() + 5);
    ASSERT_TRUE(eventually([&] { return std::dynamic_pointer_cast<SpellDescriptionBox>(screen->getOverlay()) != nullptr; }));
    // The pointer is 5 pixels inside the button, so 37 puts the box 32 pixels to the right of it
    // and below it. The overlay is fetched anew on each try and may be null.
    EXPECT_TRUE(eventually([&] {
        auto box = screen->getOverlay();
        return box && box->getX() == stealthButton.getX() + 37 && box->getY() == stealthButton.getY() + 37;
    }));
    vorrak::testing::moveTo(1000, 300);
    EXPECT_TRUE(eventually([&] { return screen->getOverlay() == nullptr; }));

    // A left click hangs it on the cursor; a click on slot 3 of the quick bar puts it there.
    ASSERT_TRUE(clickUntil(stealthButton, [] { return MouseCursor::instance().getDragged().getSpell() == SpellID::STEALTH; }));
    auto const& bar = *screen->getQuickbarButtons().quickBar;
    // Slots count from 0 and begin after the row button, so the middle of slot 3 lies three and a
    // half slot sizes to the right of that button.
    int const slotX = bar.getRowUpButton()->getWidth() + bar.getX() + 3 * bar.getSlotSize() + bar.getSlotSize() / 2;
    int const slotY = bar.getY() + bar.getSlotSize() / 2;
    ASSERT_TRUE(clickAtUntil(slotX, slotY, [&] { return hud.bars[player.get()].getSlot(3).getSpell() == SpellID::STEALTH; }));
    EXPECT_FALSE(MouseCursor::instance().isDragging());

    // A right click while something hangs on the cursor only lets it go.
    {
        std::lock_guard frame(vorrak::frameLock());
        // Another ability than the one under the pointer, put there directly. If the right click
        // prepared anything, the check for a prepared ability below would show it.
        MouseCursor::instance().toggleDraggedSpell(SpellID::OPEN_MAP);
    }
    int const x = stealthButton.getX() + 5, y = stealthButton.getY() + 5;
    // Right clicks at the stealth button until the condition holds or the attempts run out. A
    // click too many is not harmless: with nothing on the cursor it prepares the ability and
    // closes the screen, which the checks after the first use would notice.
    auto rightClickUntil = [&](auto const& done) {
        for (int attempt = 0; attempt < vorrak::testing::attempts; ++attempt) {
            vorrak::testing::clickAt(x, y, SDL_BUTTON_RIGHT);
            if (eventually(done, vorrak::testing::attemptMilliseconds)) return true;
        }
        return false;
    };
    ASSERT_TRUE(rightClickUntil([] { return !MouseCursor::instance().isDragging(); }));
    EXPECT_EQ(gameEngine->getCurrentState(), screen);
    EXPECT_FALSE(player->getPreparedSpell());
    // Without: the screen closes and the ability is prepared.
    ASSERT_TRUE(rightClickUntil([&] { return gameEngine->getCurrentState() != screen; }));
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_NE(gameEngine->getCurrentState(), screen);
    EXPECT_EQ(player->getPreparedSpell(), SpellID::STEALTH);
}

TEST_F(PerkScreens, TheChoosePerkButtonAndTheSkillsButtonLeaveTheScreen) {
    player->pendingPerkChoices = 1;
    auto screen = std::make_shared<AbilityScreen>(*player);
    auto const& choose = screen->getChoosePerkButton();
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->getWidth(), 48);
    // Half of the 48 pixels gives the centre, which is that of the left column: it begins at 10
    // and is int(409.6) = 409 wide, so the centre is 10 + 204 = 214.
    EXPECT_EQ(choose->getX() + 24, 10 + int(1024 * 0.4f) / 2);
    EXPECT_EQ(choose->getY(), screen->getLoreBar()->getY() - 32 - 50);
    gameEngine->pushState(screen);
    vorrak::testing::InputThread input;
    ASSERT_TRUE(clickUntil(*choose, [] { return currentAs<PerkSelectionScreen>() != nullptr; }));
    vorrak::testing::settle();

    // The first screen has given way to the perk choice, so the second way out needs a screen of
    // its own. It is built before the lock is taken, which then covers only the change of state.
    auto again = std::make_shared<AbilityScreen>(*player);
    {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->setState(again);
    }
    vorrak::testing::settle();
    ASSERT_TRUE(clickUntil(*again->getQuickbarButtons().buttons[3], [&] { return gameEngine->getCurrentState() != again; }));
    // Had the button asked the HUD for the skills screen again, the request would stand in this
    // list.
    EXPECT_TRUE(hud.opened.empty()) << "the skills button only closes its own screen";
}

// Both screens with the game's own pictures and texts, kept as PNG files to look at.
class PerkScreensLook : public vorrak::testing::HudTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Draws a screen once, checks that something can be seen and keeps the picture. The screen has
    // to be built before the call, on the real clock, or the time shifted below would not count as
    // waited.
    void draw(GameState& screen, std::string const& name) {
        // The perk buttons fade in over their first two seconds: the picture is
        // drawn on a clock 2.1 s ahead of the real one, as if the player had
        // waited that long, and shows them whole without a wait.
        struct Later {
            Later() {
                vorrak::setSteadyTimeSource([] {
                    auto const real = std::chrono::steady_clock::now().time_since_epoch();
                    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(real).count()) + 2'100'000'000;
                });
            }
            // Ends the shift when draw returns, so the next screen is built on the real clock
            // again. Built on the shifted one, it would start its fade 2.1 s late and not be whole
            // in its own picture.
            ~Later() { vorrak::setSteadyTimeSource(nullptr); }
        } later;
        // Null for the skills screen, which has no fading buttons to check. The bonus screen
        // passes the cast, but its list of perk buttons is empty.
        if (auto const* perks = dynamic_cast<PerkSelectionScreen const*>(&screen)) {
            for (LearnPerkButton const* button : perks->getPerkButtons()) {
                EXPECT_EQ(button->getFadeAlpha(), 255) << name;
            }
        }
        frame([&](Renderer& r) {
            screen.render(r);
            screen.drawComponents(r);
        });
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer->getSDLRenderer(), &w, &h);
        // Looks at every fourth pixel each way and counts those that are not black. At 1024 x 768
        // that is 256 * 192 = 49152 samples, of which more than 122 have to be lit; an empty
        // picture fails.
        size_t lit = 0;
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4) lit += pixel(x, y) != vorrak::graphics::Colour{0, 0, 0};
        EXPECT_GT(lit, size_t(w / 4) * size_t(h / 4) / 400) << name;
        // The size is part of the name, so the runs at the two sizes do not write over each
        // other's pictures.
        keep(fmt::format("{}_{}x{}.png", name, w, h));
    }
};

TEST_P(PerkScreensLook, ChoiceBonusAndSkills) {
    auto const [W, H] = GetParam();
    open(W, H);
    // The offer of perks is drawn at random; a fixed seed gives the same pictures from run to run.
    globalRandom.seed(11);
    auto hero = std::make_shared<vorrak::testing::TestPlayer>(0);
    hero->setPosition({5, 5}, 1);
    hero->getQuestLog().setName("Mirela");
    running.characters = {hero};
    hud.current = hero;
    hero->pendingPerkChoices = 1;

    // Built before LORE_MASTER is set, so it has three buttons; the next one is built after it and
    // has nine.
    PerkSelectionScreen three(*hero);
    draw(three, "perk_selection");
    hero->setTrait(TraitID::LORE_MASTER);
    PerkSelectionScreen nine(*hero);
    // The pointer on the middle one, as after a key press.
    auto* middle = nine.getPerkButtons()[4];
    // Index 4 is the second button of the second row. Moving the mouse over it directly puts it
    // into its hovered look without any event.
    middle->handleMouseMotion(middle->getX() + 2, middle->getY() + 2);
    draw(nine, "perk_selection_lore_master");

    for (TraitID::Enum trait : {TraitID::FIGHTING_STYLES, TraitID::BLACKSMITHING, TraitID::THIEVERY, TraitID::ALCHEMY,
                                TraitID::CLIMBING, TraitID::STRONG, TraitID::AGILE})
        hero->setTrait(trait);
    for (PerkID::Enum perk : {PerkID::ALCHEMICAL_AUGUMENTATION, PerkID::FUNGUS_JUICE, PerkID::HARVEST, PerkID::CELESTIAL_LORE})
        hero->learnPerk(perk, false);
    hero->lore = 230;
    AbilityScreen skills(*hero);
    // This is the second entry of the list, index 1. With the pointer on it the picture also shows
    // the hover state.
    auto const& first = *skills.getAbilityList()->getItems()[1];
    skills.handleMouseMotion(first.getX() + 10, first.getY() + 10);
    draw(skills, "ability_screen");

    // Goes through all perks, the four learned above included, so that nothing is left to offer
    // and the screen turns to the bonus button.
    for (uint8_t perk = 0; perk < PerkID::COUNT; ++perk) hero->learnPerk(PerkID::Enum(perk), false);
    PerkSelectionScreen bonus(*hero);
    draw(bonus, "perk_selection_bonus");
}

// The lore bar's line ("Perk choices waiting: 0") stands whole under its bar
// and above the quick bar and its buttons; at 1024 x 768 the bar's buttons
// cut it.
TEST_P(PerkScreensLook, TheLoreLineStandsAboveTheQuickBar) {
    auto const [W, H] = GetParam();
    open(W, H);
    auto hero = std::make_shared<vorrak::testing::TestPlayer>(0);
    hero->setPosition({5, 5}, 1);
    running.characters = {hero};
    hud.current = hero;
    AbilityScreen skills(*hero);
    SDL_Rect const line = skills.getPendingLabel()->getBounds();
    SDL_Rect const bar = skills.getLoreBar()->getBounds();
    // The line has to fit between two edges: its top at or below the bottom of the lore bar, its
    // bottom at or above the top of the quick bar.
    EXPECT_GE(line.y, bar.y + bar.h);
    EXPECT_LE(line.y + line.h, vorrak::GUI::quickBarTop(W, H));
    QuickbarButtons const& quick = skills.getQuickbarButtons();
    EXPECT_FALSE(SDL_HasIntersection(&line, &quick.quickBar->getBounds()));
    for (auto const& button : quick.buttons) EXPECT_FALSE(SDL_HasIntersection(&line, &button->getBounds()));
    // At a height of 768 the bar may rise to 608 at most; the test of the hero's lore sets the
    // other end, 648.
    EXPECT_GE(bar.y, H - 120 - 40) << "the bar moves no higher than the line needs";
    // Drawn after the checks, which do not end the test when they fail, so the picture is there to
    // look at in that case too.
    frame([&](Renderer& r) {
        skills.render(r);
        skills.drawComponents(r);
    });
    keep(fmt::format("ability_screen_lore_line_{}x{}.png", W, H));
}

// Runs each test of the suite once per size, four runs in all.
INSTANTIATE_TEST_SUITE_P(sizes, PerkScreensLook, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
