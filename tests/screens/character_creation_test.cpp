// Character creation under the dummy video driver: the trait selection screen
// (seats, last-used file, clicks, filter, locks), the template loading screen,
// the school preview, the generation screen (portrait, gender, save, refused
// names), and whole walks through the screens for one and two players with
// injected events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <system_error>

#include "../gui/gui_environment.h"
#include "ability/spell_profile.h"
#include "creatures/trait_table.h"
#include "engine/game_engine.h"
#include "engine/sound_ids.h"
#include "game/serialization.h"
#include "gui/attribute_label.h"
#include "gui/button.h"
#include "gui/dropdown_list.h"
#include "gui/label.h"
#include "gui/scrollable_component_list.h"
#include "gui/text_input_field.h"
#include "gui/trait_button.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/character_generation_screen.h"
#include "screens/load_template_screen.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/spell_school_preview_screen.h"
#include "screens/trait_selection_screen.h"
#include "gui/spell_description_box.h"
#include "support/test_support.h"

using vorrak::TraitList;
using vorrak::TraitTemplate;
using vorrak::GameStates::CharacterGenerationScreen;
using vorrak::GameStates::LoadTemplateScreen;
using vorrak::GameStates::SpellSchoolPreviewScreen;
using vorrak::testing::GuiEnvironment;
using vorrak::testing::LogCapture;

namespace {

// Puts a template on disk in the game's own format and returns only once the file is finished, so
// a screen built on the next line can read it. Tests also use it to plant templates the reader
// must refuse: it calls no validation of its own.
void writeTemplate(std::filesystem::path const& path, TraitTemplate const& t) {
    // The parent folder may be missing, as in the test that removes "saves" first. An existing
    // folder is no error for create_directories.
    std::filesystem::create_directories(path.parent_path());
    {
        // The inner block ends the stream's life before the wait below. With the wait inside the
        // block, the stream would still be open while the test waited for its file.
        vorrak::serialization::FileOutputStream out(path);
        t.serialize(out);
    }
    gameEngine->recordWriter.waitForPath(path);
}

// A logged line of the level that contains the text.
bool logged(LogCapture const& log, LogLevel level, std::string const& part) {
    // Matches a part of a line, not the whole of it, and only among lines of exactly this level: a
    // text logged as INFO is not found when WARNING is asked for. With no line of that level the
    // answer is false.
    auto const lines = log.texts(level);
    return std::any_of(lines.begin(), lines.end(), [&](std::string const& line) { return line.find(part) != std::string::npos; });
}

using vorrak::testing::current;

// Sends text as one SDL text input event through the event queue, so it reaches whichever screen
// is current, unlike a direct call of a field's handleTextInput. SDL_strlcpy cuts text that is
// longer than the event's buffer and always ends it with a zero.
void typeText(char const* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    vorrak::testing::pushAndPump(e);
}

// Gives each test its own environment with a 1024 x 768 window. The member env is built in the
// initializer list, before the constructor's body, because the body copies sounds inside env's
// folder. The trait and spell tables are filled last, before a test can build a screen that reads
// them.
class CharacterCreation : public ::testing::Test {
protected:
    CharacterCreation() : env(1024, 768) {
        // The screens' sounds, so that the recorder hears them.
        std::filesystem::path const sounds = env.folder() / "sounds";
        // Each of the four sounds gets a copy of the button's sound file under its own file name.
        // Without overwrite_existing, copy_file would throw if the target were already there.
        for (SoundID id : {SOUND_DICE_ROLL, SOUND_ERROR, SOUND_PAGE_FLIP, SOUND_SELECT})
            std::filesystem::copy_file(sounds / getSoundFileName(SOUND_BUTTON), sounds / getSoundFileName(id),
                                       std::filesystem::copy_options::overwrite_existing);
        initializeTraits();
        vorrak::ability::SpellProfile::initializeSpells();
    }
    GuiEnvironment env;
};

// The seat is the number of heroes already made, not the first argument, which is the number of
// players: HeroesMade{} is seat one and reads "player0.lastused", HeroesMade(3) is seat four and
// reads "player3.lastused". Looks, points and lists are checked first without a file, then with a
// good one, then with refused ones.
TEST_F(CharacterCreation, EachSeatStartsWithItsOwnLookAndLastUsedFile) {
    auto first = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    EXPECT_EQ(first->getTitle()->getText(), "Player 1: Choose your traits");
    EXPECT_FALSE(first->getTemplate().female);
    EXPECT_EQ(first->getTemplate().portrait, 0);
    EXPECT_EQ(first->getChoice().getPoints(), 14);
    EXPECT_EQ(first->getAvailableList()->getItemCount(), 140u);
    EXPECT_FALSE(first->getClearButton()->isEnabled());

    // The fourth seat reads "player3.lastused" and keeps its own look until then.
    vorrak::screens::HeroesMade three(3);
    // Built before "player3.lastused" is written, so it shows the seat's defaults. The file is
    // read when a screen is constructed, which is why a second screen is made below for the same
    // seat.
    auto fourth = std::make_shared<TraitSelectionScreen>(4, three);
    EXPECT_EQ(fourth->getTitle()->getText(), "Player 4: Choose your traits");
    EXPECT_TRUE(fourth->getTemplate().female);
    EXPECT_EQ(fourth->getTemplate().portrait, 3);

    writeTemplate(env.folder() / "saves" / "player3.lastused",
                  TraitTemplate("Wren", false, 9, {TraitID::AGILE, TraitID::WEAK}));
    auto loaded = std::make_shared<TraitSelectionScreen>(4, three);
    EXPECT_EQ(loaded->getTemplate().name, "Wren");
    EXPECT_EQ(loaded->getTemplate().portrait, 9);
    EXPECT_FALSE(loaded->getTemplate().female);
    EXPECT_EQ(loaded->getChoice().getPoints(), 14);  // 2 spent, 2 given back by the flaw
    EXPECT_EQ(loaded->getChosenList()->getItemCount(), 2u);
    // STRONG is not in the file, yet it is locked: the file's WEAK excludes it. Loading a template
    // has to apply the exclusions just as a click does.
    EXPECT_TRUE(loaded->getTraitButton(TraitID::STRONG)->isLocked());
    EXPECT_TRUE(loaded->getClearButton()->isEnabled());

    // Files refused on read leave the seat's defaults: too expensive, and a name leaving the folder.
    TraitTemplate expensive("Greedy", false, 2, {});
    // Gathers up to nine traits that cost 2 each and exclude nothing, so that price is the only
    // rule broken: nine of them cost 18 against the 14 points a hero has. Eight, at 16, would
    // already be too many.
    for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS && expensive.traits.size() < 9; ++id)
        if (traitDefinitions[id].getCost() == 2 && traitDefinitions[id].getExclusions().empty())
            expensive.traits.push_back(static_cast<TraitID::Enum>(id));
    writeTemplate(env.folder() / "saves" / "player1.lastused", expensive);
    // The brace list builds the string byte by byte and so keeps the zero bytes; built from a
    // plain C string it would end at the first of them.
    std::string hostile = {char(254), 5, 0, '.', '.', '/', 'x', 'y', 1, 1, 0, 0};
    vorrak::testing::writeFile(env.folder() / "saves" / "player2.lastused", hostile);
    // The number of heroes made picks the file: 1 reads "player1.lastused", the expensive one, and
    // 2 reads "player2.lastused". The log is captured anew for each seat, so the single warning
    // expected belongs to that seat's file alone.
    for (size_t seat : {1u, 2u}) {
        LogCapture log;
        auto screen = std::make_shared<TraitSelectionScreen>(4, vorrak::screens::HeroesMade(seat));
        EXPECT_TRUE(screen->getTemplate().name.empty()) << seat;
        EXPECT_TRUE(screen->getChoice().getChosen().empty()) << seat;
        EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u) << seat;
    }
}

