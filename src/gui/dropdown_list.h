// Picks one text out of a list: a caption, under it a value box with the current
// choice, and after a click on the box an opened list of all choices, handed to
// the container as its overlay so that it lies on top of everything.
//
// The opened list holds its owner weakly and shows itself and takes input only
// while the owner lives; the owner's destructor closes it. The options are read
// and rewritten under the owner's text lock, so a pick never changes the current
// value under a draw.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/gui_component.h"

namespace vorrak::GUI {

class ComboListInternal;

class DropdownList : public GUIComponent, public std::enable_shared_from_this<DropdownList> {
public:
    // Made with make_shared. The choices must not be empty; a selected value that
    // is not among them shows the first choice.
    DropdownList(std::string caption, std::vector<std::string> const& choices, std::string const& selected);
    ~DropdownList() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    void setOnSelect(std::function<void(std::string const&)> action) { onSelect = std::move(action); }

    // Element 0 is the current value, the choices follow.
    std::vector<std::string> getOptions() const;
    std::string getValue() const;
    std::shared_ptr<ComboListInternal> getOpenList() const { return openList; }
    SDL_Rect getValueBox() const;

private:
    friend class ComboListInternal;
    void open();

    std::string caption;
    std::vector<std::string> options;
    std::atomic<bool> hovered{false};
    std::function<void(std::string const&)> onSelect;
    std::shared_ptr<ComboListInternal> openList;
    SDL_Rect valueBox{0, 0, 0, 0};
};

class ComboListInternal : public GUIComponent {
public:
    ComboListInternal(std::weak_ptr<DropdownList> owner, int lineHeight);
    ~ComboListInternal() override;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

    // The index into the owner's options that a click picks.
    size_t getHoveredOption() const { return hoveredOption; }
    int getLineHeight() const { return lineHeight; }

private:
    std::weak_ptr<DropdownList> owner;
    // Written by drawing (it follows the pointer), read by a press.
    std::atomic<size_t> hoveredOption{0};
    int lineHeight;
};

}  // namespace vorrak::GUI
