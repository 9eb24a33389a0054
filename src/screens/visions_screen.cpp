/*
 * Shows the foreseen room and lets the player swap it for the alternative before entering.
 * Continue passes the kind held in chosen to enterRoom and closes the screen. The switch replaces
 * chosen at once and starts a thread that fades the first picture and the labels out, changes the
 * texts while they are invisible, and fades the second picture in. The thread works on the
 * screen's own members, so the destructor waits for it.
 */
#include "screens/visions_screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "creatures/creature.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "world/level.h"
#include "world/room_layout.h"

namespace vorrak::GameStates {

namespace {

// Puts the name of the room kind into the pattern and looks the result up: a name X turns
// "[ROOM_{}]" into "[ROOM_X]". The pattern is a run-time argument, hence fmt::runtime.
std::string roomText(VisionsScreen::RoomType kind, char const* pattern) {
    return ResourceManager::getString(StringID(fmt::format(fmt::runtime(pattern), level::Rooms::roomTypeNames[kind])));
}
std::string roomPicture(VisionsScreen::RoomType kind) {
    return fmt::format("rooms/{}.png", level::Rooms::roomTypeNames[kind]);
}
}  // namespace

// The continue handler keeps references to creature and level, which must outlive the screen;
// position is copied.
VisionsScreen::VisionsScreen(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
                             RoomType picked, RoomType alternative)
    : GameState(false), chosen(picked), alternative(alternative) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    title = std::make_shared<Label>(roomText(picked, "[ROOM_{}]"), 5);
    title->centerOn(w / 2, 20, true);
    addComponent(title);

    description = std::make_shared<Label>(roomText(picked, "[ROOM_{}_DESCRIPTION]"), 1);
    description->centerOn(w / 2, title->getY() + title->getHeight(), true);
    addComponent(description);

    // Half the screen's width, but ending above the buttons on a wide screen.
    int const top = description->getY() + description->getHeight();
    // At 1920 x 1080 with top = 200 this is min(960, 770) = 770, ending at 970, 10 above the
    // buttons. The floor of 64 keeps the size positive on a low screen.
    int const side = std::max(64, std::min(w / 2, h - 50 - 50 - 10 - top));
    firstPicture = std::make_shared<Image>(roomPicture(picked));
    firstPicture->setSize(side, side);
    firstPicture->centerOn(w / 2, top, true);
    addComponent(firstPicture);

    // The room is revealed with the kind shown at the click: the switch changes it first.
    continueButton = std::make_shared<Button>(StringID("[CONTINUE_GAME_BUTTON]"), SDLK_ESCAPE);
    continueButton->setSize(200, 50);
    continueButton->centerOn(w / 4, h - 50 - 50, true);
    continueButton->setOnClick([this, &creature, &level, position] {
        level::Rooms::enterRoom(creature, level, position, chosen);
        close();
    });
    addComponent(continueButton);

    TraitDefinition const& visions = traitDefinitions[TraitID::VISIONS];
    traitIcon = std::make_shared<Image>(visions.getIcon());
    traitIcon->setSize(90, 90);
    traitIcon->centerOn(w / 2, continueButton->getY(), true);
    if (auto const* colour = getTraitTypeColour(visions.getType())) traitIcon->setColour(*colour);
    addComponent(traitIcon);

    switchButton = std::make_shared<Button>(visions.getName(), 0);
    switchButton->setSize(200, 50);
    switchButton->centerOn(w - w / 4, h - 50 - 50, true);
    switchButton->setOnClick([this] { switchRoom(); });
    addComponent(switchButton);
}

// The fade takes the frame lock to change the texts, so waiting for it with that lock held could
// block for ever. Destroying a std::thread that is still joinable would end the program.
VisionsScreen::~VisionsScreen() { joinUnlocked(fadeThread); }

void VisionsScreen::switchRoom() {
    // Only once: the button is hidden below, and a second thread is never started.
    if (fadeThread.joinable() || !switchButton->isVisible()) return;
    presentation().playSound(SOUND_CHAOS);
    // Set before the fade, so Continue enters the new room even while the old picture is still
    // visible.
    chosen = alternative;

    secondPicture = std::make_shared<Image>(roomPicture(alternative));
    secondPicture->setSize(float(firstPicture->getWidth()), float(firstPicture->getHeight()));
    secondPicture->setPosition(firstPicture->getX(), firstPicture->getY());
    secondPicture->setAlpha(0);
    addComponent(secondPicture);
    // Drawn over the new picture.
    removeComponent(continueButton);
    addComponent(continueButton);

    // The fade is only seen in the game; headless it runs through at once.
    bool const paced = dynamic_cast<SdlPresentation*>(&presentation()) != nullptr;
    // secondPicture must be complete by now, since fade reads it from the member. The labels
    // travel as shared pointers of their own.
    fadeThread = std::thread([this, t = title, d = description, kind = alternative, paced] { fade(t, d, kind, paced); });

    switchButton->setVisible(false);
    traitIcon->setVisible(false);
    // The hidden trait icon leaves the middle free.
    continueButton->centerOn(MouseCursor::getScreenWidth() / 2, continueButton->getY(), true);
}

// Runs on the fade thread. From full alpha it takes 255 steps of 2 ms down and 255 of 5 ms up, 510
// + 1275 = 1785 ms plus overhead.
void VisionsScreen::fade(std::shared_ptr<Label> shownTitle, std::shared_ptr<Label> shownDescription,
                         RoomType kind, bool paced) {
    // The alphas change without the frame lock, which an idle screen would not
    // notice: every step asks for the frame that shows it.
    auto const step = [paced](int milliseconds) {
        frameRequests().requestFrame();
        if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    };
    int const w = MouseCursor::getScreenWidth();
    while (firstPicture->getAlpha() > 0) {
        Uint8 const alpha = Uint8(firstPicture->getAlpha() - 1);
        firstPicture->setAlpha(alpha);
        shownTitle->setAlpha(alpha);
        shownDescription->setAlpha(alpha);
        step(2);
    }
    {
        // The labels are at alpha 0 here, so the change is not seen. The lock is held for this
        // block only; the sleeping steps run without it.
        std::lock_guard frame(frameLock());
        shownTitle->setText(roomText(kind, "[ROOM_{}]"));
        shownTitle->centerOn(w / 2, 20, true);
        shownDescription->setText(roomText(kind, "[ROOM_{}_DESCRIPTION]"));
        shownDescription->centerOn(w / 2, shownTitle->getY() + shownTitle->getHeight(), true);
    }
    // Stops at 255, before the Uint8 would wrap round to 0.
    while (secondPicture->getAlpha() < 255) {
        Uint8 const alpha = Uint8(secondPicture->getAlpha() + 1);
        secondPicture->setAlpha(alpha);
        shownTitle->setAlpha(alpha);
        shownDescription->setAlpha(alpha);
        step(5);
    }
}

}  // namespace vorrak::GameStates
