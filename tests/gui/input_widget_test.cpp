// The text input field, the key mapping row and the mouse cursor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ability/spell_profile.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/key_map_component.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/text_input_field.h"
#include "gui_environment.h"
#include "gui_test_support.h"

using vorrak::GUI::KeyMapComponent;
using vorrak::GUI::TextInputField;
using vorrak::testing::FakeClock;
using vorrak::testing::GuiEnvironment;

class TextField : public ::testing::Test {
protected:
    FakeClock clock;
    GuiEnvironment env;
};

TEST_F(TextField, LimitsAndRefusedCharacters) {
    struct Case {
        char const* name;
        size_t maxLength;
        std::vector<char const*> inputs;
        std::string expected;
    };
    for (Case const& k : {
             Case{"typed one by one", 3, {"a", "b", "c", "d"}, "abc"},
             Case{"one event may pass the limit", 3, {"abcd"}, "abcd"},
             Case{"a slash between letters", 10, {"a", "/", "b"}, "ab"},
             Case{"an event with a separator is refused whole", 10, {"a/b", "c\\d", "e"}, "e"},
         }) {
        TextInputField field("");
        field.setMaxLength(k.maxLength);
        int changes = 0;
        field.setOnChange([&](std::string const&) { ++changes; });
        for (char const* input : k.inputs) field.handleTextInput(input);
        EXPECT_EQ(field.getText(), k.expected) << k.name;
        EXPECT_EQ(static_cast<size_t>(changes), k.expected.empty() ? 0 : std::min(k.expected.size(), k.inputs.size()))
            << k.name;
    }

    // A taken input hands the field's place to the engine for the input
    // method's window; a refused one leaves the place handed before.
    TextInputField field("");
    field.setPosition(40, 60);
    field.handleTextInput("a");
    SDL_Rect const handed = gameEngine->getTextInputRect();
    EXPECT_EQ(handed.x, 40);
    EXPECT_EQ(handed.y, 60);
    EXPECT_EQ(handed.w, field.getWidth());
    EXPECT_EQ(handed.h, field.getHeight());
    field.setPosition(80, 90);
    field.handleTextInput("/");
    EXPECT_EQ(gameEngine->getTextInputRect().x, 40) << "a refused input moves nothing";
}

TEST_F(TextField, BackspaceRemovesOneCharacter) {
    struct Case {
        std::string text;
        std::string after;
        bool calls;
    };
    for (Case const& k : {Case{"abc", "ab", true}, Case{"caf\xC3\xA9", "caf", true}, Case{"\xE2\x82\xAC", "", true},
                          Case{"", "", false},
                          // only continuation bytes: nothing to cut, still reported
                          Case{"\x80\x80", "\x80\x80", true}}) {
        TextInputField field(k.text);
        std::vector<std::string> changes;
        field.setOnChange([&](std::string const& text) { changes.push_back(text); });
        EXPECT_TRUE(field.handleKeyDown(SDLK_BACKSPACE));
        EXPECT_EQ(field.getText(), k.after);
        EXPECT_EQ(changes.size(), k.calls ? 1u : 0u);
    }
    // A field nobody listens to (the end of a run's comment) edits all the same.
    TextInputField comment("ab");
    EXPECT_TRUE(comment.handleKeyDown(SDLK_BACKSPACE));
    comment.handleTextInput("c");
    EXPECT_EQ(comment.getText(), "ac");
}

TEST_F(TextField, NavigationKeysPassToLaterComponents) {
    ComponentContainer screen;
    auto field = std::make_shared<TextInputField>("name");
    auto ok = std::make_shared<Button>(SDLK_RETURN);
    int presses = 0;
    ok->setOnClick([&] { ++presses; });
    screen.addComponent(field);
    screen.addComponent(ok);
    EXPECT_TRUE(screen.handleKeyDown(SDLK_RETURN));
    EXPECT_EQ(presses, 1);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_TAB, SDLK_KP_ENTER, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_LEFT, SDLK_RIGHT,
                            SDLK_UP, SDLK_DOWN}) {
        EXPECT_FALSE(field->handleKeyDown(key)) << SDL_GetKeyName(key);
    }
    // Letters stop at the field: their characters come as text.
    EXPECT_TRUE(screen.handleKeyDown(SDLK_a));
    EXPECT_EQ(field->getText(), "name");
    EXPECT_TRUE(screen.handleTextInput("s"));
    EXPECT_EQ(field->getText(), "names");
}

