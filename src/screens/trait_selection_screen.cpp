/*
 * Shows a TraitChoice as two lists of buttons and turns clicks, dice, templates and the filter
 * into calls on it. Each action changes the choice first and then copies the result into the
 * widgets: locks, lists, points and enabled buttons. The trait buttons are made once and wander
 * between the chosen and the available list. Confirming spends leftover points at random and hands
 * the chosen traits on to the character generation screen.
 */
#include "screens/trait_selection_screen.h"

#include <chrono>

#include <fmt/format.h>

#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/dropdown_list.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/trait_button.h"
#include "screens/character_generation_screen.h"
#include "screens/load_template_screen.h"
#include "screens/spell_school_preview_screen.h"

namespace {

constexpr vorrak::graphics::Colour white{255, 255, 255};
constexpr vorrak::graphics::Colour traitSelectionRed{255, 0, 0};
constexpr vorrak::graphics::Colour imageButtonBackground{100, 0, 0};

std::string const& traitSelectionText(char const* key) { return ResourceManager::getString(StringID(key)); }

// Builds one of the square picture buttons at the right edge. It has no hotkey, so its meaning is
// told by the tooltip alone.
std::shared_ptr<Button> imageButton(char const* image, char const* tooltipKey, SoundID sound) {
    auto button = std::make_shared<Button>(SDLK_UNKNOWN);
    button->setImage(std::string(image));
    button->setBackground(imageButtonBackground);
    button->setTooltipText(traitSelectionText(tooltipKey));
    button->setSize(64.0f, 64.0f);
    button->setClickSound(sound);
    return button;
}

// The filter's options: the groups a player trait belongs to, then "all".
constexpr uint8_t filterGroups[] = {TraitType::WAY_OF_THE_WARRIOR, TraitType::WAY_OF_THE_ADVENTURER,
                                    TraitType::WAY_OF_THE_SHADOW,  TraitType::WAY_OF_THE_MARKSMAN,
                                    TraitType::WAY_OF_MAGIC,       TraitType::WAY_OF_THE_GODS,
                                    TraitType::RACIAL,             TraitType::PROFICIENCY,
                                    TraitType::FLAW,               vorrak::TraitChoice::ALL_GROUPS};

}  // namespace

TraitSelectionScreen::TraitSelectionScreen(int players, vorrak::screens::HeroesMade heroesMadeSoFar)
    : GameState(false), numberOfPlayers(players), heroesMade(std::move(heroesMadeSoFar)) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    // Read from the member, since the parameter has been moved from by now. With two heroes made
    // the seat is 2: the title says 3 and the file is player2.lastused.
    size_t const seat = heroesMade.size();

    // The default look of each seat: male and female in turn, portrait by seat.
    heroTemplate.portrait = static_cast<uint8_t>(seat);
    heroTemplate.female = seat % 2 == 1;

    title = std::make_shared<Label>(fmt::format("{} {}: {}", traitSelectionText("[PLAYER]"), seat + 1, traitSelectionText("[SELECT_TRAIT_SCREEN]")), 6);
    title->centerOn(w / 2, 0, true);
    addComponent(title);

    loadTemplateButton = std::make_shared<Button>(traitSelectionText("[BUTTON_LOAD_TEMPLATE]"), SDLK_UNKNOWN);
    loadTemplateButton->setFontSize(3);
    loadTemplateButton->setSize(200.0f, 30.0f);
    loadTemplateButton->setPosition(w - 220, title->getY() + 8);
    loadTemplateButton->setOnClick([this] {
        gameEngine->pushState(std::make_shared<vorrak::GameStates::LoadTemplateScreen>(*this));
    });
    addComponent(loadTemplateButton);

    // Has no texture yet; the showTraitsOfType call at the end of the constructor supplies it.
    filterIcon = std::make_shared<Image>(static_cast<Texture*>(nullptr));
    filterIcon->setSize(48.0f, 48.0f);
    filterIcon->setPosition(8, title->getY() + title->getHeight() / 2);
    addComponent(filterIcon);

    std::vector<std::string> options;
    // The names follow the order of filterGroups, so options.back() is the name for ALL_GROUPS,
    // the filter the screen opens with. pickFilter turns a name back into its group, which needs
    // the names to differ.
    for (uint8_t group : filterGroups) options.push_back(getTraitTypeName(group));
    filterList = std::make_shared<vorrak::GUI::DropdownList>(traitSelectionText("[BUTTON_TRAIT_FILTER]"), options, options.back());
    filterList->setSize(300.0f, 40.0f);
    filterList->setPosition(filterIcon->getX() + filterIcon->getWidth(), filterIcon->getY());
    filterList->setOnSelect([this](std::string const& option) { pickFilter(option); });
    addComponent(filterList);

    FontSize const pointsFont = w > 800 ? 5 : 4;
    pointsCaption = std::make_shared<Label>(traitSelectionText("[CHARACTER_POINTS]"), pointsFont);
    pointsCaption->centerOn(w / 2 - 16, h - pointsCaption->getHeight() - 16, true);
    addComponent(pointsCaption);
    // Stays on show when no last hero is loaded, because only loadTemplate calls showPoints during
    // construction. The text therefore has to agree with TraitTemplate::TRAIT_POINTS.
    pointsLabel = std::make_shared<Label>(std::string("14"), pointsFont);
    pointsLabel->setPosition(pointsCaption->getX() + pointsCaption->getWidth() + 32, pointsCaption->getY());
    addComponent(pointsLabel);

    int const listTop = filterList->getY() + filterList->getHeight();
    chosenList = std::make_shared<ScrollableComponentList>();
    chosenList->setPosition(static_cast<int>(static_cast<float>(w) * 0.5f), listTop);
    // Both lists end at half the screen's height: with h = 800 and listTop = 100 the height is 400
    // - 100 = 300.
    chosenList->setSize(static_cast<float>(w) * 0.4f, static_cast<float>(h) * 0.5f - static_cast<float>(listTop));
    addComponent(chosenList);

    availableList = std::make_shared<ScrollableComponentList>();
    availableList->setPosition(20, listTop);
    availableList->setSize(static_cast<float>(w) * 0.4f, static_cast<float>(h) * 0.5f - static_cast<float>(listTop));
    addComponent(availableList);

    descriptionBox = std::make_shared<TraitDescriptionBox>();
    descriptionBox->setTrait(TraitID::STRONG);
    // One button per player trait, stored under the trait's id. The lists are filled from this
    // array, so a button keeps its handlers and its locks while it is in neither list.
    for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        auto const trait = static_cast<TraitID::Enum>(id);
        auto button = std::make_shared<TraitButton>(trait, descriptionBox);
        button->setOnClick([this, trait] { clickTrait(trait); });
        button->setOnHover([this, trait] { hoverTrait(trait); });
        traitButtons[id] = button;
    }
    descriptionBox->setPosition(availableList->getX() + 20, availableList->getY() + availableList->getHeight() + 50);
    descriptionBox->setSize(static_cast<float>(w) * 0.8f, static_cast<float>(h - descriptionBox->getY()));
    addComponent(descriptionBox);

    backButton = std::make_shared<Button>(traitSelectionText("[BUTTON_BACK]"), SDLK_ESCAPE);
    backButton->setSize(200.0f, 50.0f);
    backButton->setPosition(20, h - 70);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);

    // The picture buttons are stacked upwards from the lower right corner, each placed from the
    // one before. A step of 84 is the 64 of the button and a gap of 20: tops at h - 148, h - 232
    // and h - 316.
    randomizeButton = imageButton("gui/random.png", "[BUTTON_RANDOMIZE]", SOUND_DICE_ROLL);
    randomizeButton->setPosition(w - 84, h - 148);
    randomizeButton->setOnClick([this] { fillRandomly(); });
    addComponent(randomizeButton);

    clearButton = imageButton("gui/cancel.png", "[BUTTON_CLEAR]", SOUND_PAGE_FLIP);
    clearButton->setPosition(randomizeButton->getX(), randomizeButton->getY() - 84);
    // Nothing is chosen yet; a last hero loaded below sets the state anew through updateButtons.
    clearButton->setEnabled(false);
    clearButton->setOnClick([this] { clearTraits(); });
    addComponent(clearButton);

    schoolPreviewButton = imageButton("gui/gui_spellbook.png", "[SCREEN_SPELLBOOK]", SOUND_PAGE_FLIP);
    schoolPreviewButton->setPosition(clearButton->getX(), clearButton->getY() - 84);
    // Appears once hoverTrait finds a spell school that needs the trait under the pointer.
    schoolPreviewButton->setVisible(false);
    schoolPreviewButton->setOnClick([this] {
        if (previewSchool) {
            gameEngine->pushState(std::make_shared<vorrak::GameStates::SpellSchoolPreviewScreen>(*previewSchool));
        }
    });
    addComponent(schoolPreviewButton);

    okButton = std::make_shared<Button>(traitSelectionText("[OK_BUTTON]"), SDLK_RETURN);
    okButton->setSize(200.0f, 50.0f);
    okButton->setPosition(w - 220, h - 70);
    okButton->setOnClick([this] { confirm(); });
    addComponent(okButton);

    // This seat's last hero, when its file is sound.
    std::filesystem::path const lastUsed = std::filesystem::path("saves") / fmt::format("player{}.lastused", seat);
    // Must come after the widgets are built: loadTemplate writes to the trait buttons, both lists,
    // the points label and the randomize and clear buttons. A file that can't be read or doesn't
    // validate leaves the choice empty.
    if (std::optional<vorrak::TraitTemplate> last = vorrak::readTemplateFile(lastUsed); last && last->validate()) {
        loadTemplate(*last);
    }
    // Needed with or without a loaded hero: it fills the available list for the first time and
    // gives the filter its icon.
    showTraitsOfType(vorrak::TraitChoice::ALL_GROUPS);
}

