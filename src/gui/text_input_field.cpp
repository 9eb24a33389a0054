#include "gui/text_input_field.h"

#include <cstring>

#include "engine/clock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"

namespace vorrak::GUI {

// Fields are made and destroyed on the game thread; SDL's text input belongs to
// the thread that pumps events, so the engine switches it there.
TextInputField::TextInputField(std::string const& initialText) : text(initialText) {
    if (gameEngine) {
        gameEngine->requestTextInput(true);
        asked = true;
    }
}

TextInputField::~TextInputField() {
    if (asked && gameEngine) gameEngine->requestTextInput(false);
}

bool TextInputField::handleTextInput(char const* input) {
    if (text.size() >= maxLength) return false;
    // Path separators never enter a name: the text becomes part of file names.
    if (std::strpbrk(input, "/\\") != nullptr) return false;
    {
        std::lock_guard lock(textMutex);
        text += input;
    }
    if (gameEngine) gameEngine->setTextInputRect(bounds);
    if (onChange) onChange(text);
    return true;
}

bool TextInputField::handleKeyDown(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_TAB:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_PAGEUP:
        case SDLK_PAGEDOWN:
        case SDLK_LEFT:
        case SDLK_RIGHT:
        case SDLK_UP:
        case SDLK_DOWN:
            // Left for the components after the field (a button on Return).
            return false;
        case SDLK_BACKSPACE:
            if (!text.empty()) {
                {
                    std::lock_guard lock(textMutex);
                    // Drop the last UTF-8 character: from its lead byte (any byte
                    // that is not 10xxxxxx) to the end.
                    size_t cut = text.size();
                    while (cut > 0 && (static_cast<unsigned char>(text[cut - 1]) & 0xC0) == 0x80) --cut;
                    if (cut > 0) text.erase(cut - 1);
                }
                if (onChange) onChange(text);
            }
            return true;
        default:
            // The key's character, if any, arrives as text input.
            return true;
    }
}

void TextInputField::draw(Renderer& renderer) {
    renderer.fillRect(&bounds, 40, 40, 40, 255);
    std::string shown;
    {
        std::lock_guard lock(textMutex);
        shown = text;
    }
    if (caretShown) shown += "_";
    renderer.drawText(shown, bounds.x + 4, bounds.y + 2, fontSize, {255, 255, 255}, 255, 0);
    int64_t now = vorrak::steadyNanoseconds();
    if (now > caretDue) {
        caretShown = !caretShown;
        caretDue = now + caretPeriodNanoseconds;
    }
    // The caret blinks on its own: the frame that turns it is asked for.
    vorrak::frameRequests().requestFrameAt(caretDue);
}

}  // namespace vorrak::GUI
