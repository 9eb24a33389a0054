// The scrollable list and the drop-down list, in a headless window.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/renderer.h"
#include "gui/dropdown_list.h"
#include "gui/scrollable_component_list.h"
#include "gui_environment.h"
#include "gui_test_support.h"

using vorrak::GUI::ComboListInternal;
using vorrak::GUI::DropdownList;
using vorrak::testing::FakeClock;
using vorrak::testing::GuiEnvironment;
using vorrak::testing::ProbeComponent;

namespace {

std::shared_ptr<ProbeComponent> item(int height, bool consumes = false) {
    auto probe = std::make_shared<ProbeComponent>("item", consumes);
    probe->setHeight(height);
    return probe;
}

}  // namespace

class ScrollList : public ::testing::Test {
protected:
    FakeClock clock;
    GuiEnvironment env;
    std::shared_ptr<ScrollableComponentList> list = std::make_shared<ScrollableComponentList>();

    void SetUp() override {
        list->setPosition(10, 100);
        list->setWidth(200);
        list->setHeight(100);
    }
    std::vector<int> shownTops() {
        std::vector<int> tops;
        for (auto const& c : list->getComponents()) tops.push_back(c->getY());
        return tops;
    }
};

TEST_F(ScrollList, ButtonsFollowTheScreenWidth) {
    EXPECT_EQ(list->getUpButton().getWidth(), 36);  // 800 / 22
    EXPECT_EQ(list->getDownButton().getHeight(), 36);
    EXPECT_FALSE(list->getUpButton().isVisible());
    EXPECT_FALSE(list->getDownButton().isVisible());
    EXPECT_EQ(list->getWidth(), 200);
}

TEST(ScrollListWide, ButtonsAre48OnWideScreens) {
    GuiEnvironment env(1280, 720);
    ScrollableComponentList list;
    EXPECT_EQ(list.getUpButton().getWidth(), 48);
}

// Only an arrow that can scroll is drawn: at the top of a longer list the down
// arrow (its picture right of the list's bottom), not the up one.
TEST_F(ScrollList, DrawsOnlyTheArrowsThatScroll) {
    for (int i = 0; i < 3; ++i) list->addComponent(item(40));
    env.frame([&](Renderer& r) { list->draw(r); });
    auto const lit = [&](auto const& button) {
        SDL_Color const p = env.pixel(button.getX() + button.getWidth() / 2, button.getY() + button.getHeight() / 2);
        return p.r != 0 || p.g != 0 || p.b != 0;
    };
    EXPECT_FALSE(lit(list->getUpButton()));
    EXPECT_TRUE(lit(list->getDownButton()));
}

TEST_F(ScrollList, LayoutPlacesItemsOneHeightDown) {
    for (int i = 0; i < 3; ++i) list->addComponent(item(40));
    EXPECT_EQ(shownTops(), (std::vector<int>{140, 180}));
    EXPECT_EQ(list->getShownCount(), 2u);
    EXPECT_TRUE(list->getDownButton().isVisible());
    EXPECT_FALSE(list->getUpButton().isVisible());
    EXPECT_EQ(list->getComponents().front()->getParent(), static_cast<ComponentContainer*>(list.get()));

    list->removeAllComponents();
    EXPECT_TRUE(list->isEmpty());
    EXPECT_TRUE(list->getComponents().empty()) << "nothing left shown or offered input";
    for (int i = 0; i < 5; ++i) list->addComponent(item(32));
    EXPECT_EQ(shownTops(), (std::vector<int>{132, 164, 196}));
    EXPECT_FALSE(list->isEmpty());
}

TEST_F(ScrollList, KeysScrollUntilTheEndThenReachTheItems) {
    std::vector<std::shared_ptr<ProbeComponent>> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(item(40, true));
        list->addComponent(items.back());
    }
    ComponentContainer screen;
    screen.addComponent(list);
    EXPECT_TRUE(screen.handleKeyDown(SDLK_DOWN));
    EXPECT_EQ(list->getFirstVisible(), 1u);
    EXPECT_TRUE(list->getUpButton().isVisible());
    EXPECT_TRUE(screen.handleKeyDown(SDLK_DOWN));
    EXPECT_EQ(list->getFirstVisible(), 2u);
    // The last item shows: the down button is hidden and disabled, and the next
    // Down goes to the shown items.
    EXPECT_FALSE(list->getDownButton().isVisible());
    EXPECT_FALSE(list->getDownButton().isEnabled());
    EXPECT_TRUE(items[2]->calls.empty());
    EXPECT_TRUE(screen.handleKeyDown(SDLK_DOWN));
    EXPECT_EQ(list->getFirstVisible(), 2u);
    EXPECT_EQ(items[2]->calls, std::vector<std::string>{"key"});

    // A new item shows the button again, still disabled: its key does nothing.
    list->addComponent(item(40));
    EXPECT_TRUE(list->getDownButton().isVisible());
    EXPECT_FALSE(list->getDownButton().isEnabled());
    screen.handleKeyDown(SDLK_DOWN);
    EXPECT_EQ(list->getFirstVisible(), 2u);
    // Scrolling up enables it again.
    EXPECT_TRUE(screen.handleKeyDown(SDLK_UP));
    EXPECT_EQ(list->getFirstVisible(), 1u);
    EXPECT_TRUE(list->getDownButton().isEnabled());

    list->removeAllComponents();
    EXPECT_EQ(list->getFirstVisible(), 0u);
    EXPECT_TRUE(list->getDownButton().isEnabled());
    EXPECT_FALSE(list->getDownButton().isVisible());
}

