/*
 * Keeps a widget's rectangle and flags, guards its tooltip text and passes its removal request on.
 * The combined setters go through the virtual single ones, so an override of setX or setWidth sees
 * those changes too. The container is reached through a shared link that may be empty.
 */
#include "gui/gui_component.h"

#include "gui/component_container.h"

GUIComponent::GUIComponent() = default;
GUIComponent::~GUIComponent() = default;

void GUIComponent::setEnabled(bool value) { enabled = value; }
void GUIComponent::setWidth(int width) { bounds.w = width; }
void GUIComponent::setHeight(int height) { bounds.h = height; }
void GUIComponent::setX(int x) { bounds.x = x; }
void GUIComponent::setY(int y) { bounds.y = y; }

void GUIComponent::setPosition(int x, int y) {
    setX(x);
    setY(y);
}

bool GUIComponent::isActive() const { return enabled && visible && !markedForRemoval; }

void GUIComponent::setSize(float width, float height) {
    setWidth(static_cast<int>(width));
    setHeight(static_cast<int>(height));
}

void GUIComponent::centerOn(int centerX, int y, bool yIsTop) {
    // Uses the current size, so set that first: a width of 100 centred on 512 gives x = 462.
    setX(centerX - bounds.w / 2);
    setY(yIsTop ? y : y - bounds.h / 2);
}

bool GUIComponent::contains(int x, int y) const {
    return x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.w && y < bounds.y + bounds.h;
}

bool GUIComponent::hasTooltipText() const {
    std::lock_guard lock(textMutex);
    return !tooltipText.empty();
}

std::string GUIComponent::getTooltipText() const {
    std::lock_guard lock(textMutex);
    return tooltipText;
}

void GUIComponent::setTooltipText(std::string const& text) {
    std::lock_guard lock(textMutex);
    tooltipText = text;
}

ComponentContainer* GUIComponent::getParent() const {
    // The local handle keeps the link alive while it is read, even if another container replaces
    // it meanwhile.
    std::shared_ptr<ContainerLink> link = parent.load();
    return link ? link->container.load() : nullptr;
}

void GUIComponent::markForRemoval() {
    // Marked before the cleanup is scheduled, so that the cleanup finds the mark.
    markedForRemoval = true;
    if (ComponentContainer* container = getParent()) container->scheduleCleanup();
}
