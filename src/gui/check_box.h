// A two-state box with a caption to the right of its picture.
#pragma once

#include <functional>
#include <string>

#include "gui/gui_component.h"

class Texture;

namespace vorrak::GUI {

class CheckBox : public GUIComponent {
public:
    // The caption is shown as given (callers translate it). The box is as high
    // as the caption and as wide as its square picture plus the caption.
    CheckBox(std::string caption, bool checked);
    ~CheckBox() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setChecked(bool value) { checked = value; }
    bool isChecked() const { return checked; }
    void setOnToggle(std::function<void(bool)> action) { onToggle = std::move(action); }
    bool isHovered() const { return hovered; }

private:
    Texture* checkedImage = nullptr;
    Texture* uncheckedImage = nullptr;
    std::string caption;
    std::atomic<bool> hovered{false};
    std::atomic<bool> checked;
    std::function<void(bool)> onToggle;
};

}  // namespace vorrak::GUI
