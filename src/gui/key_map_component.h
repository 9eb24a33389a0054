// One row of the controls screen: an action's name and the keys bound to it.
// Clicking the row (or Return over it) waits for a key, which is then bound to
// the action in the engine's live preferences (stored in "setup.ini" at exit).
//
// The key map belongs to the preferences; its accessors hold the key-map lock
// (a leaf lock), so the row copies its key names under it and draws afterwards.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/preferences.h"
#include "engine/string_id.h"
#include "gui/gui_component.h"

namespace vorrak::GUI {

class KeyMapComponent : public GUIComponent {
public:
    explicit KeyMapComponent(KeyAction::Enum action);
    ~KeyMapComponent() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    bool isCapturing() const { return capturing; }
    bool isHovered() const { return hovered; }
    StringID const& getCaption() const { return caption; }
    // The names of the keys bound to the action, in the key map's order, joined by ", ".
    std::string getKeyNames() const;

    // An action keeps at most this many earlier keys when a new one is bound.
    static constexpr size_t keptKeys = 3;

private:
    void bind(SDL_Keycode key);

    KeyAction::Enum action;
    StringID caption;
    std::atomic<bool> hovered{false};
    std::atomic<bool> capturing{false};
};

}  // namespace vorrak::GUI
