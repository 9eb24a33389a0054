// What every widget has: a rectangle, the flags that decide whether it is drawn
// and takes input, a back-pointer to the container that shows it, the text of its
// hover tooltip, and a mark that asks the container to drop it.
//
// Threads: widgets are configured and given input on the game (input) thread and
// drawn on the main thread. The flags are atomic; texts are replaced and read
// under `textMutex`, which ranks below every container lock: a thread holding it
// calls no container operation.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/non_copyable.h"
#include "gui/input_listener.h"

class ComponentContainer;
class Renderer;

// How a component reaches the container that shows it. The container empties
// the link when it goes, so a component that outlives its container (also one
// that was removed from it earlier) never reaches a destroyed container.
struct ContainerLink {
    explicit ContainerLink(ComponentContainer* owner) : container(owner) {}
    std::atomic<ComponentContainer*> container;
};

class GUIComponent : public InputListener, vorrak::NonCopyable {
public:
    GUIComponent();
    ~GUIComponent() override;

    virtual void draw(Renderer& renderer) = 0;
    // What the pointer opened from this widget and the widget draws itself (a
    // box describing the hovered entry): drawn once every component of the
    // container has drawn, so it lies over every panel, as a tooltip does.
    // Main thread, in the same frame as draw and after it.
    virtual void drawOpened(Renderer&) {}
    virtual void setEnabled(bool value);
    virtual void setWidth(int width);
    virtual void setHeight(int height);
    virtual void setX(int x);
    virtual void setY(int y);
    virtual void setPosition(int x, int y);

    // Enabled, visible and not marked: only such components get input.
    bool isActive() const;
    bool isEnabled() const { return enabled; }
    int getX() const { return bounds.x; }
    int getY() const { return bounds.y; }
    int getWidth() const { return bounds.w; }
    int getHeight() const { return bounds.h; }
    SDL_Rect const& getBounds() const { return bounds; }
    // Truncates toward zero, then goes through the virtual setters.
    void setSize(float width, float height);
    void centerOn(int centerX, int y, bool yIsTop);
    // Half-open: the right and bottom edges lie outside.
    bool contains(int x, int y) const;

    bool hasTooltipText() const;
    std::string getTooltipText() const;
    void setTooltipText(std::string const& text);

    ComponentContainer* getParent() const;
    // Final: nothing clears the mark. The container drops the component after its
    // next frame; a widget never removes itself directly.
    void markForRemoval();
    bool isMarkedForRemoval() const { return markedForRemoval; }
    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }

protected:
    std::atomic<bool> markedForRemoval{false};
    SDL_Rect bounds{0, 0, 32, 32};
    std::atomic<bool> enabled{true};
    std::atomic<bool> visible{true};
    std::string tooltipText;
    mutable std::mutex textMutex;

private:
    friend class ComponentContainer;
    // Set by the container that adds the component (the last one wins).
    std::atomic<std::shared_ptr<ContainerLink>> parent;
};
