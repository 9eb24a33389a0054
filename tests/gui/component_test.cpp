// Components and containers: geometry, dispatch order, removal after a frame,
// the overlay and the hover tooltip.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "engine/frame_lock.h"
#include "gui/component_container.h"
#include "gui_environment.h"
#include "gui/tooltip.h"
#include "gui_test_support.h"

using vorrak::testing::FakeClock;
using vorrak::testing::ProbeComponent;

// A fresh component is a 32 x 32 box at the origin, enabled, visible and without a parent; the
// rest of the test changes that box step by step, so the order of the calls matters.
TEST(GUIComponent, DefaultsAndGeometry) {
    ProbeComponent c;
    EXPECT_EQ(c.getX(), 0);
    EXPECT_EQ(c.getY(), 0);
    EXPECT_EQ(c.getWidth(), 32);
    EXPECT_EQ(c.getHeight(), 32);
    EXPECT_TRUE(c.isEnabled());
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(c.isActive());
    EXPECT_FALSE(c.hasTooltipText());
    EXPECT_EQ(c.getParent(), nullptr);

    c.setPosition(10, 20);
    // Sizes come in as floats and are cut to whole pixels: 30.9 x 40.2 becomes 30 x 40. From (10,
    // 20) the box then covers x 10 to 39 and y 20 to 59.
    c.setSize(30.9f, 40.2f);
    struct Case {
        int x, y;
        bool inside;
    };
    // The left and top edges belong to the box, the right and bottom ones do not, so two boxes
    // that touch never both contain the same point.
    for (Case k : {Case{10, 20, true}, Case{39, 59, true}, Case{40, 20, false}, Case{10, 60, false},
                   Case{9, 20, false}, Case{10, 19, false}}) {
        EXPECT_EQ(c.contains(k.x, k.y), k.inside) << k.x << "," << k.y;
    }
    // With no width there is no point inside, not even the component's own corner.
    c.setSize(0.0f, 40.0f);
    EXPECT_FALSE(c.contains(10, 20));

    c.setSize(31.9f, 32.7f);
    EXPECT_EQ(c.getWidth(), 31);
    EXPECT_EQ(c.getHeight(), 32);
    // The cut goes toward zero, not down: -1.9 gives -1 and -0.5 gives 0. A negative size is
    // stored as it is and not raised to zero.
    c.setSize(-1.9f, -0.5f);
    EXPECT_EQ(c.getWidth(), -1);
    EXPECT_EQ(c.getHeight(), 0);

    c.setSize(33.0f, 21.0f);
    // Half the size is a whole-number division: 33 / 2 is 16, so x is 100 - 16 = 84, and 21 / 2 is
    // 10, so y is 50 - 10 = 40. With the last argument true only x is centred and y is taken as
    // the top edge.
    c.centerOn(100, 50, false);
    EXPECT_EQ(c.getX(), 84);
    EXPECT_EQ(c.getY(), 40);
    c.centerOn(100, 50, true);
    EXPECT_EQ(c.getY(), 50);
}

// The moving operations go through the virtual setters, so widgets see every change.
TEST(GUIComponent, MovingGoesThroughTheVirtualSetters) {
    // Both overrides distort the value they pass on, so a move or resize that wrote the fields
    // directly would show up as the undistorted number.
    struct Watcher : ProbeComponent {
        void setX(int x) override { ProbeComponent::setX(x + 1000); }
        void setHeight(int h) override { ProbeComponent::setHeight(h * 2); }
    } w;
    w.setPosition(5, 6);
    EXPECT_EQ(w.getX(), 1005);
    w.centerOn(100, 0, true);
    // The width is still the default 32, so the centred x is 100 - 16 = 84, and the override makes
    // 1084 of it.
    EXPECT_EQ(w.getX(), 100 - 16 + 1000);
    w.setSize(10.0f, 10.0f);
    EXPECT_EQ(w.getHeight(), 20);
}

// Without a parent there is nobody to ask for a cleanup, so marking has to manage with a null
// parent. The mark alone is enough to make the component inactive.
TEST(GUIComponent, MarkWithoutContainerOnlySetsTheMark) {
    ProbeComponent c;
    c.markForRemoval();
    EXPECT_TRUE(c.isMarkedForRemoval());
    EXPECT_FALSE(c.isActive());
}