// The screen's parts in their order of drawing and input, each where and as
// large as the layout puts it on a 1024 x 768 screen.
TEST_F(CharacterCreation, TheTraitScreenLaysOutItsPartsInOrder) {
    int const w = 1024, h = 768;
    auto screen = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    auto const parts = screen->getComponents();
    // An assertion that ends the test, since the parts are indexed up to 13 below and a shorter
    // list would be read past its end.
    ASSERT_EQ(parts.size(), 14u);
    auto const& title = *screen->getTitle();
    EXPECT_EQ(parts[0], screen->getTitle());
    EXPECT_EQ(title.getY(), 0);
    EXPECT_EQ(title.getX(), w / 2 - title.getWidth() / 2);
    auto const& filter = *screen->getFilterList();
    auto const& icon = *parts[2];
    // The cast is unchecked: it relies on part 4 being a Label. If the order of the parts changes,
    // these indexes and casts must change with it.
    auto const& caption = static_cast<Label const&>(*parts[4]);
    auto const& available = *screen->getAvailableList();
    auto const& box = *parts[8];
    auto const& randomize = *screen->getRandomizeButton();
    auto const& clear = *screen->getClearButton();
    using Place = std::array<int, 4>;
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    // Both trait lists begin where the filter ends, and their height is what remains down to the
    // middle of the screen, so both end at y = 384 whatever height the filter has.
    int const listTop = filter.getY() + filter.getHeight();
    struct Part {
        char const* what;
        size_t index;
        std::shared_ptr<GUIComponent> component;
        Place expected;
    };
    // Expected places come from the layout's rules, with label sizes read from the labels
    // themselves so that the font does not matter. The three square buttons on the right climb in
    // steps of 84, their 64 pixels and a gap of 20: randomize at y = 620, clear at 536, school
    // preview at 452, all at x = 940. Fractions are cut, not rounded: a list is int(409.6) = 409
    // wide.
    Part const table[] = {
        {"load template", 1u, screen->getLoadTemplateButton(), {w - 220, title.getY() + 8, 200, 30}},
        {"filter icon", 2u, parts[2], {8, title.getY() + title.getHeight() / 2, 48, 48}},
        {"filter", 3u, screen->getFilterList(), {icon.getX() + icon.getWidth(), icon.getY(), 300, 40}},
        {"points caption", 4u, parts[4],
         {w / 2 - 16 - caption.getWidth() / 2, h - caption.getHeight() - 16, caption.getWidth(), caption.getHeight()}},
        {"points", 5u, screen->getPointsLabel(),
         {caption.getX() + caption.getWidth() + 32, caption.getY(), screen->getPointsLabel()->getWidth(),
          screen->getPointsLabel()->getHeight()}},
        {"chosen list", 6u, screen->getChosenList(), {w / 2, listTop, int(w * 0.4f), h / 2 - listTop}},
        {"available list", 7u, screen->getAvailableList(), {20, listTop, int(w * 0.4f), h / 2 - listTop}},
        {"description", 8u, parts[8], {available.getX() + 20, available.getY() + available.getHeight() + 50, int(w * 0.8f), h - box.getY()}},
        {"back", 9u, screen->getBackButton(), {20, h - 70, 200, 50}},
        {"randomize", 10u, screen->getRandomizeButton(), {w - 84, h - 148, 64, 64}},
        {"clear", 11u, screen->getClearButton(), {randomize.getX(), randomize.getY() - 84, 64, 64}},
        {"school preview", 12u, screen->getSchoolPreviewButton(), {clear.getX(), clear.getY() - 84, 64, 64}},
        {"ok", 13u, screen->getOkButton(), {w - 220, h - 70, 200, 50}},
    };
    for (Part const& part : table) {
        SCOPED_TRACE(part.what);
        // Compares pointers, so it proves that the getter and the position in the list mean the
        // same object; the line after it compares place and size.
        EXPECT_EQ(parts[part.index], part.component);
        EXPECT_EQ(place(*part.component), part.expected);
    }
    EXPECT_EQ(screen->getPointsLabel()->getText(), "14");
    EXPECT_EQ(caption.getText(), ResourceManager::getString(StringID("[CHARACTER_POINTS]")));
    EXPECT_EQ(screen->getLoadTemplateButton()->getText(), ResourceManager::getString(StringID("[BUTTON_LOAD_TEMPLATE]")));
    EXPECT_EQ(screen->getBackButton()->getText(), ResourceManager::getString(StringID("[BUTTON_BACK]")));
    EXPECT_EQ(screen->getOkButton()->getText(), ResourceManager::getString(StringID("[OK_BUTTON]")));
    EXPECT_EQ(randomize.getTooltipText(), ResourceManager::getString(StringID("[BUTTON_RANDOMIZE]")));
    EXPECT_EQ(clear.getTooltipText(), ResourceManager::getString(StringID("[BUTTON_CLEAR]")));
    EXPECT_EQ(screen->getSchoolPreviewButton()->getTooltipText(), ResourceManager::getString(StringID("[SCREEN_SPELLBOOK]")));
    // The preview button stays hidden until the pointer has been over a trait that belongs to a
    // spell school, as the test of clicks and hovering shows.
    EXPECT_FALSE(screen->getSchoolPreviewButton()->isVisible());
    // The filter offers the nine groups and then all of them, all shown at the start.
    // (The list keeps the value it shows in front of the choices.)
    auto const options = filter.getOptions();
    // Eleven is the shown value at index 0, the nine groups at 1 to 9, and the entry for all
    // groups at 10. The shown value is that same last entry, so its text stands in the list twice.
    ASSERT_EQ(options.size(), 11u);
    EXPECT_EQ(options[1], getTraitTypeName(TraitType::WAY_OF_THE_WARRIOR));
    EXPECT_EQ(options[9], getTraitTypeName(TraitType::FLAW));
    EXPECT_EQ(options.back(), getTraitTypeName(vorrak::TraitChoice::ALL_GROUPS));
    EXPECT_EQ(filter.getValue(), options.back());
    EXPECT_EQ(screen->getFilter(), vorrak::TraitChoice::ALL_GROUPS);
    // Back leaves the screen.
    gameEngine->pushState(screen);
    screen->getBackButton()->click();
    EXPECT_NE(gameEngine->getCurrentState(), screen);
}