TEST_F(ScrollList, TheWheelScrollsOnlyOverTheList) {
    std::vector<std::shared_ptr<ProbeComponent>> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(item(40));
        list->addComponent(items.back());
    }
    // Over the up button's place beside the list: not hovered, nothing happens.
    list->handleMouseMotion(215, 110);
    EXPECT_FALSE(list->handleMouseWheel(1));
    EXPECT_EQ(list->getFirstVisible(), 0u);
    list->handleMouseMotion(20, 110);
    // Away from the player at the top: no scroll, still offered to the items.
    size_t const offered = items[0]->calls.size();
    list->handleMouseWheel(-1);
    EXPECT_EQ(list->getFirstVisible(), 0u);
    EXPECT_EQ(items[0]->calls.size(), offered + 1);
    list->handleMouseWheel(1);
    EXPECT_EQ(list->getFirstVisible(), 1u);
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_BUTTON}));
    list->handleMouseWheel(-1);
    EXPECT_EQ(list->getFirstVisible(), 0u);
}

TEST_F(ScrollList, OddItemsAndRemovals) {
    // An item as high as the list never shows; scrolling steps past it.
    list->addComponent(item(100));
    list->addComponent(item(30));
    EXPECT_EQ(list->getShownCount(), 0u);
    EXPECT_TRUE(list->getDownButton().isVisible());
    list->getDownButton().click();
    EXPECT_EQ(list->getShownCount(), 1u);

    // Removing a stranger lays nothing out; removing a real item does.
    auto shown = list->getComponents().front();
    shown->setPosition(0, 0);
    list->removeComponent(std::make_shared<ProbeComponent>());
    EXPECT_EQ(shown->getY(), 0);
    list->removeComponent(list->getComponents().front());
    // firstVisible now lies past the end: nothing shows, up recovers.
    EXPECT_EQ(list->getItemCount(), 1u);
    EXPECT_EQ(list->getShownCount(), 0u);
    EXPECT_TRUE(list->getUpButton().isVisible());
    EXPECT_FALSE(list->getDownButton().isVisible());
}

TEST_F(ScrollList, ItemsGetNoTextAndKeepTheirSlotWhenMarked) {
    auto field = item(30, true);
    list->addComponent(field);
    ComponentContainer screen;
    screen.addComponent(list);
    EXPECT_FALSE(screen.handleTextInput("a"));
    EXPECT_TRUE(field->calls.empty());

    auto second = item(30);
    list->addComponent(second);
    field->markForRemoval();
    env.frame([&](Renderer& r) { list->draw(r); });
    EXPECT_EQ(list->getComponents(), (std::vector<std::shared_ptr<GUIComponent>>{second}));
    EXPECT_EQ(second->getY(), 100 + 60);
    list->layoutItems();
    EXPECT_EQ(second->getY(), 100 + 60);  // the marked item keeps its slot
}

TEST_F(ScrollList, SetEnabledReachesItemsAndButtons) {
    auto a = item(30);
    list->addComponent(a);
    list->setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(list->getUpButton().isEnabled());
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(ScrollList, ButtonsAreDrawnBesideTheList) {
    for (int i = 0; i < 4; ++i) list->addComponent(item(40));
    list->getDownButton().click();
    env.frame([&](Renderer& r) { list->draw(r); });
    // Up at (x + w, y) at 200/255 of its picture; down half a button below the
    // bottom, still highlighted by its click.
    EXPECT_EQ(env.pixel(210 + 5, 100 + 5).g, 156);
    EXPECT_EQ(env.pixel(210 + 5, 200 + 18 + 5).r, 200);
    EXPECT_EQ(env.pixel(210 + 5, 200 + 5).r, 0);
}

class Dropdown : public ::testing::Test {
protected:
    FakeClock clock;
    GuiEnvironment env;
    ComponentContainer screen;
    std::shared_ptr<DropdownList> dropdown =
        std::make_shared<DropdownList>("Language", std::vector<std::string>{"first", "second", "third"}, "second");
    std::vector<std::string> picks;

    void SetUp() override {
        dropdown->setPosition(100, 100);
        dropdown->setOnSelect([this](std::string const& value) { picks.push_back(value); });
        screen.addComponent(dropdown);
        draw();
    }
    void draw() {
        env.frame([&](Renderer& r) { screen.drawComponents(r); });
    }
    int line() { return env.renderer().measureText("second", 4, 0).height; }
    // The middle of row i of the opened list (row 0 lies over the value box).
    int rowY(int i) { return 100 + line() * (i + 1) + line() / 2; }
    void openList() {
        screen.handleMouseMotion(110, rowY(0));
        ASSERT_TRUE(screen.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, rowY(0)));
        ASSERT_NE(dropdown->getOpenList(), nullptr);
    }
    void hoverRow(int i) {
        env.movePointer(110, rowY(i));
        draw();
    }
};

