// The dark box with a text that a container opens as its overlay once the pointer
// has rested on a component with tooltip text. It lays its text out once, at the
// width it draws it, and places itself inside the screen and above the quick bar
// when made, off its target and, where it can, off the screen's other buttons; it
// asks to be removed when the pointer leaves its target.
#pragma once

#include <memory>
#include <string>

#include "gui/gui_component.h"

class Tooltip : public GUIComponent {
public:
    // Built on the main thread inside the container's drawing (it measures text).
    explicit Tooltip(std::shared_ptr<GUIComponent> const& target);
    ~Tooltip() override;

    bool handleMouseMotion(int x, int y) override;
    void draw(Renderer& renderer) override;

    void setText(std::string const& text);
    std::string getText() const;

private:
    void placeNearPointer();

    std::weak_ptr<GUIComponent> target;
    std::string text;
    std::string laidOut;  // the text with the line breaks it is drawn with
};