// One screen is taken through a chain of steps, and each step starts from the traits the one
// before it left chosen. Moving or removing a click changes the points and locks that later checks
// expect.
TEST_F(CharacterCreation, ClicksLabelsAndFilterFollowTheRules) {
    auto screen = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    // Taking the sounds also empties the recorder, so the comparison below sees only what the two
    // clicks play.
    env.takeSounds();
    screen->clickTrait(TraitID::WEAK);
    // The flaw gives its 2 points back, 14 + 2 = 16, and locks STRONG, which it excludes.
    EXPECT_EQ(screen->getPointsLabel()->getText(), "16");
    EXPECT_TRUE(screen->getTraitButton(TraitID::STRONG)->isLocked());
    screen->clickTrait(TraitID::STRONG);  // locked
    EXPECT_FALSE(screen->getChoice().isChosen(TraitID::STRONG));
    // The order matters: the select sound for WEAK, then the error sound for the locked STRONG. A
    // refused click is heard but changes nothing.
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_SELECT, SOUND_ERROR}));
    // Locked traits stay listed; the chosen one moved over.
    auto listed = [&](TraitID::Enum t) {
        // Searches getItems, which holds entries scrolled out of view too; getComponents would
        // give only those on screen. A trait can therefore be found here although the player would
        // have to scroll to it.
        auto const& available = screen->getAvailableList()->getItems();
        return std::find(available.begin(), available.end(), screen->getTraitButton(t)) != available.end();
    };
    EXPECT_TRUE(listed(TraitID::STRONG));
    EXPECT_FALSE(listed(TraitID::WEAK));
    EXPECT_EQ(screen->getChosenList()->getItemCount(), 1u);

    // Choosing from a scrolled list leaves it where it was.
    auto& list = *screen->getAvailableList();
    list.getDownButton().click();
    list.getDownButton().click();
    size_t const scrolled = list.getFirstVisible();
    // If the list had not moved, the later check that it keeps its position would prove nothing,
    // so the test stops here.
    ASSERT_GT(scrolled, 0u);
    // Takes the last entry now on screen, whichever trait that is, so the click is one a player
    // could make at this scroll position.
    auto const shownTrait = static_cast<TraitButton&>(*list.getComponents().back()).getTrait();
    screen->clickTrait(shownTrait);
    ASSERT_TRUE(screen->getChoice().isChosen(shownTrait));
    EXPECT_EQ(list.getFirstVisible(), scrolled);
    // A second click on a chosen trait gives it up again, which leaves WEAK as the only choice for
    // the steps that follow.
    screen->clickTrait(shownTrait);

    // The filter's option text picks the group; an unknown text shows all.
    screen->pickFilter(getTraitTypeName(TraitType::FLAW));
    EXPECT_EQ(screen->getFilter(), TraitType::FLAW);
    // Each entry that passes the filter must be a flaw. The cast relies on the list holding trait
    // buttons only.
    for (auto const& c : screen->getAvailableList()->getItems())
        EXPECT_EQ(traitDefinitions[static_cast<TraitButton&>(*c).getTrait()].getType(), TraitType::FLAW);
    // A warrior trait given up stays out of the flaw list.
    screen->clickTrait(TraitID::WEAK);
    // The three clicks give up WEAK, choose CONSTITUTION and give it up again. A trait that is
    // given up must pass the filter before it is listed: CONSTITUTION is no flaw, so it stays
    // hidden while the flaws are shown.
    screen->clickTrait(TraitID::CONSTITUTION);
    screen->clickTrait(TraitID::CONSTITUTION);
    EXPECT_FALSE(listed(TraitID::CONSTITUTION));
    screen->pickFilter("no such group");
    EXPECT_EQ(screen->getFilter(), vorrak::TraitChoice::ALL_GROUPS);

    // Too expensive: both labels red.
    screen->clearTraits();
    // These seven traits cost exactly the 14 points, so 0 is left. With nothing to spend the
    // randomize button is off, and a click on FAST_LEARNER, which costs 1, is refused.
    screen->loadTemplate(TraitTemplate("", false, 0, {TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE,
                                                       TraitID::LUCKY, TraitID::VETERAN, TraitID::STURDY, TraitID::HEIRLOOM}));
    EXPECT_EQ(screen->getPointsLabel()->getText(), "0");
    EXPECT_FALSE(screen->getRandomizeButton()->isEnabled());
    screen->clickTrait(TraitID::FAST_LEARNER);
    EXPECT_FALSE(screen->getChoice().isChosen(TraitID::FAST_LEARNER));

    // An overspent template (never one read from a file: those are validated) blocks OK.
    screen->loadTemplate(TraitTemplate("", false, 0, {TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE,
                                                       TraitID::LUCKY, TraitID::VETERAN, TraitID::STURDY,
                                                       TraitID::HEIRLOOM, TraitID::FAST_LEARNER}));
    // The eighth trait brings the cost to 15, and 14 - 15 = -1. loadTemplate takes the list as it
    // is given; the limit is enforced later, by confirm.
    EXPECT_EQ(screen->getPointsLabel()->getText(), "-1");
    env.takeSounds();
    // Remembering the state before confirm shows that no other screen was opened; the error sound
    // is the only answer to the press.
    auto const before = gameEngine->getCurrentState();
    screen->confirm();
    EXPECT_EQ(gameEngine->getCurrentState(), before);
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_ERROR}));

    // Hovering a school's trait offers its preview; the school stays when the pointer leaves.
    TraitButton& fire = *screen->getTraitButton(TraitID::FIRE_MAGIC);
    // One pixel in from the button's corner lies inside it, which is enough to count as hovering.
    fire.handleMouseMotion(fire.getX() + 1, fire.getY() + 1);
    ASSERT_TRUE(screen->getSchoolPreviewButton()->isVisible());
    EXPECT_EQ(screen->getPreviewSchool()->getValue(), vorrak::ability::SpellSchool::FIRE_MAGIC);
    // Its click opens the preview of the hovered school, the Fire school's spells.
    screen->getSchoolPreviewButton()->click();
    // The cast gives null when the current state is some other screen, so the assertion below also
    // proves that the right kind of screen was opened.
    auto const preview = std::dynamic_pointer_cast<SpellSchoolPreviewScreen>(gameEngine->getCurrentState());
    ASSERT_TRUE(preview);
    ASSERT_FALSE(preview->getSpells().empty());
    // Every spell listed must belong to the hovered school. The list was asserted not to be empty
    // just before, as an empty one would pass this loop unseen.
    for (auto id : preview->getSpells())
        EXPECT_EQ(vorrak::ability::SpellProfile::getSpellProfile(id)->getSchool().getValue(),
                  vorrak::ability::SpellSchool::FIRE_MAGIC);
    // STRONG belongs to no school, so hovering it hides the button, yet the remembered school
    // stays Fire: visibility and school are kept apart.
    TraitButton& strong = *screen->getTraitButton(TraitID::STRONG);
    strong.handleMouseMotion(strong.getX() + 1, strong.getY() + 1);
    EXPECT_FALSE(screen->getSchoolPreviewButton()->isVisible());
    EXPECT_EQ(screen->getPreviewSchool()->getValue(), vorrak::ability::SpellSchool::FIRE_MAGIC);
}

// The trait screen's tooltips stay inside the screen, and those of the buttons
// on the right leave the OK and Back buttons in sight.
class TraitScreenTooltips : public ::testing::TestWithParam<std::pair<int, int>> {};

// The window size is the test's parameter, so the environment is built here instead of in the
// CharacterCreation fixture, and the tables that fixture would fill are filled by hand before the
// screen is made.
TEST_P(TraitScreenTooltips, LeaveTheButtonsInSight) {
    GuiEnvironment env(GetParam().first, GetParam().second);
    initializeTraits();
    vorrak::ability::SpellProfile::initializeSpells();
    auto screen = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    EXPECT_GE(vorrak::testing::checkTooltipPlaces(env, *screen), 2) << "the randomize and clear buttons";
    for (auto const& button : {screen->getRandomizeButton(), screen->getClearButton()}) {
        SDL_Rect const place = vorrak::testing::tooltipPlace(env, button);
        // Each of the two tooltips is tested against both buttons, four pairs for every size.
        // Rectangles that only touch at an edge do not intersect for SDL, so a tooltip may lie
        // directly against a button.
        for (auto const& kept : {screen->getOkButton(), screen->getBackButton()}) {
            SDL_Rect const other = kept->getBounds();
            EXPECT_FALSE(SDL_HasIntersection(&place, &other))
                << GetParam().first << "x" << GetParam().second << " \"" << button->getTooltipText() << "\" over \""
                << kept->getText() << "\"";
        }
    }
}

// The expected places are not tied to one window: the same check runs at a small, a middle and a
// large size, since a tooltip that fits beside its button on a wide screen may have to move on a
// narrow one.
INSTANTIATE_TEST_SUITE_P(Sizes, TraitScreenTooltips,
                         ::testing::Values(std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1920, 1080)));

// Checks the preview for one school: which spells it holds, where its parts stand, what hovering
// describes and how it closes. The screen is used directly at first and goes on the engine's stack
// only for the last step, where Back needs a stack to leave.
TEST_F(CharacterCreation, SchoolPreviewListsExactlyTheSchoolsSpellsInIdOrder) {
    vorrak::ability::SpellSchool const fire(vorrak::ability::SpellSchool::FIRE_MAGIC);
    auto preview = std::make_shared<SpellSchoolPreviewScreen>(fire);
    auto const& spells = preview->getSpells();
    ASSERT_FALSE(spells.empty());
    EXPECT_TRUE(std::is_sorted(spells.begin(), spells.end()));
    size_t expected = 0;
    // Counts the school's spells independently of the screen by walking every id. An id without a
    // profile gives null and is passed over.
    for (uint16_t id = 0; id < vorrak::ability::SpellID::COUNT; ++id) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(static_cast<vorrak::ability::SpellID::Enum>(id));
        if (profile && profile->getSchool() == fire) ++expected;
    }
    EXPECT_EQ(spells.size(), expected);

    // The parts where the layout puts them on a 1024 x 768 screen.
    int const w = 1024, h = 768;
    using Place = std::array<int, 4>;
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    auto const parts = preview->getComponents();
    ASSERT_EQ(parts.size(), 4u);
    auto const& title = static_cast<Label const&>(*parts[0]);
    EXPECT_EQ(title.getText(), fire.getName());
    EXPECT_EQ(title.getColour(), fire.getColour());
    EXPECT_EQ(title.getX(), 4);
    EXPECT_EQ(title.getY(), 4);
    EXPECT_EQ(parts[1], preview->getDescription());
    // Worked out, the description starts at x = 512 and is 1024 - 512 - 12 = 500 wide and
    // int(537.6) = 537 high. The spell list below ends at 20 + 648 = 668, which leaves 30 pixels
    // above the Back button at 698.
    EXPECT_EQ(place(*preview->getDescription()), (Place{w / 2, 40, w - w / 2 - 12, int(h * 0.7f)}));
    EXPECT_EQ(parts[2], preview->getSpellList());
    EXPECT_EQ(place(*preview->getSpellList()), (Place{20, 20, 300, h - 120}));
    EXPECT_EQ(parts[3], preview->getBackButton());
    EXPECT_EQ(place(*preview->getBackButton()), (Place{20, h - 70, 200, 50}));
    EXPECT_EQ(preview->getBackButton()->getText(), ResourceManager::getString(StringID("[BUTTON_BACK]")));

    // The spell description box describes nothing until a spell is hovered, then the last one hovered.
    EXPECT_FALSE(preview->getDescription()->getSpell());
    // These are the entries on screen. The list has not been scrolled, so the entry at index i
    // shows spells[i]; after scrolling the two indexes would no longer agree.
    auto const shown = preview->getSpellList()->getComponents();
    ASSERT_GE(shown.size(), 2u);
    // Hovers the first entry and then the second, so the description must follow the pointer and
    // not keep the first spell it was given.
    for (size_t i : {0u, 1u}) preview->handleMouseMotion(shown[i]->getX() + 4, shown[i]->getY() + 4);
    EXPECT_EQ(preview->getDescription()->getSpell(), spells[1]);
    // The point (1, 1) lies outside the list, which begins at (20, 20). Leaving the list does not
    // empty the description.
    preview->handleMouseMotion(1, 1);
    EXPECT_EQ(preview->getDescription()->getSpell(), spells[1]);

    // Back closes the preview.
    gameEngine->pushState(preview);
    preview->getBackButton()->click();
    EXPECT_NE(gameEngine->getCurrentState(), preview);
}

