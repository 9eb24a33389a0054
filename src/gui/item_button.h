// One row of an item list: its picture and name, grey while selected, and the
// item's description while the pointer is over it. Also the spell row of the
// spell lists, an icon label in the colour of the spell's school.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "ability/spell_id.h"
#include "gui/gui_component.h"
#include "gui/icon_label.h"

class Item;
class ItemDescription;

namespace vorrak::GUI {

class ItemButton : public GUIComponent {
public:
    explicit ItemButton(std::shared_ptr<Item> const& item);

    void setOnClick(std::function<void()> action) { onClick = std::move(action); }
    void setSelected(bool value) { selected = value; }
    bool isSelected() const { return selected; }
    std::shared_ptr<Item> const& getItem() const { return item; }
    std::shared_ptr<ItemDescription> getDescription() const;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

private:
    void closeDescription();

    std::shared_ptr<Item> const item;
    std::atomic<bool> hovered{false};
    std::atomic<bool> selected{false};
    std::function<void()> onClick;
    mutable std::mutex descriptionMutex;
    std::shared_ptr<ItemDescription> description;
};

}  // namespace vorrak::GUI

class SpellButton : public vorrak::GUI::IconLabel {
public:
    explicit SpellButton(vorrak::ability::SpellID::Enum id);
};