TEST(ComponentContainer, OffersEventsInOrderUntilOneConsumes) {
    ComponentContainer container;
    EXPECT_FALSE(container.handleKeyDown(SDLK_a));  // empty: nothing consumed

    auto first = std::make_shared<ProbeComponent>("first", false);
    auto second = std::make_shared<ProbeComponent>("second", true);
    auto third = std::make_shared<ProbeComponent>("third", true);
    // The order of adding is the order in which events are offered, which the expectations below
    // depend on.
    for (auto const& c : {first, second, third}) container.addComponent(c);
    EXPECT_EQ(first->getParent(), &container);

    EXPECT_TRUE(container.handleKeyDown(SDLK_a));
    EXPECT_TRUE(container.handleMouseButtonDown(1, 5, 5));
    EXPECT_TRUE(container.handleMouseWheel(-1));
    EXPECT_TRUE(container.handleTextInput("x"));
    // Comparing the whole list also rules out a double offer. The first component declines each
    // event and so passes it on; the second consumes each, so the third hears of none.
    std::vector<std::string> const all{"key", "button", "wheel", "text"};
    EXPECT_EQ(first->calls, all);
    EXPECT_EQ(second->calls, all);
    EXPECT_TRUE(third->calls.empty());
}

TEST(ComponentContainer, InactiveComponentsGetNoInput) {
    struct Case {
        char const* what;
        // Lambdas without captures convert to this plain function pointer, so each case can carry
        // its own way of switching a component off.
        void (*makeInactive)(ProbeComponent&);
    };
    for (Case k : {Case{"disabled", [](ProbeComponent& c) { c.setEnabled(false); }},
                   Case{"invisible", [](ProbeComponent& c) { c.setVisible(false); }},
                   Case{"marked", [](ProbeComponent& c) { c.markForRemoval(); }}}) {
        // Each case gets a new container, since a disabled or marked component left over from the
        // case before would blur the result.
        ComponentContainer container;
        auto skipped = std::make_shared<ProbeComponent>("skipped", true);
        auto next = std::make_shared<ProbeComponent>("next", true);
        container.addComponent(skipped);
        container.addComponent(next);
        // The skipped component would consume whatever it was offered, so the next one can only
        // record its two calls, key and motion, if the first was passed over.
        k.makeInactive(*skipped);
        EXPECT_TRUE(container.handleKeyDown(SDLK_a)) << k.what;
        EXPECT_TRUE(container.handleMouseMotion(1, 1)) << k.what;
        EXPECT_TRUE(skipped->calls.empty()) << k.what;
        EXPECT_EQ(next->calls.size(), 2u) << k.what;
    }
}

TEST(ComponentContainer, RemovalKeepsOrderAndIgnoresStrangers) {
    ComponentContainer container;
    auto a = std::make_shared<ProbeComponent>("a");
    auto b = std::make_shared<ProbeComponent>("b");
    container.addComponent(a);
    container.addComponent(b);
    // Adding the same component twice is allowed and keeps both entries, so the list is now a, b,
    // a.
    container.addComponent(a);
    // A component that was never added matches nothing by identity, and the list stays at three
    // entries.
    container.removeComponent(std::make_shared<ProbeComponent>());
    EXPECT_EQ(container.getComponents().size(), 3u);
    // Only the first matching entry goes: a, b, a becomes b, a, with the others still in their
    // order.
    container.removeComponent(a);
    auto left = container.getComponents();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], b);
    EXPECT_EQ(left[1], a);
    EXPECT_EQ(a->getParent(), &container);  // a removed component keeps its parent
    container.removeAllComponents();
    EXPECT_TRUE(container.getComponents().empty());
}

TEST(ComponentContainer, MarkedComponentsLeaveAtTheCleanupAfterADraw) {
    ComponentContainer container;
    auto a = std::make_shared<ProbeComponent>("a");
    auto b = std::make_shared<ProbeComponent>("b");
    auto c = std::make_shared<ProbeComponent>("c");
    for (auto const& x : {a, b, c}) container.addComponent(x);
    // Marking does two things here: it sets the flag and asks the parent container for a cleanup,
    // which the next updateTooltip carries out.
    b->markForRemoval();
    EXPECT_EQ(container.getComponents().size(), 3u);  // stays until a cleanup runs
    container.updateTooltip();                        // what every draw ends with
    auto left = container.getComponents();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], a);
    EXPECT_EQ(left[1], c);

    // A mark made before the component was added schedules nothing: it leaves at
    // the first cleanup some other component asks for.
    auto early = std::make_shared<ProbeComponent>("early");
    early->markForRemoval();
    container.addComponent(early);
    container.updateTooltip();
    // The list holds a, c and the early one. No cleanup was asked for since the last one, so the
    // marked component is still counted.
    EXPECT_EQ(container.getComponents().size(), 3u);
    a->markForRemoval();
    container.updateTooltip();
    // Once a cleanup runs it sweeps out every marked component, not just the one that asked for
    // it, so a and the early one leave together.
    EXPECT_EQ(container.getComponents(), (std::vector<std::shared_ptr<GUIComponent>>{c}));
}