TEST_F(CharacterCreation, TheGenerationScreenLaysOutItsPartsInOrder) {
    vorrak::testing::initializeGameTables();  // the attribute rows name their attributes
    int const w = 1024, h = 768;
    // The arguments are the traits, the name, whether the hero is female, the portrait, the number
    // of players and the heroes made so far. Two players are used here because with one the title
    // is not shown.
    auto screen = std::make_shared<CharacterGenerationScreen>(TraitList{TraitID::AGILE, TraitID::STRONG}, "", false, 0, 2,
                                                              vorrak::screens::HeroesMade{});
    auto const parts = screen->getComponents();
    auto const& rows = screen->getAttributeRows();
    ASSERT_EQ(rows.size(), 9u) << "ATTACK to MAX_MANA";
    // Seven parts come before the attribute rows (0 to 6), then nine rows (7 to 15), then six more
    // (16 to 21): 7 + 9 + 6 = 22. A new attribute would shift every index after the rows.
    ASSERT_EQ(parts.size(), 22u);
    using Place = std::array<int, 4>;
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    // The left column is a chain in which each part starts from the bottom of the one above, so a
    // change in one height moves all that follows.
    auto bottom = [](GUIComponent const& c) { return c.getY() + c.getHeight(); };
    auto const& title = *screen->getTitle();
    auto const& portrait = *parts[1];
    auto const& gender = *screen->getGenderButton();
    auto const& nameCaption = *parts[5];
    auto const& field = *screen->getNameField();
    auto const& attributesCaption = *parts[16];
    auto const& traitsCaption = *parts[17];
    struct Part {
        char const* what;
        size_t index;
        std::shared_ptr<GUIComponent> component;
        Place expected;
    };
    // Portrait and gender button share the centre line x = 256: the portrait spans 216 to 296, the
    // button 224 to 288. The two arrows stand 16 pixels right of the portrait at x = 312, one
    // level with its top and the other ending at its bottom. The trait list is int(337.92) = 337
    // wide and int(506.88) = 506 high.
    Part const table[] = {
        {"title", 0u, screen->getTitle(), {w / 2 - title.getWidth() / 2, 0, title.getWidth(), title.getHeight()}},
        {"portrait", 1u, parts[1], {w / 4 - 40, bottom(title), 80, 80}},
        {"previous portrait", 2u, screen->getPreviousPortraitButton(), {portrait.getX() + 80 + 16, portrait.getY(), 32, 32}},
        {"next portrait", 3u, screen->getNextPortraitButton(), {portrait.getX() + 80 + 16, bottom(portrait) - 32, 32, 32}},
        {"gender", 4u, screen->getGenderButton(), {w / 4 - 32, bottom(portrait) + 16, 64, 64}},
        {"name caption", 5u, parts[5], {20, bottom(gender) + 16, nameCaption.getWidth(), nameCaption.getHeight()}},
        {"name field", 6u, screen->getNameField(), {20, bottom(nameCaption), int(0.4 * w), 40}},
        {"attributes caption", 16u, parts[16],
         {20, bottom(field) + 32, attributesCaption.getWidth(), attributesCaption.getHeight()}},
        {"traits caption", 17u, parts[17], {w / 2, bottom(title), traitsCaption.getWidth(), traitsCaption.getHeight()}},
        {"trait list", 18u, screen->getTraitList(), {w / 2, bottom(traitsCaption), int(0.33f * w), int(0.66f * h)}},
        {"back", 19u, screen->getBackButton(), {20, h - 70, 200, 50}},
        {"save template", 20u, screen->getSaveTemplateButton(), {w / 2 - 100, h - 70, 200, 50}},
        {"finish", 21u, screen->getFinishButton(), {w - 220, h - 70, 200, 50}},
    };
    for (Part const& part : table) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(parts[part.index], part.component);
        EXPECT_EQ(place(*part.component), part.expected);
    }
    // The rows stand one under the other from the caption's bottom, in attribute order.
    int top = bottom(attributesCaption);
    // Row i is part 7 + i and shows attribute i. Its width is half the screen's height, 384, not
    // half its width. Heights are read from the rows, so top adds them up, and each row must start
    // exactly where the last one ended.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[7 + i], rows[i]);
        EXPECT_EQ(rows[i]->getAttributeId(), uint8_t(i));
        EXPECT_EQ(place(*rows[i]), (Place{20, top, h / 2, rows[i]->getHeight()}));
        top += rows[i]->getHeight();
    }
    EXPECT_EQ(screen->getTraitList()->getItemCount(), 2u);
}

// Covers the generation screen's own rules without input events: portraits that wrap, the save
// button that wakes after a change, the limit on a name's length, and which file names a template
// may be saved under.
TEST_F(CharacterCreation, GenerationScreenPortraitGenderAndRefusedNames) {
    auto one = std::make_shared<CharacterGenerationScreen>(TraitList{TraitID::AGILE}, "", false, 0, 1,
                                                           vorrak::screens::HeroesMade{});
    EXPECT_FALSE(one->isTitleShown());
    one->previousPortrait();
    // Portraits run from 0 to 12 and wrap at both ends: one step back from 0 gives 12, and one
    // step on from there gives 0 again.
    EXPECT_EQ(one->getPortrait(), 12);
    one->nextPortrait();
    EXPECT_EQ(one->getPortrait(), 0);
    // Switched off by hand to show that changing the hero switches it on again. A save turns the
    // button off, as the walk with two players shows, and a changed hero can be saved anew.
    one->getSaveTemplateButton()->setEnabled(false);
    one->toggleGender();
    EXPECT_TRUE(one->isFemale());
    EXPECT_TRUE(one->getSaveTemplateButton()->isEnabled());

    // One hero is already made, so this is the second seat and the title says "Player 2". Name,
    // gender and portrait are the given ones, not the seat's defaults.
    auto two = std::make_shared<CharacterGenerationScreen>(TraitList{}, "Bo", true, 4, 2, vorrak::screens::HeroesMade(1));
    EXPECT_TRUE(two->isTitleShown());
    EXPECT_EQ(two->getTitle()->getText(), "Player 2");
    EXPECT_EQ(two->getNameField()->getText(), "Bo");
    // A long name from a template is cut to the field's 12 bytes, never inside a character.
    auto longName = std::make_shared<CharacterGenerationScreen>(TraitList{}, "Abcdefghijk\xc3\xa9z", false, 0, 1,
                                                                vorrak::screens::HeroesMade{});
    // The first eleven letters take one byte each and the accented one takes two, bytes 12 and 13.
    // A cut after 12 bytes would split it, so the whole character goes and 11 bytes remain.
    EXPECT_EQ(longName->getNameField()->getText(), "Abcdefghijk");
    // Typing stops at the same 12 bytes.
    for (char const* typed : {"z", "q"}) longName->getNameField()->handleTextInput(typed);
    // One byte was still free, so "z" fits as the twelfth and "q" is dropped.
    EXPECT_EQ(longName->getNameField()->getText(), "Abcdefghijkz");

    // A file name that could leave "saves" is refused, and nothing is written.
    for (char const* bad : {"../escape.template", "/tmp/x.template", "..", "a\\b.template", "", "a\nb.template"}) {
        // A new capture for each name, so a warning left by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_FALSE(two->saveTemplate(bad, {})) << bad;
        EXPECT_TRUE(logged(log, LogLevel::WARNING, "Refused to save a template")) << bad;
    }
    // Seen from "saves", "../escape.template" would land in the folder above, so that is where a
    // stray file would show.
    EXPECT_FALSE(std::filesystem::exists(env.folder() / "escape.template"));
    EXPECT_TRUE(two->saveTemplate("Bo.template", {TraitID::AGILE}));
    // The wait has to come before the read: the file is finished by the engine's record writer,
    // and reading sooner could find it missing or incomplete.
    gameEngine->recordWriter.waitForPath(std::filesystem::path("saves") / "Bo.template");
    std::optional<TraitTemplate> const saved = vorrak::readTemplateFile(env.folder() / "saves" / "Bo.template");
    // The optional is empty when the file is missing or refused, and it is dereferenced just
    // below, so the test must stop here.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Bo");
    EXPECT_TRUE(saved->female);
    EXPECT_EQ(saved->portrait, 4);
}

