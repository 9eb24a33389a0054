// One text, sized to that text (or wrapped at a width), with an optional
// background behind it.
#pragma once

#include <optional>
#include <string>

#include "engine/string_id.h"
#include "graphics/colour.h"
#include "graphics/renderer.h"
#include "gui/gui_component.h"



class Label : public GUIComponent {
public:
    // Labels measure their text, so they are made only once the renderer exists.
    Label(std::string const& text, FontSize fontSize);
    Label(StringID const& key, FontSize fontSize);
    // A literal is plain text; keys are passed as StringID.
    Label(char const* text, FontSize fontSize) : Label(std::string(text), fontSize) {}

    void draw(Renderer& renderer) override;
    // A wrapped label wraps at its width, set here or by setWrapWidth.
    void setWidth(int width) override;

    // Sizes the label to the new text measured without wrapping; a wrapped label
    // stays wrapped, at its new width.
    void setText(std::string const& text);
    std::string getText() const;
    // Sizes the label to the text wrapped at `width` and keeps it wrapped.
    void setWrapWidth(int width);
    void setColour(Uint8 r, Uint8 g, Uint8 b) { setColour(vorrak::graphics::Colour(r, g, b)); }
    void setColour(vorrak::graphics::Colour const& colour);
    vorrak::graphics::Colour getColour() const;
    void setBackground(std::optional<vorrak::graphics::Colour> const& colour);
    void setAlpha(Uint8 value) { alpha = value; }
    Uint8 getAlpha() const { return alpha; }
    bool isWrapped() const { return wrapped; }

private:
    vorrak::graphics::Colour textColour{255, 255, 255};
    std::optional<vorrak::graphics::Colour> background;
    std::string text;
    FontSize fontSize;
    std::atomic<Uint8> alpha{255};
    std::atomic<bool> wrapped{false};
    // Where a wrapped text breaks: the width asked for, which the measured
    // width of the wrapped lines may fall short of (breaking there could add a line).
    std::atomic<int> wrapWidth{0};
};
