// The character sheet: its frame, the attributes panel and the refresh thread.
// The inventory panel is in character_info_inventory.cpp.
#include "screens/character_info_screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>

#include "creatures/attribute_table.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/colour.h"
#include "gui/attribute_label.h"
#include "gui/button.h"
#include "gui/hunger_thirst_indicator.h"
#include "gui/inventory_slot.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/player_status_bars.h"
#include "gui/quickbar_button.h"
#include "gui/scrollable_component_list.h"
#include "items/inventory.h"
#include "items/item.h"

using vorrak::Creatures::PlayableCharacter;
using vorrak::Creatures::Player;
using vorrak::graphics::Colour;

namespace {

constexpr auto REFRESH_PERIOD = std::chrono::milliseconds(500);
constexpr SDL_Keycode INVENTORY_KEY = SDLK_i;

}  // namespace

int CharacterInfoScreen::slotSizeFor(int screenHeight) { return std::min(int(float(screenHeight) * 0.065f), 64); }

int CharacterInfoScreen::dollSideFor(int screenHeight) { return int(float(screenHeight) * 0.45454544f); }

CharacterInfoScreen::CharacterInfoScreen(PlayableCharacter& shown)
    : GameState(true),
      character(shown),
      characterHold(std::static_pointer_cast<PlayableCharacter>(shown.weak_from_this().lock())) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    slotSize = slotSizeFor(h);
    // Its slots, rows and buttons, each scaled by SDL, cost the frames drawn
    // while it stands idle more than all else: each widget's picture is kept
    // until what it shows changes, made once the widget stands still (making
    // them all in the first frame would cost that frame twice its drawing).
    setKeepOnlySteadyPictures(true);
    setKeepComponentPictures(true);

    auto bars = std::make_shared<vorrak::GUI::PlayerStatusBars>(characterHold);
    bars->setPosition(10, 10);
    addComponent(bars);
    auto thirst = std::make_shared<vorrak::GUI::HungerThirstIndicator>(1);
    thirst->setPosition(w - thirst->getWidth() - 32, 10);
    addComponent(thirst);
    auto hunger = std::make_shared<vorrak::GUI::HungerThirstIndicator>(0);
    hunger->setPosition(thirst->getX() - hunger->getWidth() - 8, 10);
    addComponent(hunger);

    int left = 0;
    if (character.getType() == GameObject::PLAYER && player()) {
        buildInventory();
        FontSize const size = h >= 700 ? 4 : 3;
        auto caption = std::make_shared<Label>(StringID("[ATTRIBUTE_UNSPENT_POINTS]"), size);
        caption->setPosition(hunger->getX() - caption->getWidth() - 32, 0);
        addComponent(caption);
        unspentPointsLabel = std::make_shared<Label>(std::string(), size);
        unspentPointsLabel->setPosition(caption->getX() + caption->getWidth() + 16, caption->getY());
        addComponent(unspentPointsLabel);
        left = w / 2 + (dollSideFor(h) * 2) / 5;
    }
    buildAttributes(left, hunger->getY() + hunger->getHeight());

    quickbar = createQuickbarGUIComponents(true);
    // The sheet's own button (and its hot key) closes the sheet again.
    quickbar.buttons[QuickbarButtons::CHARACTER_SHEET]->setCallback([this] {
        ResourceManager::playSound(SOUND_CLOTH_2);
        close();
    });

    refreshThread = std::thread([this] { refreshLoop(); });
}

CharacterInfoScreen::~CharacterInfoScreen() {
    returnDraggedItem();
    stopRefreshing();
    // The thread may be waiting for the frame lock that this (game) thread holds.
    vorrak::joinUnlocked(refreshThread);
}

void CharacterInfoScreen::leftStack() {
    // Off the stack for good: the item on the cursor goes back at once, not
    // whenever the last handle of the screen happens to go, and the figures of
    // a sheet nobody sees (of a game that may be ending) are read no more.
    returnDraggedItem();
    stopRefreshing();
}

void CharacterInfoScreen::stopRefreshing() {
    {
        std::lock_guard lock(refreshMutex);
        stopRefresh = true;
    }
    refreshSignal.notify_all();
}

Player* CharacterInfoScreen::player() const { return dynamic_cast<Player*>(&character); }