// "." and ".." are names like any other for a hero and its seat's last-used
// file; only a template file named after them is refused, and the warning says so.
TEST_F(CharacterCreation, AHeroNamedDotsKeepsItsSeatsLastUsedFile) {
    // Each name goes the whole way: typed, refused as a template file, accepted for the hero, then
    // read back by a new selection screen. The two names share "player0.lastused", so the second
    // pass overwrites the first one's file.
    for (char const* name : {".", ".."}) {
        auto generation = std::make_shared<CharacterGenerationScreen>(TraitList{TraitID::AGILE}, "", false, 3, 2,
                                                                      vorrak::screens::HeroesMade{});
        generation->getNameField()->handleTextInput(name);
        ASSERT_EQ(generation->getNameField()->getText(), name);
        {
            // This capture covers only the save click, where the warning is wanted. The one opened
            // after the block starts empty, so the refusal here cannot be mistaken for a warning
            // from confirmCharacter.
            LogCapture log;
            generation->getSaveTemplateButton()->click();
            EXPECT_TRUE(logged(log, LogLevel::WARNING, fmt::format("Refused to save a template under the name \"{}\"", name)));
        }
        LogCapture log;
        generation->confirmCharacter();
        // (The test folder lacks some pictures: only warnings about the name or its file count.)
        auto aboutTheName = [&] {
            // The first letter is left out so that both "Template" and "template" match.
            return logged(log, LogLevel::WARNING, "emplate") || logged(log, LogLevel::WARNING, "lastused");
        };
        EXPECT_FALSE(aboutTheName());
        auto const lastUsed = std::filesystem::path("saves") / "player0.lastused";
        gameEngine->recordWriter.waitForPath(lastUsed);
        std::optional<TraitTemplate> last = vorrak::readTemplateFile(env.folder() / lastUsed);
        ASSERT_TRUE(last) << name;
        EXPECT_EQ(last->name, name);
        EXPECT_TRUE(last->validate());
        // Building the next selection screen reads the file again. Portrait 3 proves that the look
        // came from the file, since the first seat's own default is 0.
        auto again = std::make_shared<TraitSelectionScreen>(2, vorrak::screens::HeroesMade{});
        EXPECT_EQ(again->getTemplate().name, name);
        EXPECT_EQ(again->getTemplate().portrait, 3);
        // Asked a second time because the screen built just above has read the file since the
        // first check, and that must not warn either.
        EXPECT_FALSE(aboutTheName());
        // Replaces the screen that confirmCharacter opened with a plain state, so the next name
        // starts with none of this pass's screens in the way.
        gameEngine->setState(std::make_shared<GameState>(false));
    }
    // A template's file name is the hero's name followed by ".template", so "." would have made
    // "..template" and ".." would have made "...template". Neither may exist after the refused
    // saves.
    EXPECT_FALSE(std::filesystem::exists(env.folder() / "saves" / "..template"));
    EXPECT_FALSE(std::filesystem::exists(env.folder() / "saves" / "...template"));
}

// Presses as players and their tools send them: an instant tap of Return or a
// click whose release comes with its press confirms the screen; Return held far
// past a normal press, or OK clicked again while the dice roll, still confirms
// one screen only, never the next one that shares its key and place.
TEST_F(CharacterCreation, OnePressConfirmsExactlyOneScreen) {
    using vorrak::testing::eventually;
    using vorrak::testing::settle;
    // This same screen object is returned to again and again below, so the parts run in a fixed
    // order and each must end with it current.
    auto trait = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    gameEngine->setState(trait);
    vorrak::testing::InputThread input;
    LogCapture log;
    auto generationShown = [] { return current<CharacterGenerationScreen>() != nullptr; };
    // Compares with this very object, not just its type, so another trait selection screen would
    // not count as having come back.
    auto traitShown = [&] { return current<TraitSelectionScreen>() == trait; };

    // An instant tap of Return.
    settle();
    vorrak::testing::tap(SDLK_RETURN);
    EXPECT_TRUE(eventually(generationShown, 3000)) << "the tap was lost";
    settle();
    vorrak::testing::tap(SDLK_ESCAPE);
    ASSERT_TRUE(eventually(traitShown, 3000));
    settle();

    // Return held for most of a second: the dice roll, the generation screen
    // opens and stays, with no hero made.
    vorrak::testing::pressFor(SDLK_RETURN, 900);
    settle();
    EXPECT_TRUE(eventually(generationShown, 3000));
    // With one player, confirming the generation screen starts the game and logs "New game", so
    // the absence of that line shows that the held key did not confirm twice.
    EXPECT_FALSE(logged(log, LogLevel::INFO, "New game")) << "the held press confirmed the next screen";
    vorrak::testing::tap(SDLK_ESCAPE);
    // Escape is pressed once and must land on the trait screen. Had the held key stacked two
    // generation screens, this one press would only uncover the other.
    EXPECT_TRUE(eventually(traitShown, 3000)) << "the held press opened a second generation screen";
    settle();

    // OK clicked, then clicked again while the dice still roll.
    vorrak::testing::tapOn(*trait->getClearButton());
    // The earlier confirmations spent all points. Clearing brings back the full 14, and the loop
    // below needs that: it takes points at 0 or below as the sign that the dice are rolling.
    ASSERT_TRUE(eventually([&] { return trait->getChoice().getPoints() == 14; }, 3000));
    settle();
    vorrak::testing::tapOn(*trait->getOkButton());
    // The second click while the dice roll: pumped with the frame lock held, so
    // the handler, asleep while they roll, cannot open the next screen before
    // it however busy the machine (it takes the lock again to do so).
    bool clickedWhileRolling = false;
    // Up to 3000 tries with a sleep of a millisecond between them, so the loop gives up after some
    // seconds instead of hanging if the first click never takes effect.
    for (int tries = 0; tries < 3000 && !clickedWhileRolling; ++tries) {
        {
            std::lock_guard frame(vorrak::frameLock());
            // The points are already spent while the trait screen is still current: that is the
            // moment between the start of the roll and the opening of the next screen. The lock is
            // held across both the check and the click, so the moment cannot pass in between.
            if (trait->getChoice().getPoints() <= 0) {
                ASSERT_TRUE(traitShown()) << "the dice rolled out before the second click";
                vorrak::testing::tapOn(*trait->getOkButton());
                clickedWhileRolling = true;
            }
        }
        // Sleeps outside the block that holds the frame lock; sleeping with it held would keep the
        // handler from getting on with the first click.
        if (!clickedWhileRolling) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(clickedWhileRolling);
    EXPECT_TRUE(eventually(generationShown, 3000));
    settle();
    settle();
    EXPECT_FALSE(logged(log, LogLevel::INFO, "New game"));
    vorrak::testing::tap(SDLK_ESCAPE);
    EXPECT_TRUE(eventually(traitShown, 3000)) << "the second click opened a second generation screen";
    settle();

    // After loading a template, one instant click on OK.
    vorrak::testing::tapOn(*trait->getLoadTemplateButton());
    // Set inside the condition below, so the pointer is ready as soon as the wait succeeds.
    std::shared_ptr<LoadTemplateScreen> templates;
    ASSERT_TRUE(eventually([&] { return (templates = current<LoadTemplateScreen>()) != nullptr; }, 3000));
    settle();
    // The first entry is a built-in class, so this step needs no saved template on disk.
    auto const entry = templates->getTemplateList()->getComponents().front();
    vorrak::testing::tapOn(*entry);
    ASSERT_TRUE(eventually([&] { return templates->getLoadButton()->isVisible(); }, 3000));
    settle();
    vorrak::testing::tapOn(*templates->getLoadButton());
    // Loading closes the template list and returns to the same selection screen, which now holds
    // the template's traits; the next click on OK is meant for that screen.
    ASSERT_TRUE(eventually(traitShown, 3000));
    settle();
    vorrak::testing::tapOn(*trait->getOkButton());
    EXPECT_TRUE(eventually(generationShown, 3000)) << "the click on OK was lost";
    input.stop();
}

TEST_F(CharacterCreation, TheTemplateScreenLaysOutItsPartsInOrder) {
    int const w = 1024, h = 768;
    auto selection = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    // The template screen is built on a selection screen, the one that receives a loaded template,
    // so that screen is made first and held for as long as the test runs.
    auto screen = std::make_shared<LoadTemplateScreen>(*selection);
    auto const parts = screen->getComponents();
    ASSERT_EQ(parts.size(), 7u);
    using Place = std::array<int, 4>;
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    auto const title = std::dynamic_pointer_cast<Label>(parts[0]);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getText(), ResourceManager::getString(StringID("[BUTTON_LOAD_TEMPLATE]")));
    auto const& templates = *screen->getTemplateList();
    auto const& back = *screen->getBackButton();
    struct Part {
        char const* what;
        size_t index;
        std::shared_ptr<GUIComponent> component;
        Place expected;
    };
    // With the numbers put in, the template list spans x = 10 to 351 and is 576 high, starting
    // halfway down the title. Trait list and name share the left edge x = 448. Back, delete and
    // load stand in one row at y = 718, starting at x = 20, 387 and 754, each 250 wide.
    Part const table[] = {
        {"title", 0u, parts[0], {10, 20, title->getWidth(), title->getHeight()}},
        {"templates", 1u, screen->getTemplateList(), {10, 20 + title->getHeight() / 2, w / 3, int(h * 0.75f)}},
        {"load", 2u, screen->getLoadButton(), {w - 270, h - 50, 250, 50}},
        {"back", 3u, screen->getBackButton(), {20, h - 50, 250, 50}},
        {"delete", 4u, screen->getDeleteButton(), {w / 2 - 125, back.getY(), 250, 50}},
        {"traits", 5u, screen->getTraitList(), {w / 2 - 64, templates.getY(), int(w * 0.5f), templates.getHeight()}},
        {"name", 6u, screen->getNameLabel(), {w / 2 - 64, 20, screen->getNameLabel()->getWidth(), screen->getNameLabel()->getHeight()}},
    };
    for (Part const& part : table) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(parts[part.index], part.component);
        EXPECT_EQ(place(*part.component), part.expected);
    }
}

