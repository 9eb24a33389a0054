// The golden square with the lore icon that sparkles while the current player
// has a lore perk to choose; a click opens the choice.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/random.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::Creatures {
class PlayableCharacter;
}

namespace vorrak::GUI {

class LorePerkGainedIndicator : public GUIComponent {
public:
    struct Star {
        float x;
        float y;
        float size;
        int alpha;
        float direction;
    };

    LorePerkGainedIndicator();

    // The current character when it is a player, else null.
    static std::shared_ptr<vorrak::Creatures::PlayableCharacter> getCurrentPlayer();

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    std::vector<Star> const& getStars() const { return stars; }
    // The alpha of a star at distance d from the centre of an indicator w wide, within 0..255.
    static int starAlpha(int distance, int width);
    // Adds a star when more than 100 ms passed since the last, and moves every
    // star on by the time since the last move; `now` in steady nanoseconds.
    void updateStars(int64_t now);

private:

    Texture* icon = nullptr;
    std::atomic<bool> hovered{false};
    Texture* starTexture = nullptr;
    std::vector<Star> stars;  // main thread only
    int64_t lastSpawnTime = 0;
    int64_t lastUpdateTime = 0;
    // Its own generator: the sparkle is drawn on the main thread and must not
    // move the game's sequence on the input thread.
    Xoshiro256StarStar random;
};

}  // namespace vorrak::GUI
