/*
 * Measures a text through the renderer to size the component, then draws it with the same font and
 * wrap width. The text and both colours are guarded by textMutex, while alpha and the wrap state
 * are atomics. Drawing holds the mutex throughout, so it reads the members directly: getText would
 * lock the same mutex again.
 */
#include "gui/label.h"

#include "engine/resource_manager.h"
#include "graphics/renderer.h"

namespace {

// A maxWidth of 0 measures without wrapping.
TextSize measure(std::string const& text, FontSize size, int maxWidth) {
    return gameRenderer ? gameRenderer->measureText(text, size, maxWidth) : TextSize{};
}

}  // namespace

Label::Label(std::string const& initialText, FontSize size) : text(initialText), fontSize(size) {
    TextSize measured = measure(text, fontSize, 0);
    setSize(static_cast<float>(measured.width), static_cast<float>(measured.height));
}

Label::Label(StringID const& key, FontSize size) : Label(ResourceManager::getString(key), size) {}

void Label::setText(std::string const& newText) {
    TextSize measured = measure(newText, fontSize, 0);
    {
        std::lock_guard lock(textMutex);
        text = newText;
    }
    setSize(static_cast<float>(measured.width), static_cast<float>(measured.height));
}

std::string Label::getText() const {
    std::lock_guard lock(textMutex);
    return text;
}

void Label::setWrapWidth(int width) {
    TextSize measured = measure(getText(), fontSize, width);
    // This is the label's own setWidth, which also overwrites wrapWidth, so the requested width
    // must be stored after it. If 200 is asked for and the lines measure 180, wrapWidth is briefly
    // 180 and ends as 200.
    setWidth(measured.width);
    setHeight(measured.height);
    wrapWidth = width;
    wrapped = true;
}

void Label::setWidth(int width) {
    GUIComponent::setWidth(width);
    wrapWidth = width;
}

void Label::setColour(vorrak::graphics::Colour const& colour) {
    std::lock_guard lock(textMutex);
    textColour = colour;
}

vorrak::graphics::Colour Label::getColour() const {
    std::lock_guard lock(textMutex);
    return textColour;
}

void Label::setBackground(std::optional<vorrak::graphics::Colour> const& colour) {
    std::lock_guard lock(textMutex);
    background = colour;
}

void Label::draw(Renderer& renderer) {
    std::lock_guard lock(textMutex);
    if (text.empty()) return;
    if (background) renderer.fillRect(&bounds, background->r, background->g, background->b, 200);
    renderer.drawText(text, bounds.x, bounds.y, fontSize, textColour, alpha, wrapped ? wrapWidth.load() : 0);
}