// Fills "saves" with files that should and should not be listed, then selects and deletes entries.
// Of the template files only "Kept" and "Dots" pass; the others fail by their ending, by having no
// name before it, by their price or by their content.
TEST_F(CharacterCreation, TemplateScreenListsBuiltInAndSoundSavedTemplates) {
    std::filesystem::path const saves = env.folder() / "saves";
    writeTemplate(saves / "Kept.template", TraitTemplate("Kept", true, 2, {TraitID::AGILE}));
    // A dot inside the file name does no harm, as only the ending counts. The entry is listed as
    // "Dots", the name stored in the file, not as "two.dots".
    writeTemplate(saves / "two.dots.template", TraitTemplate("Dots", false, 1, {}));
    // An ending in capitals does not match, so this template is left out although its content is
    // valid.
    writeTemplate(saves / "LOUD.TEMPLATE", TraitTemplate("Loud", false, 1, {}));
    writeTemplate(saves / ".template", TraitTemplate("Hidden", false, 1, {}));
    writeTemplate(saves / "player0.lastused", TraitTemplate("Last", false, 1, {}));
    TraitTemplate tooDear("Dear", false, 0, {});
    // Seven traits for 14 points and FAST_LEARNER for 1 more cost 15, the number the warning below
    // reports.
    tooDear.traits = {TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE, TraitID::LUCKY, TraitID::VETERAN,
                      TraitID::STURDY, TraitID::HEIRLOOM, TraitID::FAST_LEARNER};
    writeTemplate(saves / "Dear.template", tooDear);
    vorrak::testing::writeFile(saves / "Broken.template", std::string("\xfe\x09\x00Brok", 6));
    // A first save of a template that a kill cut short: the list takes its
    // temporary away, and no other file (another kind's, a name beside the pattern).
    vorrak::testing::writeFile(saves / "Gone.template.tmp.A1b2C3", "x");
    vorrak::testing::writeFile(saves / "player1.lastused.tmp.A1b2C3", "x");
    // The ending after "tmp." has five characters here, where the temporary file that is removed
    // has six, so this one must stay.
    vorrak::testing::writeFile(saves / "Kept.template.tmp.A1b2C", "x");

    auto selection = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    LogCapture log;
    // Building the screen does the whole job of reading the folder, warning about refused files
    // and removing the left-over temporary. The capture is therefore opened before it, and the
    // files are checked after it.
    auto screen = std::make_shared<LoadTemplateScreen>(*selection);
    EXPECT_TRUE(logged(log, LogLevel::WARNING, "Invalid TraitTemplate (too expensive 15)"));
    EXPECT_FALSE(std::filesystem::exists(saves / "Gone.template.tmp.A1b2C3"));
    EXPECT_TRUE(std::filesystem::exists(saves / "player1.lastused.tmp.A1b2C3"));
    EXPECT_TRUE(std::filesystem::exists(saves / "Kept.template.tmp.A1b2C"));
    auto const entries = screen->getTemplateList()->getItems();
    std::vector<std::string> names;
    for (auto const& e : entries) names.push_back(static_cast<vorrak::GUI::TraitTemplateButton&>(*e).getTemplate().name);
    // Eight built-in classes and two saved templates. It is an assertion because the names are
    // indexed up to 9 below.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "Sellsword");
    EXPECT_EQ(names[7], "Mendicant");
    // A built-in template's name becomes the hero's name, which keeps twelve bytes.
    for (size_t i = 0; i < 8; ++i) EXPECT_LE(names[i].size(), 12u) << names[i];
    // Only the saved part is sorted: a folder is listed in no fixed order, while the built-in
    // classes must already stand in theirs, which the checks of index 0 and 7 rely on.
    std::sort(names.begin() + 8, names.end());
    EXPECT_EQ(names[8], "Dots");
    EXPECT_EQ(names[9], "Kept");
    EXPECT_EQ(static_cast<vorrak::GUI::TraitTemplateButton&>(*entries[0]).getNameColour(), vorrak::graphics::Colour(255, 0, 0));
    EXPECT_FALSE(screen->getLoadButton()->isVisible());
    EXPECT_FALSE(screen->getDeleteButton()->isVisible());

    // A built-in entry: traits in trait order, load but no delete.
    auto builtIn = std::static_pointer_cast<vorrak::GUI::TraitTemplateButton>(entries[0]);
    screen->selectTemplate(builtIn);
    EXPECT_EQ(screen->getNameLabel()->getText(), "Sellsword");
    // Thirteen is the number of traits in the warrior class, the first row of the table of
    // built-in templates further down.
    EXPECT_EQ(screen->getTraitList()->getItemCount(), 13u);
    EXPECT_TRUE(screen->getLoadButton()->isVisible());
    EXPECT_FALSE(screen->getDeleteButton()->isVisible());

    // A saved entry can be deleted; deleting a vanished file only logs.
    std::shared_ptr<vorrak::GUI::TraitTemplateButton> kept;
    for (auto const& e : entries) {
        auto entry = std::static_pointer_cast<vorrak::GUI::TraitTemplateButton>(e);
        if (entry->getTemplate().name == "Kept") kept = entry;
    }
    ASSERT_TRUE(kept);
    screen->selectTemplate(kept);
    EXPECT_TRUE(screen->getDeleteButton()->isVisible());
    // The file is taken away behind the screen's back, so the deletion that follows has nothing to
    // delete.
    std::filesystem::remove(saves / "Kept.template");
    LogCapture gone;
    screen->deleteSelected();
    EXPECT_TRUE(logged(gone, LogLevel::WARNING, "Unable to delete template: "));
    // A failed deletion keeps the selection and its buttons, so the player can try again. The
    // second attempt below works on the same entry once the file is back.
    EXPECT_TRUE(screen->getDeleteButton()->isVisible());
    writeTemplate(saves / "Kept.template", TraitTemplate("Kept", true, 2, {TraitID::AGILE}));
    screen->deleteSelected();
    EXPECT_FALSE(std::filesystem::exists(saves / "Kept.template"));
    // The entry is marked for removal, and the load and delete buttons go with it, since nothing
    // is selected any more.
    EXPECT_TRUE(kept->isMarkedForRemoval());
    EXPECT_FALSE(screen->getDeleteButton()->isVisible());
    EXPECT_FALSE(screen->getLoadButton()->isVisible());
    // Selecting and deleting templates leaves the selection screen's own traits alone; only the
    // load button hands a template over to it.
    EXPECT_EQ(selection->getChoice().getChosen().size(), 0u);
}

