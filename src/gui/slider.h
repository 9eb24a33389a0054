// A horizontal control for a value between 0 and 1 (the sound and music volume).
// A click or a drag with the left button held sets the value; values within 5 %
// of either end snap to that end.
#pragma once

#include <functional>

#include "gui/gui_component.h"

class Slider : public GUIComponent {
public:
    Slider();
    ~Slider() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    // Clamped to 0..1; no snapping and no call of the change action.
    void setValue(float value);
    float getValue() const { return value; }
    void setOnChange(std::function<void(float)> action) { onChange = std::move(action); }

private:
    std::atomic<float> value{0.5f};
    std::function<void(float)> onChange;
};
