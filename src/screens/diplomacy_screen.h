// Buying a monster's peace: the dialog of the talking skill shows the monster,
// its price (twice its level, in gold) and the hero's gold. Paying turns the
// monster to the party's side; there is no roll.
//
// Built, given input and closed on the game thread under the frame lock, drawn
// on the main thread.
#pragma once

#include <memory>

#include "gui/game_state.h"

class Button;
class Label;

namespace vorrak::Creatures {
class Monster;
class Player;
}  // namespace vorrak::Creatures

namespace vorrak::GameStates {

class DiplomacyScreen : public GameState {
public:
    DiplomacyScreen(Creatures::Player& player, Creatures::Monster& monster);
    ~DiplomacyScreen() override;

    // What peace with the monster costs.
    static int priceOf(Creatures::Monster const& monster);

    std::shared_ptr<Button> const& getBuyButton() const { return buyButton; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }
    std::shared_ptr<Label> const& getOfferLabel() const { return offerLabel; }
    std::shared_ptr<Label> const& getGoldLabel() const { return goldLabel; }

private:
    std::shared_ptr<Label> offerLabel;
    std::shared_ptr<Label> goldLabel;
    std::shared_ptr<Button> buyButton;
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates
