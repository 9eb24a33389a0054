/*
 * Offers a random handful of learnable perks as buttons, or a single button for an attribute point
 * when none is left. Both outcomes first use up the pending choice, then close the screen, and
 * open the follow-up screen only if there was a choice to use. The keyboard works on perkButtons
 * by index and takes a perk by sending the selected button a mouse click, so mouse and keys share
 * one path.
 */
#include "screens/perk_selection_screen.h"

#include <algorithm>

#include "creatures/player.h"
#include "creatures/trait_id.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/perk_widgets.h"
#include "screens/ability_screen.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize perkSelectionTitleFont = 6;
constexpr int rowStep = 100;
}  // namespace

PerkSelectionScreen::PerkSelectionScreen(Creatures::Player& chooser) : GameState(false), player(&chooser) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    ResourceManager::playSound(SOUND_ROOM_EXPLORED);
    ResourceManager::playSound(SOUND_DICE_ROLL);

    std::vector<PerkID::Enum> learnable;
    for (uint8_t id = 0; id < PerkID::COUNT; ++id) {
        if (player->canLearnPerk(PerkID::Enum(id))) learnable.push_back(PerkID::Enum(id));
    }

    title = std::make_shared<Label>(StringID("[TITLE_CHOOSE_PERK]"), perkSelectionTitleFont);
    title->centerOn(w / 2, h / 8, true);
    addComponent(title);

    if (learnable.empty()) {
        title->setText(ResourceManager::getString(StringID("[GODDESS_OF_WISDOM_BONUS]")));
        // Centred again, because the new text has another width than the title it replaces.
        title->centerOn(w / 2, h / 8, true);
        bonusButton = std::make_shared<Button>(StringID("[OK_BUTTON]"), 0);
        bonusButton->setSize(300.0f, 50.0f);
        bonusButton->centerOn(w / 2, h / 2, true);
        bonusButton->setOnClick([this] { takeAttributePoint(); });
        addComponent(bonusButton);
        return;
    }

    // Shuffled once and then taken from the back, so no perk can be offered twice.
    globalRandom.shuffle(learnable);
    size_t const offered = std::min<size_t>(player->getTraitLevel(TraitID::LORE_MASTER) != 0 ? 9 : 3, learnable.size());
    int const columnStep = w / 4;
    // The first row moves up as full rows are added. At a height of 1080, up to five perks start
    // at 540, while nine give 1080 / 4 = 270 with rows at 270, 370 and 470.
    int const firstRowTop = h / (int(std::max<size_t>(offered, 3)) / 3 + 1);
    for (size_t j = 0; j < offered; ++j) {
        PerkID::Enum const perk = learnable.back();
        learnable.pop_back();
        auto button = std::make_shared<GUI::LearnPerkButton>(perk);
        button->centerOn(columnStep * int(1 + j % 3), firstRowTop + rowStep * int(j / 3), true);
        button->setOnClick([this, perk] { learn(perk); });
        addComponent(button);
        // Plain pointers to buttons the component list holds; they are valid only as long as those
        // components stay.
        perkButtons.push_back(button.get());
    }
}

PerkSelectionScreen::~PerkSelectionScreen() = default;

void PerkSelectionScreen::learn(PerkID::Enum perk) {
    // A choice taken elsewhere in the meantime (a second screen opened by a
    // double click) leaves nothing to spend: the screen just goes.
    bool const learned = player->learnPerk(perk, true);
    close();
    if (learned && gameEngine) gameEngine->pushState(std::make_shared<AbilityScreen>(*player));
}

void PerkSelectionScreen::takeAttributePoint() {
    bool const used = player->usePendingPerkChoice();
    close();
    if (!used) return;
    // Spending minus one point adds one. This comes after the check above, so no point is given
    // without a used choice.
    player->spendAttributePoints(-1);
    ResourceManager::playSound(SOUND_METAL);
    // The character sheet, so that the point can be spent at once.
    if (GUI::HudGame* game = GUI::HudGame::getCurrent())
        game->openScreen(GUI::HudGame::Screen::CHARACTER_SHEET, player->getSharedPtr());
}

bool PerkSelectionScreen::handleKeyDown(SDL_Keycode key) {
    uint32_t const count = uint32_t(perkButtons.size());
    if (count == 0) return false;  // the attribute point is taken with the mouse
    uint32_t const before = selectedIndex;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_SPACE: {
        GUI::LearnPerkButton* selected = perkButtons[selectedIndex];
        selected->handleMouseButtonDown(SDL_BUTTON_LEFT, selected->getX(), selected->getY());
        return false;
    }
    case SDLK_RIGHT: selectedIndex = (selectedIndex + 1) % count; break;
    // Adding count first keeps the unsigned index from going below zero: from 0 of 3 it goes to 2.
    case SDLK_LEFT: selectedIndex = (selectedIndex + count - 1) % count; break;
    case SDLK_DOWN:
        // Up to three perks form a single row, so up and down do nothing. With nine, index 7 goes
        // to 10 % 9 = 1.
        if (count >= 4) selectedIndex = (selectedIndex + 3) % count;
        break;
    case SDLK_UP:
        if (count >= 4) selectedIndex = (selectedIndex + count - 3) % count;
        break;
    default: return false;
    }
    // With one perk offered the index comes back to itself and the pointer stays put.
    if (selectedIndex == before) return false;
    GUI::LearnPerkButton const& selected = *perkButtons[selectedIndex];
    MouseCursor::instance().warpTo(float(selected.getX() + selected.getWidth() / 2),
                                   float(selected.getY() + selected.getHeight() / 2));
    return true;
}

}  // namespace vorrak::GameStates
