// Holds the widgets of one screen or compound widget: draws them and offers them
// input in insertion order, drops the ones that marked themselves for removal
// after the next frame, and shows one overlay on top of everything (the hover
// tooltip it makes itself, or a pop-up a widget hands it).
//
// Threads: drawing, the hover tooltip and the cleanup run on the main thread;
// input runs on the game thread; screen workers may add and remove components.
// `componentsMutex` guards the list, the hovered component, the overlay and the
// due time. It is held while components are drawn (a nested container takes its
// own inside its parent's: outer before inner) but never while an input handler
// runs: dispatch works on a copy of the list, so handlers may add, remove and
// mark components of the container that called them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <SDL_rect.h>

#include "gui/input_listener.h"

class GUIComponent;
class Renderer;
struct ContainerLink;

namespace vorrak::graphics {
class CachedLayer;
}

class ComponentContainer : public InputListener {
public:
    ComponentContainer();
    ~ComponentContainer() override;
    ComponentContainer(ComponentContainer const&) = delete;
    ComponentContainer& operator=(ComponentContainer const&) = delete;

    bool handleMouseMotion(int x, int y) override;
    bool handleKeyDown(SDL_Keycode key) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    bool handleMouseWheel(int delta) override;
    bool handleTextInput(char const* text) override;

    virtual void addComponent(std::shared_ptr<GUIComponent> const& component);
    virtual void removeComponent(std::shared_ptr<GUIComponent> const& component);
    virtual void removeAllComponents();

    // Takes no lock: a component calls it from inside its own handler or draw.
    void scheduleCleanup() { cleanupPending = true; }
    void removeMarkedComponents();
    // Replaces the overlay (empty removes it).
    void setTooltip(std::shared_ptr<GUIComponent> const& overlay);
    void updateTooltip();
    void drawComponents(Renderer& renderer);

    // Keeps the components' pictures from frame to frame, each drawn again only
    // when what it draws changed (the overlay is drawn every frame, on top).
    // For a screen whose widgets draw over a busy picture; off by default.
    void setKeepComponentPictures(bool on);
    // The kept pictures are made only of components that drew the same in two
    // frames running; one that just appeared or changed is drawn directly
    // (see CachedLayer::setSteadyPiecesOnly). For a screen of many widgets
    // whose first frame must cost no more than without kept pictures. Holds
    // for every layer this container keeps from now on.
    void setKeepOnlySteadyPictures(bool on);
    vorrak::graphics::CachedLayer const* getKeptPictures() const { return keptPictures.get(); }
    // Main thread, before drawComponents: the kept pictures of the next frame
    // go only into these rectangles (see CachedLayer::clipNextDraw).
    void clipKeptPictures(std::vector<SDL_Rect> parts);

    // For tests and compound widgets: a copy of the list, and the overlay.
    std::vector<std::shared_ptr<GUIComponent>> getComponents() const;
    std::shared_ptr<GUIComponent> getOverlay() const;

    // How long the pointer rests on a component before its tooltip shows.
    static constexpr int64_t tooltipDelayNanoseconds = 500'000'000;

private:
    template <typename Call>
    bool dispatch(Call const& call);
    void adopt(GUIComponent& component);

    // What components hold to reach this container; emptied by the destructor.
    std::shared_ptr<ContainerLink> link;

    std::vector<std::shared_ptr<GUIComponent>> components;
    mutable std::mutex componentsMutex;
    std::atomic<bool> cleanupPending{false};
    std::weak_ptr<GUIComponent> hoveredComponent;
    std::shared_ptr<GUIComponent> overlay;
    int64_t tooltipDue = 0;
    std::unique_ptr<vorrak::graphics::CachedLayer> keptPictures;  // main thread, under componentsMutex
    bool onlySteadyPictures = false;                               // under componentsMutex
};
