// A trainer teaches one primary attribute and sells each player one lesson.
// The trainer's tile holds the attribute (state byte) and one bit per player
// that has bought (first data byte). The purchase does not end the turn.
#pragma once

#include <memory>

#include "creatures/attribute_id.h"
#include "gui/game_state.h"

class Button;
class Tile;

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::GameStates {

class TrainerScreen : public GameState {
public:
    TrainerScreen(Creatures::Player& player, Tile& trainer);

    // The lesson's price from the player's base value of the attribute: 25 up
    // to a base of 8, then a third of its square; halved for MAX_ENERGY, a
    // quarter off with CHARISMA.
    static int lessonPrice(int baseValue, AttributeID::Enum attribute, bool charisma);

    int getPrice() const { return price; }
    Button& getBuyButton() { return *buyButton; }
    Button& getBackButton() { return *backButton; }
    // The hero the lesson is offered to.
    Creatures::Player& getHero() const { return hero; }
    // The trainer's tile the lesson is sold at: the one activated, which a
    // spell may have reached from afar.
    Tile const& getTrainer() const { return trainerTile; }

private:
    Creatures::Player& hero;
    Tile const& trainerTile;
    int price = 0;
    std::shared_ptr<Button> buyButton;
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates
