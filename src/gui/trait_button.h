// Two widgets that show a character trait: TraitButton, one row of a trait list
// (icon and name in the colour of the trait's group, brightened under the
// pointer, dark while another chosen trait locks it, grey while inactive), and
// TraitDescriptionBox, the panel that describes one trait (name, cost, a large
// icon and the description).
//
// The owner decides what a click means and which traits lock which; the button
// only keeps the list of locking traits and shows it. Input and the lock list
// run on the input thread, drawing on the main thread: what drawing reads of
// them (hovered, locked, the box's trait) is atomic.
#pragma once

#include <atomic>
#include <forward_list>
#include <functional>
#include <memory>

#include "creatures/trait_id.h"
#include "graphics/renderer.h"
#include "gui/gui_component.h"

class TraitDescriptionBox : public GUIComponent {
public:
    TraitDescriptionBox() = default;

    // Any player trait.
    void setTrait(TraitID::Enum trait);
    // NR_OF_PLAYER_TRAITS while no trait is shown.
    uint8_t getTrait() const { return trait; }
    void draw(Renderer& renderer) override;

private:
    std::atomic<uint8_t> trait{TraitID::NR_OF_PLAYER_TRAITS};
};

class TraitButton : public GUIComponent {
public:
    // Without a box, the button's tooltip describes the trait instead.
    TraitButton(TraitID::Enum trait, std::shared_ptr<TraitDescriptionBox> const& descriptionBox);

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setOnClick(std::function<void()> action) { onClick = std::move(action); }
    // Called when the pointer enters the row.
    void setOnHover(std::function<void()> action) { onHover = std::move(action); }
    TraitID::Enum getTrait() const { return trait; }

    void addLockingTrait(TraitID::Enum locking);
    // Removes every entry of the trait.
    void removeLockingTrait(TraitID::Enum locking);
    void clearLockingTraits();
    bool isLocked() const { return locked; }
    bool isHovered() const { return hovered; }
    FontSize getFontSize() const { return fontSize; }
    // The colour the row would be drawn in now.
    vorrak::graphics::Colour getDrawnColour() const;

private:
    TraitID::Enum const trait;
    std::atomic<bool> hovered{false};
    std::atomic<bool> locked{false};
    std::function<void()> onClick;
    std::function<void()> onHover;
    std::shared_ptr<TraitDescriptionBox> descriptionBox;
    // Newest first; duplicates allowed. Input thread only.
    std::forward_list<TraitID::Enum> lockingTraits;
    FontSize fontSize = 0;
};