TraitSelectionScreen::~TraitSelectionScreen() = default;

bool TraitSelectionScreen::handleKeyDown(SDL_Keycode key) {
    if (key == SDLK_ESCAPE) {
        close();
        return true;
    }
    return GameState::handleKeyDown(key);
}

void TraitSelectionScreen::showPoints() { pointsLabel->setText(std::to_string(choice.getPoints())); }

// Copies the locks of the choice into every trait button. It must run after each change of the
// choice, since one trait can lock or free several others.
void TraitSelectionScreen::syncLocks() {
    for (uint8_t id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        auto const trait = static_cast<TraitID::Enum>(id);
        TraitButton& button = *traitButtons[id];
        auto const& locking = choice.getLockingTraits(trait);
        if (locking.empty()) {
            if (button.isLocked()) button.clearLockingTraits();
            continue;
        }
        // Rebuilt oldest first, so the button keeps the newest in front.
        button.clearLockingTraits();
        // A forward_list can't be walked backwards, hence the copy. Locks held as C, B (newest
        // first) are added as B, then C.
        std::vector<TraitID::Enum> const entries(locking.begin(), locking.end());
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) button.addLockingTrait(*it);
    }
}

// Built anew rather than appended to, so that the list keeps the trait order of the choice.
void TraitSelectionScreen::refreshChosenList() {
    chosenList->removeAllComponents();
    for (TraitID::Enum trait : choice.getChosen()) chosenList->addComponent(traitButtons[trait]);
}

void TraitSelectionScreen::refreshAvailableList() {
    availableList->removeAllComponents();
    for (TraitID::Enum trait : choice.available(filter)) availableList->addComponent(traitButtons[trait]);
}

void TraitSelectionScreen::refreshLists() {
    refreshChosenList();
    refreshAvailableList();
}

void TraitSelectionScreen::updateButtons() {
    randomizeButton->setEnabled(choice.canRandomize());
    clearButton->setEnabled(choice.canClear());
}

// Adds a trait without asking whether it is affordable or locked, as TraitChoice::select does. The
// points may fall below zero, which confirm refuses.
void TraitSelectionScreen::selectTrait(TraitID::Enum trait) {
    choice.select(trait);
    showPoints();
    syncLocks();
    // Only the chosen button leaves the available list, which keeps its scroll position.
    availableList->removeComponent(traitButtons[trait]);
    refreshChosenList();
    randomizeButton->setEnabled(choice.canRandomize());
    clearButton->setEnabled(true);
}

// Lets the choice decide, then updates only what the result touched. The two refusals that concern
// the points turn the points red; a locked trait only gives the error sound. Any later click sets
// the colour again, so the red lasts until the next click that is not refused for points.
void TraitSelectionScreen::clickTrait(TraitID::Enum trait) {
    using Result = vorrak::TraitChoice::ClickResult;
    Result const result = choice.click(trait);
    vorrak::graphics::Colour colour = white;
    switch (result) {
    case Result::CHOSEN:
    case Result::GIVEN_UP:
        ResourceManager::playSound(SOUND_SELECT);
        break;
    case Result::LOCKED:
        ResourceManager::playSound(SOUND_ERROR);
        break;
    case Result::TOO_EXPENSIVE:
    case Result::CANNOT_GIVE_UP:
        colour = traitSelectionRed;
        ResourceManager::playSound(SOUND_ERROR);
        break;
    }
    if (result == Result::CHOSEN) {
        syncLocks();
        availableList->removeComponent(traitButtons[trait]);
        refreshChosenList();
    } else if (result == Result::GIVEN_UP) {
        // The button leaves the chosen list before the available list can add it. That list is
        // rebuilt because the trait must return to its place in the order, or stay out if the
        // filter excludes its group.
        syncLocks();
        chosenList->removeComponent(traitButtons[trait]);
        refreshAvailableList();
    }
    pointsCaption->setColour(colour);
    pointsLabel->setColour(colour);
    updateButtons();
    showPoints();
    // Buttons moved between the lists: their hover state follows the pointer.
    Position2D<float> const pointer = MouseCursor::instance().getPosition();
    // Sent although the mouse has not moved: the click may have put another button under the
    // pointer.
    handleMouseMotion(static_cast<int>(pointer.x), static_cast<int>(pointer.y));
}