TEST_F(TextField, DrawsTheTextAndABlinkingCaret) {
    TextInputField field("Ab");
    field.setPosition(10, 10);
    field.setSize(200.0f, 30.0f);
    std::vector<bool> caret;
    std::vector<std::vector<Uint8>> shown;
    for (int step = 0; step < 4; ++step) {
        env.frame([&](Renderer& r) { field.draw(r); });
        caret.push_back(field.isCaretShown());
        shown.emplace_back();
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 210; ++x) shown.back().push_back(env.pixel(x, y).r);
        clock.advanceMilliseconds(300);
    }
    // Toggled at the first frame, then once more than 500 ms have passed.
    EXPECT_EQ(caret, (std::vector<bool>{true, true, false, false}));
    // Each frame draws the caret as it stood before the frame turned it: off,
    // on, on, off.
    EXPECT_EQ(shown[1], shown[2]);
    EXPECT_EQ(shown[0], shown[3]);
    EXPECT_NE(shown[0], shown[1]);
    SDL_Color box = env.pixel(205, 35);
    EXPECT_EQ(box.r, 40);
    bool white = false;
    for (int x = 14; x < 60 && !white; ++x) {
        for (int y = 12; y < 38 && !white; ++y) white = env.pixel(x, y).r > 200;
    }
    EXPECT_TRUE(white) << "the text is drawn in white";
}

// While a field lives it asks the engine for the system's text input (typed
// letters, an input method's window), and gives the request back when it goes.
TEST_F(TextField, AsksForTextInputWhileItLives) {
    int const before = gameEngine->getTextInputRequests();
    {
        TextInputField field("Ab");
        EXPECT_EQ(gameEngine->getTextInputRequests(), before + 1);
    }
    EXPECT_EQ(gameEngine->getTextInputRequests(), before);
}

class KeyRow : public ::testing::Test {
protected:
    GuiEnvironment env;
    Preferences& preferences = gameEngine->preferences;

    void SetUp() override {
        for (auto const& [key, action] : preferences.getKeyMap()) preferences.unbindKey(key);
    }
    std::shared_ptr<KeyMapComponent> row(KeyAction::Enum action, int y) {
        auto r = std::make_shared<KeyMapComponent>(action);
        r->setPosition(0, y);
        return r;
    }
    void clickOn(KeyMapComponent& r) {
        r.handleMouseMotion(5, r.getY() + 5);
        r.handleMouseButtonDown(SDL_BUTTON_LEFT, 5, r.getY() + 5);
    }
};

TEST_F(KeyRow, CaptionAndSize) {
    auto r = row(KeyAction::OPEN_MAP, 0);
    EXPECT_EQ(r->getCaption().view(), "[KEY_OPEN_MAP]");
    EXPECT_EQ(r->getWidth(), 800);
    EXPECT_EQ(r->getHeight(), 32);
}

