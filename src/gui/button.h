// A clickable rectangle: an optional image, a caption, an optional filled
// background, a hot key, a click sound and two callbacks. The size is set by the
// screen; neither caption nor image changes it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "engine/string_id.h"
#include "graphics/colour.h"
#include "graphics/renderer.h"
#include "gui/gui_component.h"

class Texture;

class Button : public GUIComponent {
public:
    explicit Button(SDL_Keycode hotKey = 0);
    Button(std::string const& text, SDL_Keycode hotKey);
    Button(StringID const& text, SDL_Keycode hotKey);
    // A literal is plain text; keys are passed as StringID.
    Button(char const* text, SDL_Keycode hotKey) : Button(std::string(text), hotKey) {}

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setText(std::string const& text);
    void setText(StringID const& text);
    void setText(char const* text) { setText(std::string(text)); }
    std::string getText() const;
    void setImage(Texture* image);
    // Relative paths are taken under "graphics".
    void setImage(std::string const& path);
    void setOnClick(std::function<void()> action) { onClick = std::move(action); }
    void setOnHover(std::function<void()> action) { onHover = std::move(action); }
    void setClickSound(std::optional<SoundID> sound) { clickSound = sound; }
    void setBackground(std::optional<vorrak::graphics::Colour> const& colour);
    void setFontSize(FontSize size) { fontSize = size; }
    // Clicks from code, by the same rule as the mouse and the hot key.
    void click();

    bool isHovered() const { return hovered; }

private:
    std::atomic<Texture*> image{nullptr};
    std::string text;
    std::optional<SoundID> clickSound = SOUND_BUTTON;
    std::optional<vorrak::graphics::Colour> background;
    // Written by input (enter, leave, click) and by drawing (cleared while inactive).
    std::atomic<bool> hovered{false};
    std::function<void()> onClick;
    std::function<void()> onHover;
    SDL_Keycode hotKey;
    std::atomic<FontSize> fontSize{0};
};
