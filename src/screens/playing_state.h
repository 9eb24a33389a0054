// The main screen of a running game: the current character's level with its
// light, particles and target cursor, the HUD, the tooltip of the hovered tile,
// and the keys, clicks and wheel that become the character's actions, the
// aiming of spells and the ranged weapon, and the hand-over of turns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/position.h"
#include "engine/random.h"
#include "gui/game_state.h"
#include "screens/session_probe.h"

class Level;
class SaveGame;

namespace vorrak::Creatures {
class PlayableCharacter;
}

namespace vorrak::GUI {
class BuffDebuffIndicator;
class HintBox;
class LorePerkGainedIndicator;
class PlayerStatusBars;
}

class PlayingState : public GameState {
public:
    explicit PlayingState(SaveGame& game);
    ~PlayingState() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    bool handleMouseWheel(int delta) override;
    void render(Renderer& renderer) override;
    void update() override;

    // The target folded into the level (called only while a target is set).
    Position2D<short> getWrappedTarget(Level const& level) const;
    std::optional<Position2D<short>> getTarget() const;
    void zoom(int step);
    void updateHudCreature();
    void fireRangedWeapon(vorrak::Creatures::PlayableCharacter& character, Level const& level);
    void moveTarget(Level const& level, int dx, int dy);
    void selectTarget(vorrak::Creatures::PlayableCharacter& character, Level const& level);

    QuickbarButtons const& getQuickbar() const { return quickbar; }
    vorrak::GUI::HintBox& getHintBox() const { return *hintBox; }
    // How far the intoxicated hero's view is drawn off the hero, in tiles.
    Position2D<float> getSwayOffset() const { return swayOffset; }

private:
    void setTarget(std::optional<Position2D<short>> value);
    // The map tile under the pointer; none off a level that does not wrap.
    std::optional<Position2D<short>> tileAt(Level const& level, Renderer const& renderer, int x, int y) const;
    // The creature tooltip describes the tile under the pointer while nothing is
    // aimed: it goes when the pointer leaves the map or moves onto the screen's
    // widgets, when aiming starts, and when the camera moves another tile under
    // the pointer. True when it went.
    bool dropTileTooltip();
    bool dropStaleTileTooltip(vorrak::Creatures::PlayableCharacter const& player);
    void advanceSway(Position2D<float>& camera);

    SaveGame& game;
    // Written on the input thread, read by the drawing: one packed value
    // (x, y and a set flag), so a frame never sees half a change.
    std::atomic<uint64_t> target{0};
    bool targetAnnounced = false;
    // The tile tooltip last found over its tile and the frame lock's change
    // count then: while neither moved (no event, no change of the view or the
    // game), the idle passes need not look again.
    GUIComponent const* tooltipKept = nullptr;
    uint64_t tooltipKeptAt = 0;
    std::shared_ptr<vorrak::GUI::PlayerStatusBars> statusBars;
    std::shared_ptr<vorrak::GUI::BuffDebuffIndicator> buffIndicator;
    std::shared_ptr<vorrak::GUI::LorePerkGainedIndicator> loreIndicator;
    std::shared_ptr<vorrak::GUI::HintBox> hintBox;
    QuickbarButtons quickbar;
    Position2D<float> swayOffset{0.0f, 0.0f};
    Position2D<float> swayDirection{0.0f, 0.0f};
    int64_t nextSwayChange = 0;
    int64_t lastSwayUpdate = 0;
    // The sway is drawn on the drawing thread at the frames' pace: a generator of
    // its own, so that the game's draws, and with them a reseeded game, stay the
    // same however often the screen is drawn.
    Xoshiro256StarStar swayRandom;
    SessionProbe probe;
    // Keys this screen was given, for the probe: a script sees its key taken.
    std::atomic<unsigned> keysTaken{0};
};