TEST_F(KeyRow, EscapeCancelsAndOtherKeysBind) {
    preferences.bindKey(SDLK_m, KeyAction::OPEN_MAP);
    auto r = row(KeyAction::OPEN_MAP, 0);
    clickOn(*r);
    EXPECT_TRUE(r->isCapturing());
    EXPECT_TRUE(r->handleKeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(r->isCapturing());
    EXPECT_EQ(preferences.getKeysFor(KeyAction::OPEN_MAP), std::vector<SDL_Keycode>{SDLK_m});

    // A press elsewhere ends a capture without a change.
    clickOn(*r);
    r->handleMouseMotion(5, 500);
    EXPECT_FALSE(r->handleMouseButtonDown(SDL_BUTTON_LEFT, 5, 500));
    EXPECT_FALSE(r->isCapturing());
    EXPECT_FALSE(r->handleKeyDown(SDLK_n));
    // Every row of the list hears Return; only the one under the pointer captures.
    EXPECT_FALSE(r->handleKeyDown(SDLK_RETURN));
    EXPECT_FALSE(r->isCapturing());

    // Return over the row starts capturing without binding itself.
    r->handleMouseMotion(5, 5);
    EXPECT_FALSE(r->handleKeyDown(SDLK_RETURN));
    EXPECT_TRUE(r->isCapturing());
    EXPECT_TRUE(r->handleKeyDown(SDLK_n));
    EXPECT_EQ(preferences.getKeysFor(KeyAction::OPEN_MAP), (std::vector<SDL_Keycode>{SDLK_m, SDLK_n}));
    EXPECT_EQ(r->getKeyNames(), "M, N");

    // With the engine gone there is nowhere to bind: the capture ends and nothing changes.
    clickOn(*r);
    std::unique_ptr<GameEngine> held = std::move(gameEngine);
    EXPECT_TRUE(r->handleKeyDown(SDLK_o));
    EXPECT_EQ(r->getKeyNames(), "");
    gameEngine = std::move(held);
    EXPECT_FALSE(r->isCapturing());
    EXPECT_EQ(preferences.getKeysFor(KeyAction::OPEN_MAP), (std::vector<SDL_Keycode>{SDLK_m, SDLK_n}));
}

TEST_F(KeyRow, ABoundKeyMovesAndAnActionKeepsFourKeys) {
    preferences.bindKey(SDLK_i, KeyAction::OPEN_INVENTORY);
    auto map = row(KeyAction::OPEN_MAP, 0);
    auto inventory = row(KeyAction::OPEN_INVENTORY, 32);
    clickOn(*map);
    map->handleKeyDown(SDLK_i);
    EXPECT_EQ(preferences.getKeyAction(SDLK_i), KeyAction::OPEN_MAP);
    EXPECT_EQ(inventory->getKeyNames(), "");

    for (SDL_Keycode key : {SDLK_a, SDLK_b, SDLK_c}) preferences.bindKey(key, KeyAction::OPEN_MAP);
    ASSERT_EQ(preferences.getKeysFor(KeyAction::OPEN_MAP).size(), 4u);
    clickOn(*map);
    map->handleKeyDown(SDLK_z);
    // Three earlier keys survive (the first three in the key map's order) and the new one.
    EXPECT_EQ(preferences.getKeysFor(KeyAction::OPEN_MAP), (std::vector<SDL_Keycode>{SDLK_a, SDLK_b, SDLK_c, SDLK_z}));
}

TEST_F(KeyRow, ArrowKeysScrollTheListBeforeTheyBind) {
    auto list = std::make_shared<ScrollableComponentList>();
    list->setPosition(0, 0);
    list->setHeight(100);
    std::vector<std::shared_ptr<KeyMapComponent>> rows;
    for (KeyAction::Enum action : {KeyAction::MOVE_LEFT, KeyAction::MOVE_UP, KeyAction::MOVE_RIGHT, KeyAction::MOVE_DOWN}) {
        rows.push_back(row(action, 0));
        list->addComponent(rows.back());
    }
    ComponentContainer screen;
    screen.addComponent(list);
    // Rows are 32 high: three show, at y 32, 64 and 96; capture the third.
    screen.handleMouseMotion(5, 100);
    screen.handleMouseButtonDown(SDL_BUTTON_LEFT, 5, 100);
    ASSERT_TRUE(rows[2]->isCapturing());
    screen.handleKeyDown(SDLK_DOWN);  // the list can scroll: it does, the row waits
    EXPECT_EQ(list->getFirstVisible(), 1u);
    EXPECT_TRUE(rows[2]->isCapturing());
    screen.handleKeyDown(SDLK_DOWN);  // at the end: the key reaches the row
    EXPECT_EQ(list->getFirstVisible(), 1u);
    EXPECT_FALSE(rows[2]->isCapturing());
    EXPECT_EQ(preferences.getKeyAction(SDLK_DOWN), KeyAction::MOVE_RIGHT);
}

TEST_F(KeyRow, DrawsCaptionAndKeysOrThePrompt) {
    preferences.bindKey(SDLK_m, KeyAction::OPEN_MAP);
    auto r = row(KeyAction::OPEN_MAP, 10);
    auto inkIn = [&](int x0, int x1, auto const& test) {
        for (int x = x0; x < x1; ++x) {
            for (int y = 10; y < 42; ++y) {
                if (test(env.pixel(x, y))) return true;
            }
        }
        return false;
    };
    env.frame([&](Renderer& rr) { r->draw(rr); });
    EXPECT_TRUE(inkIn(0, 250, [](SDL_Color p) { return p.b > 150 && p.r < 150; }));  // caption (128, 128, 200)
    EXPECT_TRUE(inkIn(266, 400, [](SDL_Color p) { return p.r > 100 && p.r == p.b; }));  // key names in grey
    clickOn(*r);
    env.frame([&](Renderer& rr) { r->draw(rr); });
    EXPECT_TRUE(inkIn(266, 500, [](SDL_Color p) { return p.r > 200 && p.g > 100 && p.b < 50; }));  // orange prompt
}

class Cursor : public ::testing::Test {
protected:
    void TearDown() override { MouseCursor::instance().clearDragged(); }
};

TEST_F(Cursor, DraggedEntries) {
    MouseCursor& cursor = MouseCursor::instance();
    auto spell = vorrak::ability::SpellID::REMOVE_TRAP;
    auto other = vorrak::ability::SpellID::ARCANE_STORM;
    EXPECT_FALSE(cursor.isDragging());
    cursor.toggleDraggedSpell(spell);
    EXPECT_TRUE(cursor.isDragging());
    cursor.toggleDraggedSpell(spell);
    EXPECT_FALSE(cursor.isDragging());
    cursor.toggleDraggedSpell(spell);
    cursor.toggleDraggedSpell(other);
    EXPECT_EQ(cursor.getDragged().getSpell(), other);

    // An item nobody else holds any more stays alive while it is dragged.
    auto owner = std::make_shared<int>(5);
    std::weak_ptr<int> watch = owner;
    std::shared_ptr<Item> item(owner, reinterpret_cast<Item*>(owner.get()));
    owner.reset();
    cursor.setDraggedItem(item);
    item.reset();
    EXPECT_TRUE(cursor.isDragging());
    EXPECT_FALSE(watch.expired());
    cursor.clearDragged();
    EXPECT_TRUE(watch.expired());

    // An entry whose item is gone is no drag at all.
    QuickBarSlot slot;
    {
        auto gone = std::make_shared<int>(1);
        slot.setItem(std::shared_ptr<Item>(gone, reinterpret_cast<Item*>(gone.get())));
    }
    cursor.setDragged(slot);
    EXPECT_FALSE(cursor.isDragging());
}

TEST_F(Cursor, PositionScalesToTheLogicalSize) {
    GuiEnvironment env(1600, 1200);
    MouseCursor& cursor = MouseCursor::instance();
    env.movePointer(400, 300);
    EXPECT_EQ(cursor.getPosition(), (Position2D<float>{400.0f, 300.0f}));  // no logical size
    SDL_RenderSetLogicalSize(env.renderer().getSDLRenderer(), 800, 600);
    EXPECT_EQ(cursor.getPosition(), (Position2D<float>{200.0f, 150.0f}));
    // Each axis by its own ratio, black bars left on: 800 x 400 over 1600 x 1200.
    SDL_RenderSetLogicalSize(env.renderer().getSDLRenderer(), 800, 400);
    EXPECT_FLOAT_EQ(cursor.getPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(cursor.getPosition().y, 100.0f);
}

// Screens warp the pointer from the game thread, and the window belongs to the
// main thread: the pointer moves at that thread's next pump of the events.
TEST_F(Cursor, AWarpWaitsForTheMainThreadsPump) {
    GuiEnvironment env;
    MouseCursor& cursor = MouseCursor::instance();
    env.movePointer(100, 100);
    cursor.warpTo(300.0f, 200.0f);
    EXPECT_EQ(cursor.getPosition(), (Position2D<float>{100.0f, 100.0f}));
    gameEngine->pumpEvents();
    EXPECT_EQ(cursor.getPosition(), (Position2D<float>{300.0f, 200.0f}));
}

TEST_F(Cursor, DrawsTheHandLastUnlessSomethingIsDragged) {
    GuiEnvironment env(800, 600, true);
    // The dragged spell's icon from this engine's pictures, not from those of
    // an engine an earlier test made and ended.
    vorrak::ability::SpellProfile::initializeSpells();
    MouseCursor& cursor = MouseCursor::instance();
    cursor.attach(gameRenderer, gameEngine.get());
    ASSERT_TRUE(cursor.hasHand());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    env.movePointer(100, 100);
    env.renderer().beginFrame();
    env.renderer().endFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(110, 110).r, 250);
    EXPECT_EQ(env.pixel(99, 99).r, 0);
    cursor.toggleDraggedSpell(vorrak::ability::SpellID::VIEW_INVISIBLE);
    env.renderer().beginFrame();
    env.renderer().endFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(110, 110).r, 0);
}

