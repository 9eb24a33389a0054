// The soak's answers to the dialogs a hero meets, each a drawn choice made with
// the dialog's own buttons and slots as a player clicks them (mouse events
// through the engine's input path): buying, selling and stealing at a
// merchant, a trainer's lesson, the friendly wizard's services, the genie's
// wishes, a waiting perk. Each answer checks the rule it reached: a trade
// moves exactly the price shown and the item it names, a perk is taken once.
// And the ledger kept across actions: gold never below 0, base attributes
// within their maxima, perks never unlearned, no item held in two places, and
// each item that left a pack counted by the rule that took it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

class GameState;
class GUIComponent;
class Item;

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::testing {

struct SoakReach;

// Input as the window gives it: a mouse moved onto a component and pressed
// there, a key pressed, each handed to the screen as the engine hands the
// window's events to the current screen (its handler, then its update).
void clickOn(std::shared_ptr<GameState> const& screen, GUIComponent const& component);
void pressKey(std::shared_ptr<GameState> const& screen, SDL_Keycode key);

// Answers the dialog on top with a drawn choice (roll(n) draws 0..n-1) for
// the hero it was opened for; false when the top screen is none of these
// dialogs. A broken rule goes to fault.
bool answerDialog(std::shared_ptr<GameState> const& top, std::function<int(int)> const& roll,
                  SoakReach& reach, std::optional<std::string>& fault);

// What the party holds, as last looked at, for the checks between actions.
class HeroLedger {
public:
    // Looks at the party after an action: a fault, or nothing; the items that
    // left a pack since the last look are counted into reach by what took them.
    std::optional<std::string> check(SoakReach& reach, std::string const& action);
    void clear() { held.clear(); learned.clear(); }

private:
    struct Holding {
        std::weak_ptr<Creatures::Player const> hero;
        std::string where;
    };
    // By weak pointer: the ledger only looks. An item used up is gone once the
    // game lets go of it, as in play, and no save of the game meets it still
    // alive in a quick bar slot though no pack holds it.
    using Holdings = std::map<std::weak_ptr<Item>, Holding, std::owner_less<>>;
    Holdings held;
    std::map<Creatures::Player const*, int> learned;
};

}  // namespace vorrak::testing
