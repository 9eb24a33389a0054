#include "gui/key_map_component.h"

#include <fmt/format.h>

#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"

namespace vorrak::GUI {

namespace {
constexpr FontSize rowFont = 4;
}

KeyMapComponent::KeyMapComponent(KeyAction::Enum boundAction)
    : action(boundAction), caption(fmt::format("[KEY_{}]", KeyAction::names[boundAction])) {
    setSize(static_cast<float>(gameRenderer ? gameRenderer->getWidth() : 800), 32.0f);
}

KeyMapComponent::~KeyMapComponent() = default;

bool KeyMapComponent::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    return false;
}

bool KeyMapComponent::handleMouseButtonDown(Uint8, int, int) {
    // Never consumed: a list passes each press to all its rows, and a press
    // elsewhere ends a capture without a change.
    capturing = hovered.load();
    return false;
}

bool KeyMapComponent::handleKeyDown(SDL_Keycode key) {
    if (!capturing) {
        // Return starts a capture but does not bind itself.
        if (hovered && key == SDLK_RETURN) capturing = true;
        return false;
    }
    capturing = false;
    if (key != SDLK_ESCAPE) bind(key);
    return true;
}

void KeyMapComponent::bind(SDL_Keycode key) {
    if (!gameEngine) return;
    Preferences& preferences = gameEngine->preferences;
    // The game thread is the only writer, and drawing runs under the frame lock
    // that this handler holds, so the steps below are seen as one change.
    std::vector<SDL_Keycode> keys = preferences.getKeysFor(action);
    while (keys.size() > keptKeys) {
        preferences.unbindKey(keys.back());
        keys.pop_back();
    }
    preferences.bindKey(key, action);
}

std::string KeyMapComponent::getKeyNames() const {
    if (!gameEngine) return {};
    std::string names;
    for (SDL_Keycode key : gameEngine->preferences.getKeysFor(action)) {
        if (!names.empty()) names += ", ";
        names += SDL_GetKeyName(key);
    }
    return names;
}

void KeyMapComponent::draw(Renderer& renderer) {
    bool const isHovered = hovered;
    vorrak::graphics::Colour captionColour = isHovered ? vorrak::graphics::Colour{255, 255, 255}
                                                       : vorrak::graphics::Colour{128, 128, 200};
    renderer.drawText(ResourceManager::getString(caption), bounds.x, bounds.y, rowFont, captionColour, 255, 0);
    int const keysX = bounds.x + renderer.getWidth() / 3;
    if (capturing) {
        renderer.drawText("<Press Key>", keysX, bounds.y, rowFont, {255, 140, 0}, 255, 0);
        return;
    }
    std::string names = getKeyNames();
    if (names.empty()) return;
    vorrak::graphics::Colour keysColour = isHovered ? vorrak::graphics::Colour{255, 255, 255}
                                                    : vorrak::graphics::Colour{150, 150, 150};
    renderer.drawText(names, keysX, bounds.y, rowFont, keysColour, 255, 0);
}

}  // namespace vorrak::GUI