TEST_F(Cursor, WithoutAHandTheSystemPointerStays) {
    GuiEnvironment env;
    MouseCursor& cursor = MouseCursor::instance();
    cursor.attach(gameRenderer, gameEngine.get());
    EXPECT_FALSE(cursor.hasHand());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    env.movePointer(100, 100);
    env.renderer().beginFrame();
    env.renderer().endFrame();
    env.readScreen();
    EXPECT_EQ(env.pixel(110, 110).r, 0);
}

// A hand picture that exists but cannot be decoded leaves the system pointer:
// hiding it for a picture that never draws would leave the player no pointer.
TEST_F(Cursor, AHandThatCannotBeDecodedLeavesTheSystemPointer) {
    GuiEnvironment env;
    vorrak::testing::writeFile(std::filesystem::path("graphics") / MouseCursor::handPath, "not a picture");
    MouseCursor& cursor = MouseCursor::instance();
    cursor.attach(gameRenderer, gameEngine.get());
    EXPECT_FALSE(cursor.hasHand());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(QuickBarSlotTest, EqualityFollowsTheEntry) {
    using vorrak::ability::SpellID;
    auto spell = [](vorrak::ability::SpellID::Enum id) {
        QuickBarSlot slot;
        slot.setSpell(id);
        return slot;
    };
    auto holder = std::make_shared<int>(1);
    std::shared_ptr<Item> item(holder, reinterpret_cast<Item*>(holder.get()));
    QuickBarSlot withItem;
    withItem.setItem(item);
    QuickBarSlot expiredA;
    QuickBarSlot expiredB;
    {
        auto gone = std::make_shared<int>(2);
        std::shared_ptr<Item> goneItem(gone, reinterpret_cast<Item*>(gone.get()));
        expiredA.setItem(goneItem);
        expiredB.setItem(goneItem);
    }
    QuickBarSlot const empty;
    EXPECT_TRUE(spell(SpellID::MAGE_ARMOUR) == spell(SpellID::MAGE_ARMOUR));
    EXPECT_FALSE(spell(SpellID::MAGE_ARMOUR) == spell(SpellID::REVEAL_TRAPS));
    EXPECT_TRUE(withItem == withItem);
    EXPECT_TRUE(expiredA == expiredB);  // both lock to no object
    EXPECT_FALSE(empty == empty);       // an empty entry equals nothing
    EXPECT_FALSE(withItem == spell(SpellID::MAGE_ARMOUR));
    EXPECT_TRUE(expiredA.isEmpty());
    EXPECT_FALSE(spell(SpellID::MOONLIGHT).isEmpty());
    EXPECT_EQ(withItem.getItem(), item);
    EXPECT_EQ(withItem.getSpell(), std::nullopt);
}