// Without a "saves" folder only the classes are listed, and nothing is logged;
// a folder that cannot be listed (no file can be opened) is told in the log.
TEST_F(CharacterCreation, TheSavedTemplatesOfAFolderThatIsNotThereOrCannotBeListed) {
    std::filesystem::path const saves = env.folder() / "saves";
    std::filesystem::remove_all(saves);
    auto selection = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    LogCapture log;
    auto screen = std::make_shared<LoadTemplateScreen>(*selection);
    EXPECT_EQ(screen->getTemplateList()->getItemCount(), 8u);
    EXPECT_FALSE(logged(log, LogLevel::WARNING, "Unable to list templates"));

    // Written before the file handles run out, as the write needs one itself. It also creates the
    // folder removed above, so what follows fails for lack of handles and not for lack of a
    // folder.
    writeTemplate(saves / "Kept.template", TraitTemplate("Kept", true, 2, {TraitID::AGILE}));
    ASSERT_TRUE(vorrak::testing::withNoFreeFileHandle([&] { screen->loadSavedTemplates(); }));
    // The saved template is missing because the folder could not be opened, and the classes are
    // still there once: loading again does not list them a second time.
    EXPECT_EQ(screen->getTemplateList()->getItemCount(), 8u);
    // The reason is taken from the standard library's own text for this error, so the check holds
    // whatever wording the platform uses.
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to list templates in saves: " +
                                                    std::make_error_code(std::errc::too_many_files_open).message()));
}

// The eight class templates, each with its look and its traits, in list order.
TEST_F(CharacterCreation, TheBuiltInTemplatesAreTheEightClasses) {
    using T = TraitID;
    // One expected class. The traits are a set, so the rows below may name them in any order; the
    // order in the template itself is checked separately.
    struct Row {
        char const* key;
        bool female;
        uint8_t portrait;
        std::set<TraitID::Enum> traits;
    };
    Row const rows[] = {
        {"[TEMPLATE_WARRIOR]", false, 3,
         {T::SHIELD_MASTERY, T::COMBAT_TRAINING, T::SWORD_MASTER, T::FIGHTING_STYLES, T::ARMOUR_MASTERY, T::CONSTITUTION,
          T::SWIMMING, T::GOD_OF_WAR, T::STRONG, T::SECOND_WIND, T::COMBAT_EXPERTISE, T::NO_MAGIC, T::ILLITERATE}},
        {"[TEMPLATE_THIEF]", true, 0,
         {T::AGILE, T::DODGE, T::PERCEPTIVE, T::DUELIST, T::STEALTHY, T::THIEVERY, T::ASSASSINATE, T::LUCKY, T::MERCHANT,
          T::CLIMBING, T::TRAP_EXPERTISE, T::DUAL_WEAPON_FIGHTING, T::TREASURE_HUNTER, T::WEAK, T::NO_MAGIC, T::FRAIL,
          T::NECROPHOBIA}},
        {"[TEMPLATE_RANGER]", false, 7,
         {T::AGILE, T::HUNTER, T::SHARPSHOOTER, T::ARCHERY, T::FLETCHERY, T::PATHFINDER, T::HERBALISM, T::ZEN_ARCHERY,
          T::SURVIVALIST, T::DRUID_MAGIC, T::DUAL_WEAPON_FIGHTING, T::OUTCAST, T::WEAK, T::ILLITERATE, T::HEDGE_WIZARD}},
        {"[TEMPLATE_NECROMANCER]", false, 4,
         {T::MAGIC_TALENT, T::MANA, T::BLACK_MAGIC, T::SORCERY, T::ELDER_MAGIC, T::FIRE_MAGIC, T::EARTH_MAGIC,
          T::RING_MASTER, T::THAUMATURGY, T::VISIONS, T::NIGHT_VISION, T::SLING_MASTERY, T::ALCHEMY, T::MASTER_CONJURER,
          T::CURSED, T::FRAIL, T::CLUMSY, T::FORSAKEN, T::OUTCAST}},
        {"[TEMPLATE_WHITE_MAGE]", true, 6,
         {T::WHITE_MAGIC, T::WISDOM, T::ACOLYTE, T::STAR_MAGIC, T::MAGIC_TALENT, T::MANA, T::DRUID_MAGIC, T::FIRE_MAGIC,
          T::WATER_MAGIC, T::UNOBSERVANT, T::CRIPPLED}},
        {"[TEMPLATE_BARBARIAN]", false, 6,
         {T::STRONG, T::BERSERK, T::CONSTITUTION, T::STURDY, T::WHIRLWIND_ATTACK, T::POISON_RESISTANCE, T::DANGER_SENSE,
          T::SWIMMING, T::CLIMBING, T::BLOODLUST, T::AXE_MASTER, T::HUNTER, T::PATHFINDER, T::MAGIC_RESISTANCE,
          T::OUTCAST, T::NO_MAGIC, T::GLUTTONY, T::STUPID, T::ILLITERATE}},
        {"[TEMPLATE_WIZARD]", true, 1,
         {T::ELEMENTAL_MASTERY, T::MANA, T::SORCERY, T::STAR_MAGIC, T::ILLUSION_MAGIC, T::ARCANE_WRITINGS,
          T::MAGIC_TALENT, T::ELF_BLOOD, T::FAST_LEARNER, T::GOD_OF_MAGIC, T::UNOBSERVANT, T::POISON_WEAKNESS,
          T::CRIPPLED, T::WEAK}},
        {"[TEMPLATE_MONK]", false, 5,
         {T::AGILE, T::DODGE, T::MARTIAL_ARTS, T::ESCAPE_ARTIST, T::DRUNKEN_MASTER, T::BLIND_FIGHTING, T::EARTH_MAGIC,
          T::WHITE_MAGIC, T::ACOLYTE, T::MYSTIC, T::WISDOM, T::POVERTY, T::HEDGE_WIZARD}},
    };
    auto selection = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    auto screen = std::make_shared<LoadTemplateScreen>(*selection);
    auto const entries = screen->getTemplateList()->getItems();
    // At least as many entries as rows: the classes come first, and saved templates could follow
    // them.
    ASSERT_GE(entries.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        Row const& row = rows[i];
        SCOPED_TRACE(row.key);
        TraitTemplate const& t = static_cast<vorrak::GUI::TraitTemplateButton&>(*entries[i]).getTemplate();
        EXPECT_EQ(t.name, ResourceManager::getString(StringID(row.key)));
        EXPECT_EQ(t.female, row.female);
        EXPECT_EQ(t.portrait, row.portrait);
        // The size is compared as well as the set, because turning the list into a set would hide
        // a trait that is listed twice.
        EXPECT_EQ(t.traits.size(), row.traits.size());
        EXPECT_EQ(std::set<TraitID::Enum>(t.traits.begin(), t.traits.end()), row.traits);
        // The screen shows traits in trait order, so the templates must be stored that way;
        // traitOrderLess defines it, not the number of the id.
        EXPECT_TRUE(std::is_sorted(t.traits.begin(), t.traits.end(), vorrak::traitOrderLess));
        // A built-in class comes from no file, so its path is empty, and there is nothing for the
        // delete button to act on.
        EXPECT_TRUE(t.getPath().empty());
        EXPECT_TRUE(t.validate()) << "every class is a hero the trait rules allow";
    }
}

