#include "gui/component_container.h"

#include <algorithm>
#include <utility>

#include "engine/clock.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "graphics/cached_layer.h"
#include "gui/gui_component.h"
#include "gui/tooltip.h"

ComponentContainer::ComponentContainer() : link(std::make_shared<ContainerLink>(this)) {}

ComponentContainer::~ComponentContainer() {
    // Components that others still hold must not reach this container any more.
    link->container = nullptr;
    std::lock_guard lock(componentsMutex);
    overlay.reset();
    hoveredComponent.reset();
}

void ComponentContainer::adopt(GUIComponent& component) { component.parent = link; }

template <typename Call>
bool ComponentContainer::dispatch(Call const& call) {
    std::vector<std::shared_ptr<GUIComponent>> copy;
    {
        std::lock_guard lock(componentsMutex);
        copy = components;
    }
    for (auto const& component : copy) {
        if (!component->isActive()) continue;
        if (call(*component)) return true;
    }
    return false;
}

bool ComponentContainer::handleKeyDown(SDL_Keycode key) {
    return dispatch([key](GUIComponent& c) { return c.handleKeyDown(key); });
}

bool ComponentContainer::handleMouseButtonDown(Uint8 button, int x, int y) {
    {
        // A click cancels a pending hover tooltip; one already shown stays.
        std::lock_guard lock(componentsMutex);
        hoveredComponent.reset();
    }
    return dispatch([&](GUIComponent& c) { return c.handleMouseButtonDown(button, x, y); });
}

bool ComponentContainer::handleMouseWheel(int delta) {
    return dispatch([delta](GUIComponent& c) { return c.handleMouseWheel(delta); });
}

bool ComponentContainer::handleTextInput(char const* text) {
    return dispatch([text](GUIComponent& c) { return c.handleTextInput(text); });
}

bool ComponentContainer::handleMouseMotion(int x, int y) {
    std::vector<std::shared_ptr<GUIComponent>> copy;
    std::shared_ptr<GUIComponent> oldHovered;
    {
        std::lock_guard lock(componentsMutex);
        oldHovered = hoveredComponent.lock();
        hoveredComponent.reset();
        copy = components;
    }
    std::shared_ptr<GUIComponent> newHovered;
    for (auto const& component : copy) {
        if (!component->isActive()) continue;
        if (component->handleMouseMotion(x, y)) {
            // Consumed: the hover rule does not run for this event.
            return true;
        }
        if (component->hasTooltipText() && component->contains(x, y)) newHovered = component;
    }
    std::shared_ptr<GUIComponent> shownOverlay;
    std::shared_ptr<Tooltip> shownTooltip;
    {
        std::lock_guard lock(componentsMutex);
        if (newHovered) {
            hoveredComponent = newHovered;
            tooltipDue = vorrak::steadyNanoseconds() + tooltipDelayNanoseconds;
        }
        if (overlay && newHovered != oldHovered) shownOverlay = overlay;
        shownTooltip = std::dynamic_pointer_cast<Tooltip>(overlay);
    }
    // Leaving the component the overlay belongs to closes it.
    if (shownOverlay) shownOverlay->markForRemoval();
    // A hover tooltip also goes once the pointer is off its component: after a
    // click the hovered component is forgotten, and the pointer may come back
    // from a screen that the click opened over a place without tooltip text.
    if (shownTooltip) shownTooltip->handleMouseMotion(x, y);
    return false;
}

void ComponentContainer::addComponent(std::shared_ptr<GUIComponent> const& component) {
    if (!component) return;
    std::lock_guard lock(componentsMutex);
    components.push_back(component);
    adopt(*component);
}

void ComponentContainer::removeComponent(std::shared_ptr<GUIComponent> const& component) {
    std::lock_guard lock(componentsMutex);
    auto it = std::find(components.begin(), components.end(), component);
    if (it != components.end()) components.erase(it);
}

void ComponentContainer::removeAllComponents() {
    std::vector<std::shared_ptr<GUIComponent>> released;
    {
        std::lock_guard lock(componentsMutex);
        released.swap(components);
    }
    // Destroyed (when this held the last share) outside the lock.
}

