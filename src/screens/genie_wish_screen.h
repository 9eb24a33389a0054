// The magic lamp's genie offers eight wishes. Luck (or WISDOM) decides whether
// a wish is granted as asked or twisted into its nasty twin. Escape does not
// close the dialog; Back does, making no wish, but the lamp is spent anyway.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/enum_names.h"
#include "engine/position.h"
#include "gui/game_state.h"

class Button;
class Particle;

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::GameStates {

class GenieWish : public GameState {
public:
    enum Wish : uint8_t {
        WISH_FOR_LIFE_AND_MANA,
        WISH_FOR_TREASURE,
        WISH_FOR_EXPERIENCE,
        WISH_FOR_COMPLETING_LEVEL,
        WISH_FOR_ENEMIES_TO_DIE,
        WISH_FOR_IMMORTALITY,
        WISH_FOR_GENIE_TO_BE_FREE,
        WISH_FOR_NOTHING,
        COUNT
    };

    // origin: the top-left tile of the 7 x 7 wish square (the lamp stands at
    // origin + (3, 1)); the genie particle fades out once the dialog is gone.
    GenieWish(Position2D<short> origin, Creatures::Player& player, std::shared_ptr<Particle> const& genie);
    ~GenieWish() override;

    void grantWish(Wish wish);

    // The wish buttons in wish order, and Back.
    std::array<std::shared_ptr<Button>, COUNT> const& getWishButtons() const { return wishButtons; }
    Button& getBackButton() { return *backButton; }

private:
    void granted(Wish wish);
    void twisted(Wish wish);

    Position2D<short> origin;
    Creatures::Player& player;
    std::shared_ptr<Particle> genie;
    std::array<std::shared_ptr<Button>, COUNT> wishButtons;
    std::shared_ptr<Button> backButton;
};

// The names form the wishes' text keys "[{}]".
inline constexpr EnumNames<GenieWish::COUNT> genieWishNames{
    "WISH_FOR_LIFE_AND_MANA, WISH_FOR_TREASURE, WISH_FOR_EXPERIENCE, WISH_FOR_COMPLETING_LEVEL, "
    "WISH_FOR_ENEMIES_TO_DIE, WISH_FOR_IMMORTALITY, WISH_FOR_GENIE_TO_BE_FREE, WISH_FOR_NOTHING"};
static_assert(genieWishNames.valid() && genieWishNames[GenieWish::WISH_FOR_NOTHING] == "WISH_FOR_NOTHING");

}  // namespace vorrak::GameStates
