// The old wizard of the dungeon offers six services for free; the one chosen is
// granted (never twisted), ends the player's turn, counts as a granted wish, and
// the wizard is gone. Back leaves him where he stands; Escape does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/enum_names.h"
#include "engine/position.h"
#include "gui/game_state.h"

class Button;

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::GameStates {

class FriendlyWizardNPC : public GameState {
public:
    enum Request : uint8_t {
        ASK_FOR_FULL_RESTORATION,
        ASK_TO_REMOVE_TRAPS,
        ASK_TO_REVEAL_MAP,
        ASK_TO_REMOVE_MONSTERS,
        ASK_FOR_IDENTIFICATION,
        ASK_FOR_LORE_PERK,
        COUNT
    };

    FriendlyWizardNPC(Position2D<short> position, Creatures::Player& player);

    void grantRequest(Request request);

    std::array<std::shared_ptr<Button>, COUNT> const& getRequestButtons() const { return requestButtons; }
    Button& getBackButton() { return *backButton; }

private:
    Position2D<short> position;
    Creatures::Player& player;
    std::array<std::shared_ptr<Button>, COUNT> requestButtons;
    std::shared_ptr<Button> backButton;
};

// The names form the requests' text keys "[{}]" (button and log line alike).
inline constexpr EnumNames<FriendlyWizardNPC::COUNT> wizardRequestNames{
    "ASK_FOR_FULL_RESTORATION, ASK_TO_REMOVE_TRAPS, ASK_TO_REVEAL_MAP, ASK_TO_REMOVE_MONSTERS, "
    "ASK_FOR_IDENTIFICATION, ASK_FOR_LORE_PERK"};
static_assert(wizardRequestNames.valid() && wizardRequestNames[FriendlyWizardNPC::ASK_FOR_LORE_PERK] ==
                                                "ASK_FOR_LORE_PERK");

}  // namespace vorrak::GameStates
