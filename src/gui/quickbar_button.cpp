/*
 * Runs a callback when the button is clicked or its hot key is pressed, and paints it as three
 * layers: background, blank and icon. The hot key is either a fixed key code or an action looked
 * up in the engine's preferences at each press, so a changed binding takes effect at once. The
 * hover flag set by the mouse handlers brightens the upper two layers.
 */
#include "gui/quickbar_button.h"

#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GUI {

namespace {
Texture* picture(std::string const& path) { return ResourceManager::getTexture(ResourceManager::getTextureID(path)); }

// The whole picture stretched into the rectangle, through the one drawing
// operation that honours the renderer's greyscale switch: an inactive button
// must show grey, and the plain texture drawing ignores the switch.
void drawWholePicture(Renderer& renderer, Texture* texture, int x, int y, int w, int h,
                      vorrak::graphics::Colour const& tint) {
    if (!texture) return;
    renderer.drawTexturePart(texture, 0, 0, texture->getWidth(), texture->getHeight(), x, y, w, h, tint, 255);
}
}  // namespace

QuickBarButton::QuickBarButton(std::string const& iconPath, HotKey key) : hotKey(key) {
    background = picture("gui/quickbar_button_background.png");
    blank = picture("gui/quickbar_button_blank.png");
    icon = picture(iconPath);
    // The side is worked out once, from the screen width at construction.
    int const side = sideFor(MouseCursor::getScreenWidth());
    setSize(float(side), float(side));
}

bool QuickBarButton::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    return false;
}

// Any mouse button counts, and without a callback the click is reported as unhandled.
bool QuickBarButton::handleMouseButtonDown(Uint8, int x, int y) {
    hovered = contains(x, y);
    if (!hovered || !callback) return false;
    callback();
    return true;
}

bool QuickBarButton::handleKeyDown(SDL_Keycode key) {
    if (!callback) return false;
    // A fixed key is compared directly. The other branch expects the variant to hold a KeyAction,
    // as std::get throws otherwise.
    if (auto const* code = std::get_if<SDL_Keycode>(&hotKey)) {
        if (key != *code) return false;
    } else {
        // Bindings live in the engine's preferences, so without an engine such a key does nothing.
        if (!gameEngine) return false;
        std::optional<KeyAction::Enum> const bound = gameEngine->preferences.getKeyAction(key);
        if (!bound || *bound != std::get<KeyAction::Enum>(hotKey)) return false;
    }
    callback();
    return true;
}

void QuickBarButton::draw(Renderer& renderer) {
    vorrak::graphics::Colour tint(200, 200, 200);
    if (!isActive()) {
        renderer.setGreyscale(true);
        tint = vorrak::graphics::Colour(255, 255, 255);
    }
    if (hovered) tint = vorrak::graphics::Colour(255, 255, 255);
    float const w = float(bounds.w), h = float(bounds.h);
    drawWholePicture(renderer, background, bounds.x, bounds.y, bounds.w, bounds.h, vorrak::graphics::Colour(255, 255, 255));
    int fw = bounds.w, fh = bounds.h;
    // Blank and icon keep the blank's proportion to the background: 80 against 100 pixels on a 64
    // pixel button gives 51, set in by 6. The size checks prevent a division by zero; without
    // usable pictures the full bounds are used.
    if (blank && background && background->getWidth() > 0 && background->getHeight() > 0) {
        fw = int(float(blank->getWidth()) / float(background->getWidth()) * w);
        fh = int(float(blank->getHeight()) / float(background->getHeight()) * h);
    }
    int const fx = bounds.x + (bounds.w - fw) / 2, fy = bounds.y + (bounds.h - fh) / 2;
    drawWholePicture(renderer, blank, fx, fy, fw, fh, tint);
    drawWholePicture(renderer, icon, fx, fy, fw, fh, tint);
    // The switch belongs to the shared renderer, so it is turned off here; otherwise later drawing
    // that honours it would turn grey as well.
    renderer.setGreyscale(false);
}

}  // namespace vorrak::GUI
