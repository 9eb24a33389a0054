// The font engine and the text operations of the renderer are not built yet:
// texts measure as nothing and draw nothing until they are.
#include "graphics/font.h"
#include "graphics/renderer.h"

bool initFreeType() { return true; }
void shutdownFreeType() {}
void destroyFont(Font*) {}

void Renderer::loadFont(std::string const&) {}

int Renderer::drawText(std::string const&, int, int, FontSize, vorrak::graphics::Colour const&, uint8_t, int) { return 0; }
int Renderer::drawTextCentered(std::string const&, int, int, FontSize, vorrak::graphics::Colour const&, uint8_t) { return 0; }
TextSize Renderer::measureText(std::string const&, FontSize, int) { return {}; }
int Renderer::getTextSize(std::string const&, int* w, int* h, FontSize, int) {
    if (w) *w = 0;
    if (h) *h = 0;
    return 0;
}
std::string Renderer::wrapText(std::string text, FontSize, int) { return text; }
int Renderer::getFontHeight(FontSize) { return 0; }
TextSize Renderer::getGlyphSize(FontSize, uint32_t) { return {}; }
TextSize Renderer::renderText(bool, std::string const&, int, int, FontSize, vorrak::graphics::Colour const&, uint8_t) {
    return {};
}