// Handlers may change the container that is dispatching to them.
TEST(ComponentContainer, HandlersMayChangeTheirContainer) {
    ComponentContainer container;
    auto added = std::make_shared<ProbeComponent>("added", true);
    // This handler makes the list grow and marks itself while the container is still walking
    // through it. It returns false so that the walk goes on past it, which is where a newly added
    // component would wrongly be reached.
    struct Changer : ProbeComponent {
        ComponentContainer* container = nullptr;
        std::shared_ptr<GUIComponent> toAdd;
        bool handleKeyDown(SDL_Keycode key) override {
            ProbeComponent::handleKeyDown(key);
            container->addComponent(toAdd);
            markForRemoval();
            return false;
        }
    };
    auto changer = std::make_shared<Changer>();
    changer->container = &container;
    changer->toAdd = added;
    container.addComponent(changer);
    EXPECT_FALSE(container.handleKeyDown(SDLK_a));  // the new component is first asked next time
    EXPECT_TRUE(added->calls.empty());
    // The changer is still listed, as no cleanup has run, but its mark makes it inactive. It is
    // therefore skipped and does not add the component a second time, and the added one consumes
    // the key.
    EXPECT_TRUE(container.handleKeyDown(SDLK_a));
    EXPECT_EQ(added->calls.size(), 1u);
}

// A component can outlive its container through its shared pointer. The container must therefore
// clear the parent of the components it holds and also of those removed earlier, which still point
// to it.
TEST(ComponentContainer, ContainerGoneLeavesNoDanglingParent) {
    auto held = std::make_shared<ProbeComponent>();
    auto removed = std::make_shared<ProbeComponent>();
    {
        ComponentContainer container;
        container.addComponent(held);
        container.addComponent(removed);
        container.removeComponent(removed);
        EXPECT_EQ(removed->getParent(), &container);
    }
    for (auto const& c : {held, removed}) {
        EXPECT_EQ(c->getParent(), nullptr);
        c->markForRemoval();  // must not reach the destroyed container
    }
}

// Three 32 x 32 components stand in one row, so a pointer at x 5 is over the left one, at 105 over
// the right one and at 205 over the one without tooltip text. None of them consumes motion. The
// clock is declared first and so outlives the container, which keeps time frozen for the whole
// test.
class HoverTooltip : public ::testing::Test {
protected:
    FakeClock clock;
    ComponentContainer container;
    std::shared_ptr<ProbeComponent> left = std::make_shared<ProbeComponent>("left");
    std::shared_ptr<ProbeComponent> right = std::make_shared<ProbeComponent>("right");
    std::shared_ptr<ProbeComponent> plain = std::make_shared<ProbeComponent>("plain");

    void SetUp() override {
        left->setPosition(0, 0);
        left->setTooltipText("left tip");
        right->setPosition(100, 0);
        right->setTooltipText("right tip");
        plain->setPosition(200, 0);
        for (auto const& c : {left, right, plain}) container.addComponent(c);
    }

    std::string shownText() {
        // The cast gives null both for no overlay and for an overlay of another kind, so an empty
        // string means that no tooltip is showing.
        auto tooltip = std::dynamic_pointer_cast<Tooltip>(container.getOverlay());
        return tooltip ? tooltip->getText() : std::string();
    }
};

TEST_F(HoverTooltip, ShowsAfterThePointerRestedHalfASecond) {
    container.handleMouseMotion(5, 5);
    // One millisecond short of the wait; the single millisecond added below reaches exactly 500
    // and must be enough.
    clock.advanceMilliseconds(499);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
    clock.advanceMilliseconds(1);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "left tip");

    // Moving within the same component keeps it; onto another closes it and arms anew.
    container.handleMouseMotion(6, 6);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "left tip");
    // The move to the other component closes the old tooltip and starts a new wait, so nothing
    // shows until another 500 ms have passed.
    container.handleMouseMotion(105, 5);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
    clock.advanceMilliseconds(500);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "right tip");

    // Onto a place without tooltip text: closed, and nothing comes back.
    container.handleMouseMotion(205, 5);
    clock.advanceMilliseconds(1000);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
}

TEST_F(HoverTooltip, EveryMotionRestartsTheWait) {
    container.handleMouseMotion(5, 5);
    clock.advanceMilliseconds(400);
    container.handleMouseMotion(6, 5);
    // By now 800 ms have gone by since the first motion but only 400 since the second, so nothing
    // may show. The last 100 ms complete the wait counted from the second motion.
    clock.advanceMilliseconds(400);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
    clock.advanceMilliseconds(100);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "left tip");
}