// The whole walk as players do it: two heroes, a saved template reloaded by
// the second player, and the start handed to the running game.
// Only the left button selects an entry; any other click passes by untaken.
TEST_F(CharacterCreation, OnlyALeftClickSelectsATemplate) {
    auto selection = std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{});
    auto screen = std::make_shared<LoadTemplateScreen>(*selection);
    auto const entries = screen->getTemplateList()->getItems();
    ASSERT_FALSE(entries.empty());
    auto& entry = static_cast<vorrak::GUI::TraitTemplateButton&>(*entries.front());
    int const x = entry.getX() + entry.getWidth() / 2, y = entry.getY() + entry.getHeight() / 2;
    // Each refused click must leave no trace: the handler answers false, the load button stays
    // hidden and the name label empty. The left click at the same point then shows that the
    // position was not the reason.
    for (Uint8 button : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)}) {
        EXPECT_FALSE(entry.handleMouseButtonDown(button, x, y)) << int(button);
        EXPECT_FALSE(screen->getLoadButton()->isVisible()) << int(button);
        EXPECT_TRUE(screen->getNameLabel()->getText().empty()) << int(button);
    }
    EXPECT_TRUE(entry.handleMouseButtonDown(SDL_BUTTON_LEFT, x, y));
    EXPECT_TRUE(screen->getLoadButton()->isVisible());
    EXPECT_EQ(screen->getNameLabel()->getText(), entry.getTemplate().name);
}

TEST_F(CharacterCreation, TwoPlayersMakeTheirHeroesThroughTheScreens) {
    gameEngine->setState(std::make_shared<vorrak::GameStates::SelectNumberOfPlayersScreen>());
    auto count = current<vorrak::GameStates::SelectNumberOfPlayersScreen>();
    ASSERT_TRUE(count);
    {
        // The title first, centred at the top.
        auto const title = std::dynamic_pointer_cast<Label>(count->getComponents().front());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->getText(), ResourceManager::getString(StringID("[NEW_GAME_BUTTON]")));
        EXPECT_EQ(std::pair(title->getX(), title->getY()), std::pair(1024 / 2 - title->getWidth() / 2, 20));
    }
    ASSERT_TRUE(count);
    vorrak::testing::InputThread input;
    using vorrak::testing::eventually;

    std::shared_ptr<TraitSelectionScreen> first;
    // The condition also stores the screen it finds, so first is set the moment the wait ends. The
    // walks below use the same form for each new screen.
    ASSERT_TRUE(vorrak::testing::clickUntil(*count->getCountButton(2), [&] { return (first = current<TraitSelectionScreen>()) != nullptr; }));
    vorrak::testing::settle();

    // A click on the first listed trait chooses it.
    std::shared_ptr<GUIComponent> firstListed = first->getAvailableList()->getComponents().front();
    auto const trait = static_cast<TraitButton&>(*firstListed).getTrait();
    ASSERT_TRUE(vorrak::testing::clickUntil(*firstListed, [&] { return first->getChoice().isChosen(trait); }));

    // OK fills the rest at random and opens the generation screen.
    std::shared_ptr<CharacterGenerationScreen> generation;
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [&] { return (generation = current<CharacterGenerationScreen>()) != nullptr; }));
    // OK has spent what the one chosen trait left over, so no points may remain.
    EXPECT_LE(first->getChoice().getPoints(), 0);
    vorrak::testing::settle();
    typeText("Ann");
    ASSERT_TRUE(eventually([&] { return generation->getNameField()->getText() == "Ann"; }));
    ASSERT_TRUE(vorrak::testing::clickUntil(*generation->getSaveTemplateButton(),
                                            [&] { return !generation->getSaveTemplateButton()->isEnabled(); }));
    // Return finishes: the second player's selection opens.
    std::shared_ptr<TraitSelectionScreen> second;
    // Both players get the same kind of screen, so its type alone is not enough: the new screen
    // must also be a different object from the first player's.
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [&] {
        second = current<TraitSelectionScreen>();
        return second && second != first;
    }));
    EXPECT_EQ(second->getTitle()->getText(), "Player 2: Choose your traits");
    gameEngine->recordWriter.waitForPath(std::filesystem::path("saves") / "player0.lastused");
    std::optional<TraitTemplate> last = vorrak::readTemplateFile(env.folder() / "saves" / "player0.lastused");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name, "Ann");
    // The last-used file holds the complete choice, the random part included, in the same order as
    // on the screen.
    EXPECT_EQ(last->traits, first->getChoice().getChosen());
    vorrak::testing::settle();

    // The second player loads Ann's template from the list.
    std::shared_ptr<LoadTemplateScreen> templates;
    ASSERT_TRUE(vorrak::testing::clickUntil(*second->getLoadTemplateButton(), [&] { return (templates = current<LoadTemplateScreen>()) != nullptr; }));
    vorrak::testing::settle();
    std::shared_ptr<GUIComponent> annEntry;
    // Searches every entry, on screen or not, by the name stored in the template. Should several
    // match, the last one is used.
    for (auto const& e : templates->getTemplateList()->getItems())
        if (static_cast<vorrak::GUI::TraitTemplateButton&>(*e).getTemplate().name == "Ann") annEntry = e;
    ASSERT_TRUE(annEntry);
    // The list shows the first entries; scroll until Ann's entry is on screen.
    auto shown = [&] {
        auto const on = templates->getTemplateList()->getComponents();
        return std::find(on.begin(), on.end(), annEntry) != on.end();
    };
    // Scrolls down until the entry is on screen. The second condition ends the loop at the bottom
    // of the list, where the button is switched off. The condition passed to clickUntil holds at
    // once, so each pass asks for one click and then looks again.
    while (!shown() && templates->getTemplateList()->getDownButton().isEnabled()) {
        vorrak::testing::clickUntil(templates->getTemplateList()->getDownButton(), [] { return true; });
    }
    ASSERT_TRUE(vorrak::testing::clickUntil(*annEntry, [&] { return templates->getLoadButton()->isVisible(); }));
    // Compared with second itself: loading must return to the second player's own screen and fill
    // that one.
    ASSERT_TRUE(vorrak::testing::clickUntil(*templates->getLoadButton(), [&] { return current<TraitSelectionScreen>() == second; }));
    EXPECT_EQ(second->getTemplate().name, "Ann");
    EXPECT_EQ(second->getChoice().getChosen(), first->getChoice().getChosen());
    vorrak::testing::settle();

    // Captured from here on, so the line about a new game can only come from the second hero's
    // confirmation.
    LogCapture log;
    std::shared_ptr<CharacterGenerationScreen> secondGeneration;
    // The first player's generation screen was of the same type, so it is ruled out by comparing
    // the objects.
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [&] {
        secondGeneration = current<CharacterGenerationScreen>();
        return secondGeneration && secondGeneration != generation;
    }));
    // The name came with the loaded template, so nothing is typed here and both heroes are called
    // Ann. Equal names are allowed, as the log line with both of them shows.
    EXPECT_EQ(secondGeneration->getNameField()->getText(), "Ann");
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [&] { return logged(log, LogLevel::INFO, "New game for 2 players at depth"); }));
    EXPECT_TRUE(logged(log, LogLevel::INFO, ": Ann, Ann"));
    input.stop();
}

// With one player a single hero is enough, so the second Return starts the game straight away. No
// name is typed, which leaves the game to supply one.
TEST_F(CharacterCreation, OnePlayerWithAnEmptyNameIsUnnamedHeroOne) {
    gameEngine->setState(std::make_shared<TraitSelectionScreen>(1, vorrak::screens::HeroesMade{}));
    vorrak::testing::InputThread input;
    LogCapture log;
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [&] { return current<CharacterGenerationScreen>() != nullptr; }));
    vorrak::testing::settle();
    // The field keeps letters but lets the screen's own keys through to their buttons.
    auto generation = current<CharacterGenerationScreen>();
    // The name field has the input, yet Page Down, Page Up and Tab must reach the portrait and
    // gender buttons. Each change is undone by the next step, portrait 0 to 1 and back, then the
    // gender, so the hero ends with the default look.
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_PAGEDOWN, [&] { return generation->getPortrait() == 1; }));
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_PAGEUP, [&] { return generation->getPortrait() == 0; }));
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_TAB, [&] { return generation->isFemale(); }));
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_TAB, [&] { return !generation->isFemale(); }));
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [&] { return logged(log, LogLevel::INFO, "Unnamed Hero 1"); }));
    EXPECT_TRUE(logged(log, LogLevel::INFO, "New game for 1 players at depth 1: Unnamed Hero 1"));
    gameEngine->recordWriter.waitForPath(std::filesystem::path("saves") / "player0.lastused");
    std::optional<TraitTemplate> last = vorrak::readTemplateFile(env.folder() / "saves" / "player0.lastused");
    ASSERT_TRUE(last);
    // "Unnamed Hero 1" is given only to the hero in the game. The last-used file keeps the empty
    // name, so the field is empty again next time instead of holding the substitute.
    EXPECT_TRUE(last->name.empty());
    input.stop();
}

}  // namespace