void CharacterInfoScreen::buildAttributes(int x0, int y0) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    bool const tall = h >= 700;

    auto title = std::make_shared<Label>(StringID("[CHARACTER_ATTRIBUTES]"), tall ? 5 : 4);
    title->setColour(255, 255, 0);
    title->setPosition(x0 == 0 ? 8 : x0, y0);
    addComponent(title);

    bool const noMagic = character.getTraitLevel(TraitID::NO_MAGIC) != 0;
    int y = title->getY() + title->getHeight();
    for (uint8_t id = 0; id <= AttributeID::MAX_MANA; ++id) {
        if (noMagic && (id == AttributeID::SPELL_POWER || id == AttributeID::MAX_MANA)) continue;
        auto row = std::make_shared<AttributeLabel>(id, &character, tall ? 4 : 1);
        row->setWidth(w / 3);
        row->setPosition(title->getX(), y);
        y += row->getHeight();
        addComponent(row);
        attributeLabels.push_back(row);
    }

    auto secondTitle = std::make_shared<Label>(StringID("[CHARACTER_SECONDARY_ATTRIBUTES]"), tall ? 5 : 3);
    secondTitle->setColour(255, 69, 0);
    if (x0 < 1) secondTitle->setPosition(w / 2, title->getY());
    else secondTitle->setPosition(title->getX(), y + 10);
    addComponent(secondTitle);

    auto list = std::make_shared<ScrollableComponentList>();
    list->setPosition(secondTitle->getX(), secondTitle->getY() + secondTitle->getHeight() / 2);
    list->setSize(float(w) * 0.25f, x0 < 1 ? float(h) * 0.66f : float(h) * 0.33333334f);
    FontSize const itemSize = tall ? 3 : 1;
    for (uint8_t id = AttributeID::MAX_MANA + 2; id < AttributeID::COUNT; ++id) {
        if (id == 10 || id == 13) {
            auto damage = std::make_shared<vorrak::GUI::DamageRangeLabel>(id == 10, &character, itemSize);
            damage->setSize(float(w / 3), float(gameRenderer ? gameRenderer->getFontHeight(itemSize) : 32));
            list->addComponent(damage);
        }
        auto row = std::make_shared<AttributeLabel>(id, &character, itemSize);
        row->setWidth(w / 3);
        list->addComponent(row);
        attributeLabels.push_back(row);
    }
    addComponent(list);
}

bool CharacterInfoScreen::handleKeyDown(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == INVENTORY_KEY) {
        close();
        return true;
    }
    return ComponentContainer::handleKeyDown(key);
}

bool CharacterInfoScreen::handleMouseButtonDown(Uint8 button, int x, int y) {
    bool const handled = ComponentContainer::handleMouseButtonDown(button, x, y);
    // The quick bar may have taken the dragged item: the drag is over then.
    if (dropButton && dropButton->isVisible() && !MouseCursor::instance().getDragged().getItem()) endDrag();
    {
        std::lock_guard lock(refreshMutex);
        refreshWanted = true;
    }
    refreshSignal.notify_all();
    return handled;
}

void CharacterInfoScreen::update() {
    // A spell taken from the quick bar wants its target on the play screen.
    if (character.getEnergy() <= 0 || character.getPreparedSpell()) {
        close();
    } else {
        vorrak::updateChangedNothing();
    }
}

void CharacterInfoScreen::refreshNow() {
    std::lock_guard frame(vorrak::frameLock());
    refreshPass();
}

void CharacterInfoScreen::refreshLoop() {
    while (!stopRefresh) {
        {
            std::lock_guard frame(vorrak::frameLock());
            if (stopRefresh) return;
            // A pass that found every figure as it was changes no picture: the
            // sheet, costly to draw, is not drawn again for it.
            std::string const before = refreshedFigures();
            refreshPass();
            if (refreshedFigures() == before) vorrak::markFrameHoldQuiet();
        }
        std::unique_lock lock(refreshMutex);
        refreshSignal.wait_for(lock, REFRESH_PERIOD, [this] { return stopRefresh.load() || refreshWanted; });
        refreshWanted = false;
    }
}

std::string CharacterInfoScreen::refreshedFigures() const {
    std::string figures;
    auto out = std::back_inserter(figures);
    auto colour = [&out](vorrak::graphics::Colour const& c) { fmt::format_to(out, "|{},{},{}", c.r, c.g, c.b); };
    if (unspentPointsLabel) fmt::format_to(out, "{}", unspentPointsLabel->getText());
    if (weightLabel) {
        fmt::format_to(out, "|{}|{}", weightLabel->getText(), weightLabel->getTooltipText());
        colour(weightLabel->getColour());
    }
    for (auto const& row : attributeLabels) {
        fmt::format_to(out, "|{}|{}", row->getValueText(), row->getTooltipText());
        colour(row->getValueColour());
        auto const plus = row->getAttributeButton();
        if (plus && !plus->isMarkedForRemoval()) fmt::format_to(out, "|+{},{}", plus->getX(), plus->getY());
        fmt::format_to(out, "|");
    }
    return figures;
}

void CharacterInfoScreen::refreshPass() {
    if (Player* hero = player()) {
        if (unspentPointsLabel) unspentPointsLabel->setText(fmt::format("{}", hero->getUnspentAttributePoints()));
        if (weightLabel) {
            std::string breakdown;
            int const capacity = hero->getAttribute(AttributeID::MAX_CARRY_WEIGHT, &breakdown);
            int const carried = hero->getCarriedWeight();
            // Divided rather than multiplied by 0.01, so 8880 reads 88.8 and not 88.799995.
            weightLabel->setText(fmt::format("{}:\n{}/{}", attributeDefinitions[AttributeID::MAX_CARRY_WEIGHT].getName(),
                                             float(carried) / 100.0f, capacity));
            weightLabel->setTooltipText(breakdown);
            weightLabel->setColour(capacity * 100 < carried ? Colour(255, 0, 0) : Colour(255, 255, 255));
        }
    }
    for (auto const& row : attributeLabels) row->refresh();
    ++refreshPasses;
}