TEST_F(HoverTooltip, AClickCancelsAPendingTooltipAndTheNextMotionClosesAShownOne) {
    container.handleMouseMotion(5, 5);
    // The click drops the wait that the motion began, so even 600 ms later no tooltip comes up.
    container.handleMouseButtonDown(1, 5, 5);
    clock.advanceMilliseconds(600);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);

    container.handleMouseMotion(5, 5);
    clock.advanceMilliseconds(500);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "left tip");
    container.handleMouseButtonDown(1, 5, 5);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "left tip");  // survives the click
    container.handleMouseMotion(5, 5);   // but not the next motion, even in place
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
    // The motion that closed the tooltip also began a new wait, so resting in place brings it
    // back.
    clock.advanceMilliseconds(500);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "left tip");

    // A click that opened another screen: the pointer comes back elsewhere, over
    // nothing with tooltip text, and the tooltip still goes.
    container.handleMouseButtonDown(1, 5, 5);
    container.handleMouseMotion(205, 5);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
    clock.advanceMilliseconds(1000);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
}

TEST_F(HoverTooltip, TheLaterOfOverlappingComponentsWinsAndConsumersNeverArm) {
    // Left and right now cover the same spot. Right was added later, and its text is the one
    // shown.
    right->setPosition(0, 0);
    container.handleMouseMotion(5, 5);
    clock.advanceMilliseconds(500);
    container.updateTooltip();
    EXPECT_EQ(shownText(), "right tip");

    // A container of its own keeps the fixture's components out of it: the consumer is the only
    // one asked. As it consumes the motion, no wait begins, however long the clock runs.
    ComponentContainer other;
    auto consumer = std::make_shared<ProbeComponent>("consumer", true);
    consumer->setTooltipText("never");
    other.addComponent(consumer);
    EXPECT_TRUE(other.handleMouseMotion(5, 5));
    clock.advanceMilliseconds(1000);
    other.updateTooltip();
    EXPECT_EQ(other.getOverlay(), nullptr);
}

// Any component can serve as the overlay, not only a tooltip. This one would consume a key, so the
// false result shows that it was never asked.
TEST_F(HoverTooltip, AnOverlayGetsNoInputAndLeavesWhenMarked) {
    auto popup = std::make_shared<ProbeComponent>("popup", true);
    container.setTooltip(popup);
    EXPECT_EQ(popup->getParent(), &container);
    EXPECT_FALSE(container.handleKeyDown(SDLK_a));
    EXPECT_TRUE(popup->calls.empty());
    // Motion over places without tooltip text keeps it.
    container.handleMouseMotion(205, 5);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), popup);
    // Passing over a component with tooltip text closes it.
    container.handleMouseMotion(5, 5);
    container.updateTooltip();
    EXPECT_EQ(container.getOverlay(), nullptr);
}

namespace {
// A component whose draw blocks with the frame lock "released", as an ERROR
// logged while drawing does for its modal box.
class BlockingDraw : public ProbeComponent {
public:
    void draw(Renderer&) override {
        // The flag is raised before the wait, so the test knows that the container is in the
        // middle of its draw when it starts the input thread.
        drawing = true;
        // The pause leaves the input thread time to start and to contend for the locks while the
        // draw is held up.
        vorrak::sleepUnlocked(std::chrono::milliseconds(300));
    }
    // Atomic because the drawing thread writes it while the test's own thread polls it.
    std::atomic<bool> drawing{false};
};
}  // namespace

// The drawing thread holds a container's component lock while a component
// waits; the input thread takes the frame lock and then that component lock.
// Neither may wait for the other forever: the wait keeps the frame lock.
TEST(ComponentContainer, AWaitDuringADrawCannotDeadlockWithInput) {
    vorrak::testing::GuiEnvironment env;
    ComponentContainer container;
    auto blocking = std::make_shared<BlockingDraw>();
    container.addComponent(blocking);
    // The explicit launch policy forces a real thread; a deferred call would not run until someone
    // waited for it, and the loop below would spin forever.
    auto drawing = std::async(std::launch::async, [&] {
        std::lock_guard frame(vorrak::frameLock());
        container.drawComponents(env.renderer());
    });
    while (!blocking->drawing) std::this_thread::yield();
    auto input = std::async(std::launch::async, [&] {
        // Both threads take the frame lock before they touch the container. This shared order is
        // what keeps them from blocking each other.
        std::lock_guard frame(vorrak::frameLock());
        container.addComponent(std::make_shared<ProbeComponent>("late"));
    });
    // The input thread is only waited for once drawing has finished, so a deadlock is reported
    // after five seconds and the worst case takes about ten.
    bool const finished = drawing.wait_for(std::chrono::seconds(5)) == std::future_status::ready &&
                          input.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        // The two threads wait for each other for good; nothing can end them.
        std::fprintf(stderr, "Deadlock between drawing and input\n");
        // Leaving the function normally would run the destructors of the two futures, which block
        // until their threads end. Ending the process at once is the only way out that does not
        // hang as well.
        std::_Exit(1);
    }
    EXPECT_EQ(container.getComponents().size(), 2u);
}
