// The widgets of the lore perks: LearnPerkButton, a large square that offers
// one perk (or, without a perk, the call to choose one), fading in over two
// seconds and shedding small stars while the pointer rests on it; and PerkIcon,
// a small framed icon of a learned perk with its name to the right.
//
// Input runs on the input thread and drawing on the main thread; the stars and
// their step times belong to drawing alone, the hover flag is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "creatures/perk_id.h"
#include "engine/random.h"
#include "graphics/colour.h"
#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

// The four kinds of perk, with the colour of their frames.
uint8_t getPerkType(PerkID::Enum perk);
vorrak::graphics::Colour getPerkTypeColour(uint8_t type);
// "=={kind}==\n{description}", translated.
std::string getPerkTooltip(PerkID::Enum perk);

class LearnPerkButton : public GUIComponent {
public:
    struct StarParticle {
        float x = 0;
        float y = 0;
        float size = 0;
        int alpha = 0;
        float direction = 0;
    };

    explicit LearnPerkButton(std::optional<PerkID::Enum> perk);

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setOnClick(std::function<void()> action) { onClick = std::move(action); }
    std::optional<PerkID::Enum> getPerk() const { return perk; }
    std::string const& getTitle() const { return title; }
    bool isHovered() const { return hovered; }
    // The face colour drawn now, and the fade-in alpha at this moment.
    vorrak::graphics::Colour getFaceColour() const;
    uint8_t getFadeAlpha() const;
    std::vector<StarParticle> const& getStars() const { return stars; }

private:
    void stepStars(int64_t now);

    std::optional<PerkID::Enum> const perk;
    vorrak::graphics::Colour colour;
    Texture* picture = nullptr;
    std::string title;
    std::atomic<bool> hovered{false};
    int64_t createdAt = 0;
    std::function<void()> onClick;
    Texture* starTexture = nullptr;
    std::vector<StarParticle> stars;
    int64_t lastSpawn = 0;
    int64_t lastUpdate = 0;
    // The stars are drawn on the drawing thread at the frames' pace: a generator
    // of their own, so that the game's sequence does not depend on the frames.
    Xoshiro256StarStar random;
};

class PerkIcon : public GUIComponent {
public:
    explicit PerkIcon(PerkID::Enum perk);

    bool handleMouseMotion(int x, int y) override;
    void draw(Renderer& renderer) override;

    std::string const& getName() const { return name; }
    vorrak::graphics::Colour getFaceColour() const;

private:
    Texture* picture = nullptr;
    std::string name;
    vorrak::graphics::Colour colour;
    std::atomic<bool> hovered{false};
};

}  // namespace vorrak::GUI
