// What the running game answers to the HUD, to its own hooks and to item use
// and trade, over the current SaveGame and its Player heroes. It holds no game
// of its own: every answer asks SaveGame::getCurrent(), so it may stay
// installed while games come and go (no game: no current player, quiet hooks).
#pragma once

namespace vorrak::screens {

// Installs the answers (HudGame, RunningGameHooks, MerchantDirectory, TileWorld,
// ShrineMagic, SpellScreens, SpellScene) in place of whatever was installed; the
// running game installs its own seams as it becomes current. Every new and
// loaded game calls this before it plays. Game thread.
void installRunningGameAnswers();

}  // namespace vorrak::screens