void ComponentContainer::removeMarkedComponents() {
    if (!cleanupPending.exchange(false)) return;
    std::vector<std::shared_ptr<GUIComponent>> released;
    std::shared_ptr<GUIComponent> releasedOverlay;
    {
        std::lock_guard lock(componentsMutex);
        auto marked = [](std::shared_ptr<GUIComponent> const& c) { return c->isMarkedForRemoval(); };
        auto firstMarked = std::stable_partition(components.begin(), components.end(),
                                                 [&](auto const& c) { return !marked(c); });
        released.assign(std::make_move_iterator(firstMarked), std::make_move_iterator(components.end()));
        components.erase(firstMarked, components.end());
        if (overlay && overlay->isMarkedForRemoval()) releasedOverlay = std::move(overlay);
    }
}

void ComponentContainer::setTooltip(std::shared_ptr<GUIComponent> const& newOverlay) {
    std::shared_ptr<GUIComponent> previous;
    std::lock_guard lock(componentsMutex);
    previous = std::move(overlay);
    overlay = newOverlay;
    if (overlay) adopt(*overlay);
    // `previous` is released after the lock (declared before the guard).
}

void ComponentContainer::updateTooltip() {
    removeMarkedComponents();
    std::shared_ptr<GUIComponent> hovered;
    {
        std::lock_guard lock(componentsMutex);
        if (overlay) return;
        hovered = hoveredComponent.lock();
        if (!hovered) return;
        if (vorrak::steadyNanoseconds() < tooltipDue) {
            // Nothing else may draw again until then: the frame that opens it is asked for.
            vorrak::frameRequests().requestFrameAt(tooltipDue);
            return;
        }
    }
    auto tooltip = std::make_shared<Tooltip>(hovered);
    std::lock_guard lock(componentsMutex);
    if (overlay) return;
    overlay = tooltip;
    adopt(*overlay);
    // Made after this frame's drawing: the next one shows it.
    vorrak::frameRequests().requestFrame();
}

void ComponentContainer::drawComponents(Renderer& renderer) {
    {
        std::lock_guard lock(componentsMutex);
        // The components draw under this lock: a wait inside (an ERROR's box)
        // must not let the frame lock go.
        vorrak::InsideFrameLock inside;
        if (keptPictures) {
            std::vector<GUIComponent*> shown;
            shown.reserve(components.size());
            for (auto const& component : components)
                if (component->isVisible() && !component->isMarkedForRemoval()) shown.push_back(component.get());
            keptPictures->draw(renderer, shown.size(), [&](Renderer& r, size_t i) { shown[i]->draw(r); });
        } else {
            for (auto const& component : components) {
                if (component->isVisible() && !component->isMarkedForRemoval()) component->draw(renderer);
            }
        }
        for (auto const& component : components) {
            if (component->isVisible() && !component->isMarkedForRemoval()) component->drawOpened(renderer);
        }
        // A marked overlay is gone from this frame on: the cleanup below drops
        // it after the frame, and an idle screen might not draw the next one
        // for a while.
        if (overlay && !overlay->isMarkedForRemoval()) overlay->draw(renderer);
    }
    updateTooltip();
}

void ComponentContainer::clipKeptPictures(std::vector<SDL_Rect> parts) {
    std::lock_guard lock(componentsMutex);
    if (keptPictures) keptPictures->clipNextDraw(std::move(parts));
}

void ComponentContainer::setKeepComponentPictures(bool on) {
    std::lock_guard lock(componentsMutex);
    if (!on) {
        keptPictures.reset();
    } else if (!keptPictures) {
        keptPictures = std::make_unique<vorrak::graphics::CachedLayer>();
        keptPictures->setSteadyPiecesOnly(onlySteadyPictures);
    }
}

void ComponentContainer::setKeepOnlySteadyPictures(bool on) {
    std::lock_guard lock(componentsMutex);
    onlySteadyPictures = on;
    if (keptPictures) keptPictures->setSteadyPiecesOnly(on);
}

std::vector<std::shared_ptr<GUIComponent>> ComponentContainer::getComponents() const {
    std::lock_guard lock(componentsMutex);
    return components;
}

std::shared_ptr<GUIComponent> ComponentContainer::getOverlay() const {
    std::lock_guard lock(componentsMutex);
    return overlay;
}