bool TraitSelectionScreen::selectRandomTrait() {
    // The return value of selectRandom can't tell whether a trait was added: the pick that spends
    // the last point adds one and still returns false. Comparing with the earlier list does tell.
    vorrak::TraitList const before = choice.getChosen();
    bool const more = choice.selectRandom(globalRandom);
    if (choice.getChosen() != before) {
        showPoints();
        syncLocks();
        // Out of the available list first: a component belongs to the list that added it last.
        for (TraitID::Enum trait : choice.getChosen()) availableList->removeComponent(traitButtons[trait]);
        refreshChosenList();
        updateButtons();
    }
    return more;
}

// Loops over the screen's own step instead of TraitChoice::fillRandomly, so the widgets follow
// each pick.
void TraitSelectionScreen::fillRandomly() {
    while (selectRandomTrait()) {
    }
}

// Resets the traits and points only; name, portrait and gender from a loaded template stay.
void TraitSelectionScreen::clearTraits() {
    choice.clear();
    syncLocks();
    refreshLists();
    showPoints();
    randomizeButton->setEnabled(true);
    clearButton->setEnabled(false);
}

// Checks nothing itself: the constructor validates before calling, and an overdrawn template shows
// negative points that confirm refuses. The choice is loaded before the widgets are refreshed, as
// they read from it. Later clicks change the choice but not heroTemplate.traits.
void TraitSelectionScreen::loadTemplate(vorrak::TraitTemplate const& loaded) {
    if (heroTemplate.name.empty()) heroTemplate.name = loaded.name;
    heroTemplate.portrait = loaded.portrait;
    heroTemplate.female = loaded.female;
    heroTemplate.traits = loaded.traits;
    heroTemplate.path = loaded.path;
    choice.load(loaded.traits);
    syncLocks();
    refreshLists();
    showPoints();
    updateButtons();
}

// The filter is set before the refresh, which reads it. A group without a colour of its own gets a
// white icon.
void TraitSelectionScreen::showTraitsOfType(uint8_t group) {
    filter = group;
    refreshLists();
    TraitID::Enum const icon = vorrak::TraitChoice::groupIcon(group);
    filterIcon->setTexture(traitDefinitions[icon].getIcon());
    vorrak::graphics::Colour const* colour = getTraitTypeColour(group);
    filterIcon->setColour(colour ? *colour : white);
}

void TraitSelectionScreen::pickFilter(std::string const& option) {
    filter = vorrak::TraitChoice::ALL_GROUPS;
    for (uint8_t group : filterGroups) {
        if (getTraitTypeName(group) == option) {
            showTraitsOfType(group);
            return;
        }
    }
    showTraitsOfType(vorrak::TraitChoice::ALL_GROUPS);
}

// Hides the preview first, so moving on to a trait that no school requires removes the button. The
// first school that requires the trait wins.
void TraitSelectionScreen::hoverTrait(TraitID::Enum trait) {
    schoolPreviewButton->setVisible(false);
    for (uint8_t value = 0; value < vorrak::ability::SpellSchool::COUNT; ++value) {
        auto const school = static_cast<vorrak::ability::SpellSchool::Enum>(value);
        if (vorrak::ability::SpellSchool(school).getRequiredTrait() == trait) {
            previewSchool.emplace(school);
            schoolPreviewButton->setVisible(true);
            return;
        }
    }
}

// Clicks and dice never overspend, so negative points come from a loaded template or selectTrait.
// Points may remain after the dice when no trait fits, and the next screen opens all the same.
void TraitSelectionScreen::confirm() {
    if (choice.getPoints() < 0) {
        pointsLabel->setColour(traitSelectionRed);
        ResourceManager::playSound(SOUND_ERROR);
        return;
    }
    if (choice.getPoints() > 0) {
        ResourceManager::playSound(SOUND_DICE_ROLL);
        fillRandomly();
        // The player sees the traits the dice gave before the next screen comes.
        vorrak::sleepUnlocked(std::chrono::milliseconds(500));
    }
    // The traits come from the choice, not from heroTemplate, whose list is only what was last
    // loaded. heroesMade is const and so is copied, which leaves this screen intact for another
    // confirm.
    gameEngine->pushState(std::make_shared<vorrak::GameStates::CharacterGenerationScreen>(
        choice.getChosen(), heroTemplate.name, heroTemplate.female, heroTemplate.portrait,
        static_cast<unsigned long long>(numberOfPlayers), heroesMade));
}