TEST_F(Dropdown, OptionsStartWithTheCurrentValue) {
    EXPECT_EQ(dropdown->getOptions(), (std::vector<std::string>{"second", "first", "second", "third"}));
    EXPECT_EQ(dropdown->getWidth(), 200);
    EXPECT_EQ(dropdown->getHeight(), 2 * line());
    DropdownList unknown("x", {"a", "b"}, "zzz");
    EXPECT_EQ(unknown.getOptions(), (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(Dropdown, PicksTheLastRowThePointerPassed) {
    env.takeSounds();
    openList();
    EXPECT_EQ(screen.getOverlay(), dropdown->getOpenList());
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_MOUSEOVER, SOUND_BUTTON}));
    hoverRow(3);  // "third"
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_MOUSEOVER}));
    EXPECT_EQ(dropdown->getOpenList()->getHeight(), 5 * line());
    // Highlighted: the current value always, and the row under the pointer.
    EXPECT_EQ(env.pixel(250, rowY(0)).r, 114);
    EXPECT_EQ(env.pixel(250, rowY(3)).r, 114);
    EXPECT_EQ(env.pixel(250, rowY(2)).r, 64);
    hoverRow(0);  // back onto the current value: it never becomes the pick
    EXPECT_TRUE(screen.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, rowY(0)));
    EXPECT_EQ(picks, std::vector<std::string>{"third"});
    EXPECT_EQ(dropdown->getValue(), "third");
    EXPECT_EQ(dropdown->getOpenList(), nullptr);
    draw();
    EXPECT_EQ(screen.getOverlay(), nullptr);
}

TEST_F(Dropdown, PressesThatCloseWithoutAPick) {
    // Only a left press on the value box opens the list.
    screen.handleMouseMotion(110, rowY(0));
    screen.handleMouseButtonDown(SDL_BUTTON_RIGHT, 110, rowY(0));
    EXPECT_EQ(dropdown->getOpenList(), nullptr);
    // Clicking without passing another row changes nothing.
    openList();
    EXPECT_TRUE(screen.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, rowY(2)));
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(dropdown->getValue(), "second");
    // A press of any button outside closes without a pick.
    openList();
    hoverRow(1);
    EXPECT_TRUE(screen.handleMouseButtonDown(SDL_BUTTON_RIGHT, 600, 500));
    EXPECT_EQ(dropdown->getOpenList(), nullptr);
    EXPECT_TRUE(picks.empty());
    // A right press inside picks like a left one.
    openList();
    hoverRow(1);
    EXPECT_TRUE(screen.handleMouseButtonDown(SDL_BUTTON_RIGHT, 110, rowY(1)));
    EXPECT_EQ(picks, std::vector<std::string>{"first"});
}

TEST_F(Dropdown, ClickingTheValueBoxWhileOpenSoundsTwiceAndCloses) {
    openList();
    env.takeSounds();
    clock.advanceMilliseconds(200);
    EXPECT_TRUE(screen.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, rowY(0)));
    EXPECT_EQ(env.takeSounds(), (std::vector<SoundID>{SOUND_BUTTON, SOUND_BUTTON}));
    EXPECT_EQ(dropdown->getOpenList(), nullptr);
}

TEST_F(Dropdown, AnEarlierConsumerKeepsItOpen) {
    ComponentContainer other;
    auto blocker = std::make_shared<ProbeComponent>("blocker", true);
    other.addComponent(blocker);
    other.addComponent(dropdown);
    env.frame([&](Renderer& r) { other.drawComponents(r); });
    dropdown->handleMouseMotion(110, rowY(0));
    dropdown->handleMouseButtonDown(SDL_BUTTON_LEFT, 110, rowY(0));
    EXPECT_TRUE(other.handleMouseButtonDown(SDL_BUTTON_LEFT, 600, 500));
    EXPECT_NE(dropdown->getOpenList(), nullptr);
}

// The options screen rebuilds itself while a list may be open: the opened list
// must never reach its destroyed owner.
TEST_F(Dropdown, AnOpenListOutlivingItsOwnerIsDroppedUnseen) {
    openList();
    std::shared_ptr<ComboListInternal> open = dropdown->getOpenList();
    screen.removeAllComponents();
    dropdown.reset();
    EXPECT_TRUE(open->isMarkedForRemoval());
    EXPECT_FALSE(open->handleMouseButtonDown(SDL_BUTTON_LEFT, 110, rowY(1)));
    // Drawn straight, as a frame already under way may still do, it shows nothing.
    env.frame([&](Renderer& r) { open->draw(r); });
    EXPECT_EQ(env.pixel(250, rowY(1)).r, 0);
    draw();  // draws nothing of it, then drops it
    EXPECT_EQ(screen.getOverlay(), nullptr);
    EXPECT_EQ(env.pixel(250, rowY(1)).r, 0);
}
