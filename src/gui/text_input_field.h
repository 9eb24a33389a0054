// A one-line entry box for a short typed text (a name). Characters arrive as
// text input events; key presses only delete or let navigation keys through.
// SDL's text input is one global switch, kept on while any field lives; the
// engine's event pump switches it, on the thread SDL wants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "graphics/renderer.h"
#include "gui/gui_component.h"

namespace vorrak::GUI {

class TextInputField : public GUIComponent {
public:
    explicit TextInputField(std::string const& initialText);
    ~TextInputField() override;

    bool handleKeyDown(SDL_Keycode key) override;
    bool handleTextInput(char const* text) override;
    void draw(Renderer& renderer) override;

    // The game thread alone changes the text; drawing copies it under the text lock.
    std::string const& getText() const { return text; }
    void setFontSize(FontSize size) { fontSize = size; }
    // In bytes; tested before an input is appended.
    void setMaxLength(size_t length) { maxLength = length; }
    void setOnChange(std::function<void(std::string const&)> action) { onChange = std::move(action); }
    bool isCaretShown() const { return caretShown; }

    static constexpr int64_t caretPeriodNanoseconds = 500'000'000;

private:
    std::string text;
    std::atomic<FontSize> fontSize{4};
    size_t maxLength = std::numeric_limits<size_t>::max();
    int64_t caretDue = 0;
    bool caretShown = false;
    bool asked = false;  // this field counts among the engine's text input requests
    std::function<void(std::string const&)> onChange;
};

}  // namespace vorrak::GUI
