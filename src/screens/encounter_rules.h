// Rules the encounter dialogs share: the genie's and the wizard's full
// restoration, emptying a level of its monsters, and the end of a granted wish.
#pragma once

class Level;

namespace vorrak::Creatures {
class PlayableCharacter;
class Player;
}

namespace vorrak::GameStates::encounter {

// Hit points, mana and armour to their effective maxima, food and water full,
// and every cumulative effect gone (the others stay, in their order).
void restoreFully(Creatures::Player& player);

// Every monster of the level vanishes: no death, no drops, nothing counted.
void emptyMonsterGrid(Level& level);

// A wish or a request was granted: the run record counts it. The caller then
// closes its dialog and ends the turn (endWishTurn): the hero's, and that of
// the form playing in its place, whose turn it is.
void countWish(Creatures::Player& player);
void endWishTurn(Creatures::Player& player);

// The one playing for the player: its form while a form plays in its place
// (the hero stays on the level where it changed shape, which the form may have
// left by the stairs), else the player itself.
Creatures::PlayableCharacter& actingCharacter(Creatures::PlayableCharacter& player);
// The level a dialog the player opened acts on: the acting character's.
Level* actingLevel(Creatures::PlayableCharacter& player);

}  // namespace vorrak::GameStates::encounter
