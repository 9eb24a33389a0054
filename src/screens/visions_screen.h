// A hero with VISIONS foresees the special room it is about to enter and may,
// once, exchange it for another kind. Continue (or Escape) reveals the room of
// the kind shown at that moment; the room's contents are the same as without
// the vision, since the room reseeds the generator when it is laid out.
//
// Threads: the switch and continue run on the game thread. The switch starts
// one fade thread, which changes only alphas (atomic bytes) and, under the frame
// lock, the two labels' texts; it ends by itself after about 1.8 seconds and
// the destructor (game thread) joins it with the frame lock given up.
#pragma once

#include <memory>
#include <thread>

#include "engine/position.h"
#include "gui/game_state.h"
#include "world/rooms.h"

class Button;
class Image;
class Label;
class Level;

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::GameStates {

class VisionsScreen : public GameState {
public:
    using RoomType = vorrak::level::Rooms::RoomType::Enum;

    VisionsScreen(Creatures::Creature& creature, Level& level, Position2D<short> const& position, RoomType picked,
                  RoomType alternative);
    ~VisionsScreen() override;

    RoomType getChosenRoom() const { return chosen; }
    Button& getContinueButton() { return *continueButton; }
    Button& getSwitchButton() { return *switchButton; }

private:
    void switchRoom();
    void fade(std::shared_ptr<Label> title, std::shared_ptr<Label> description, RoomType alternative, bool paced);

    std::thread fadeThread;
    std::shared_ptr<Image> firstPicture;
    std::shared_ptr<Image> secondPicture;
    RoomType chosen;
    RoomType alternative;
    std::shared_ptr<Label> title;
    std::shared_ptr<Label> description;
    std::shared_ptr<Image> traitIcon;
    std::shared_ptr<Button> continueButton;
    std::shared_ptr<Button> switchButton;
};

}  // namespace vorrak::GameStates
