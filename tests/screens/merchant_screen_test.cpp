// The merchant screen: buying and selling through the engine's own events, the
// rules of each action, a caught thief, and the screen laid out and drawn with
// the game's pictures at the two screen sizes players use most.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "../gui/gui_environment.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "engine/game_engine.h"
#include "engine/sound_ids.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/item_description.h"
#include "gui/item_slot.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "hud/hud_fixture.h"
#include "items/item_creation.h"
#include "items/item_figures.h"
#include "items/item_hero_fixture.h"
#include "items/item_ids.h"
#include "items/item_world.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/merchant_screen.h"
#include "creatures/player.h"
#include "items/inventory.h"
#include "items/item.h"
#include "world/tile_rules.h"

using vorrak::Merchant;
using vorrak::GameStates::MerchantScreen;
using vorrak::testing::clickUntil;
using vorrak::testing::eventually;
using vorrak::testing::ItemTestHero;
using vorrak::testing::plainItem;

namespace fg = vorrak::level::tiles::fg;

namespace {

// A merchant whose stock the test lays out.
std::unique_ptr<Merchant> merchantSelling(std::vector<std::shared_ptr<Item>> const& stock) {
    auto merchant = std::make_unique<Merchant>(1, vorrak::MerchantType::PEDDLER);
    merchant->getStock() = stock;
    return merchant;
}

void leftClick(vorrak::GUI::ItemSlot& slot) {
    slot.handleMouseButtonDown(SDL_BUTTON_LEFT, slot.getX() + 1, slot.getY() + 1);
}

// The screen on the engine of a headless game, driven by injected events.
class MerchantScreenEvents : public vorrak::testing::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        user = std::make_shared<ItemTestHero>();
        user->place({5, 5});
    }

    vorrak::testing::GuiEnvironment env{1024, 768};
    std::shared_ptr<ItemTestHero> user;
};

TEST_F(MerchantScreenEvents, BuyOneSellOneAndTheGoldMoves) {
    auto tofu = plainItem(ItemKind::FOOD_TOFU);
    auto merchant = merchantSelling({tofu});
    auto bread = user->carry(plainItem(ItemKind::FOOD_BREAD));
    user->gold = 100;
    auto screen = std::make_shared<MerchantScreen>(*user, *merchant, std::nullopt);
    gameEngine->pushState(screen);
    vorrak::testing::InputThread input;

    // Pick the tofu: the buy button shows its price of 10.
    ASSERT_TRUE(clickUntil(*screen->getMerchantSlots()[0], [&] { return screen->getBuyButton()->isVisible(); }));
    EXPECT_EQ(screen->getPrice(), 10);
    EXPECT_TRUE(screen->getBuyButton()->isEnabled());
    EXPECT_FALSE(screen->getStealButton()->isVisible()) << "no THIEVERY, no steal button";
    ASSERT_TRUE(clickUntil(*screen->getBuyButton(), [&] { return user->gold == 90; }));
    EXPECT_TRUE(user->inventory.contains(tofu));
    EXPECT_TRUE(merchant->getStock().empty());
    EXPECT_FALSE(user->goldFound);
    EXPECT_FALSE(screen->getBuyButton()->isVisible());

    // Sell the bread (worth 10): a quarter of its value.
    ASSERT_TRUE(clickUntil(*screen->getPlayerSlots()[0], [&] { return screen->getSellButton()->isVisible(); }));
    EXPECT_EQ(screen->getPrice(), 2);
    ASSERT_TRUE(clickUntil(*screen->getSellButton(), [&] { return user->gold == 92; }));
    EXPECT_FALSE(user->inventory.contains(bread));
    ASSERT_EQ(merchant->getStock().size(), 1u);
    EXPECT_EQ(merchant->getStock()[0], bread);
    EXPECT_EQ(screen->getGoldLabel()->getText(), ResourceManager::getString(StringID("[GOLD_PIECES]")) + "92");
    EXPECT_TRUE(eventually([&] { return screen->getMerchantSlots()[0]->getItem() == bread; }));

    // The back button closes the screen.
    auto back = std::dynamic_pointer_cast<Button>(screen->getComponents().back());
    ASSERT_TRUE(back);
    ASSERT_TRUE(clickUntil(*back, [&] { return gameEngine->getCurrentState() != screen; }));
}

TEST_F(MerchantScreenEvents, SellingSplitsStacksIdentifiesAndRepairs) {
    auto arrows = user->carry(plainItem(ItemKind::AMMO_ARROW_NORMAL));
    arrows->setCount(5);
    auto candles = user->carry(plainItem(ItemKind::CANDLE));
    candles->setCount(5);
    candles->setDurability(30);  // burnt down: a candle is not mended
    auto potion = user->carry(plainItem(ItemKind::POTION));
    auto pickaxe = user->carry(plainItem(ItemKind::TOOL_PICKAXE));
    pickaxe->setDurability(10);
    auto apple = user->carry(plainItem(ItemKind::FOOD_MAGIC_APPLE));
    auto merchant = merchantSelling({});
    MerchantScreen screen(*user, *merchant, std::nullopt);
    auto& slots = screen.getPlayerSlots();
    ASSERT_EQ(slots.size(), 44u);

    auto sell = [&](size_t slot) {
        leftClick(*slots[slot]);
        EXPECT_TRUE(screen.getSellButton()->isVisible());
        auto before = merchant->getStock();
        screen.getSellButton()->click();
        // The stock is sorted again after each sale: the new entry is the one not there before.
        for (auto const& item : merchant->getStock())
            if (std::find(before.begin(), before.end(), item) == before.end()) return item;
        return std::shared_ptr<Item>();
    };
    // Ammunition goes as a whole stack: (int)(2 x 5 x 0.25) = 2.
    EXPECT_EQ(sell(0), arrows);
    EXPECT_EQ(user->gold, 2);
    // Candles one at a time.
    auto candle = sell(1);
    EXPECT_NE(candle, candles);
    EXPECT_EQ(candle->getCount(), 1);
    EXPECT_EQ(candles->getCount(), 4);
    EXPECT_EQ(candle->getDurability(), 30);
    EXPECT_TRUE(user->inventory.contains(candles));
    // The potion comes out identified, the pickaxe repaired.
    EXPECT_FALSE(potion->isIdentified());
    EXPECT_TRUE(sell(2)->isIdentified());
    EXPECT_EQ(sell(3)->getDurability(), pickaxe->getProperty(ItemProperty::MAX_DURABILITY));
    // A conjured apple is only selected: no sell button.
    leftClick(*slots[4]);
    EXPECT_TRUE(slots[4]->isSelected());
    EXPECT_FALSE(screen.getSellButton()->isVisible());
    // An empty slot clears the selection.
    leftClick(*slots[40]);
    EXPECT_FALSE(slots[4]->isSelected());
}

TEST_F(MerchantScreenEvents, BuyButtonNeedsTheGoldAndMendsStanding) {
    auto merchant = merchantSelling({plainItem(ItemKind::FOOD_TOFU), plainItem(ItemKind::FOOD_TOFU)});
    MerchantScreen screen(*user, *merchant, std::nullopt);
    user->standing = -3;
    user->gold = 12;  // the price at -3 is (int)(10 x 1.03) = 10
    leftClick(*screen.getMerchantSlots()[0]);
    EXPECT_EQ(screen.getPrice(), 10);
    EXPECT_TRUE(screen.getBuyButton()->isEnabled());
    screen.getBuyButton()->click();
    EXPECT_EQ(user->standing, -2);
    EXPECT_EQ(user->gold, 2);
    leftClick(*screen.getMerchantSlots()[0]);
    EXPECT_TRUE(screen.getBuyButton()->isVisible());
    EXPECT_FALSE(screen.getBuyButton()->isEnabled());
}

// The buy button is there for gold at or above the price (10 for the tofu at
// each standing below); a purchase mends a bad standing by one, up to 0, and
// leaves 0 as it is.
TEST_F(MerchantScreenEvents, TheBuyButtonAndTheStandingAtTheirBounds) {
    struct Case {
        int32_t gold;
        int16_t standing;
        bool bought;
        int16_t standingAfter;
    };
    Case const cases[] = {
        {9, 0, false, 0}, {10, 0, true, 0}, {11, 0, true, 0},
        {10, -1, true, 0}, {10, -3, true, -2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(fmt::format("gold {}, standing {}", c.gold, c.standing));
        user = std::make_shared<ItemTestHero>();  // with an empty backpack
        user->place({5, 5});
        auto tofu = plainItem(ItemKind::FOOD_TOFU);
        auto merchant = merchantSelling({tofu});
        MerchantScreen screen(*user, *merchant, std::nullopt);
        user->gold = c.gold;
        user->standing = c.standing;
        leftClick(*screen.getMerchantSlots()[0]);
        ASSERT_EQ(screen.getPrice(), 10);
        EXPECT_TRUE(screen.getBuyButton()->isVisible());
        EXPECT_EQ(screen.getBuyButton()->isEnabled(), c.bought);
        if (c.bought) screen.getBuyButton()->click();
        EXPECT_EQ(user->inventory.contains(tofu), c.bought);
        EXPECT_EQ(user->gold, c.bought ? c.gold - 10 : c.gold);
        EXPECT_EQ(user->standing, c.standingAfter);
    }
}

TEST_F(MerchantScreenEvents, CaughtThiefEmptiesTheShopTileAndClosesTheScreen) {
    auto crown = plainItem(ItemKind::HELM_CROWN_OF_THE_EMPEROR);
    ASSERT_GE(crown->getPrice(), 400);
    auto merchant = merchantSelling({crown});
    level().getTile({3, 4}).foreground = fg::MERCHANT_1;
    user->setTrait(TraitID::THIEVERY);
    user->pickPockets = 30;  // 30 - 0 - 50: every attempt is caught
    auto screen = std::make_shared<MerchantScreen>(*user, *merchant, Position2D<short>{3, 4});
    gameEngine->pushState(screen);
    leftClick(*screen->getMerchantSlots()[0]);
    ASSERT_TRUE(screen->getStealButton()->isVisible());
    EXPECT_EQ(screen->getStealChance(), 0) << "-20 is caught as surely as 0, and shown so";
    shown.clear();
    screen->getStealButton()->click();

    EXPECT_EQ(user->standing, -10);
    EXPECT_EQ(level().getTile({3, 4}).foreground, fg::EMPTY);
    EXPECT_EQ(merchant->getStock().size(), 1u) << "the merchant keeps its wares";
    EXPECT_FALSE(user->inventory.contains(crown));
    EXPECT_EQ(shown.sounds, (std::vector<SoundID>{SOUND_HUH, SOUND_DARKNESS}));
    EXPECT_EQ(shown.pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(350)}));
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].text, ResourceManager::getString(StringID("[MERCHANT_RUNS_AWAY]")));
    EXPECT_EQ(shown.messages[0].colour, (vorrak::graphics::Colour{255, 0, 0}));
    EXPECT_NE(gameEngine->getCurrentState(), screen);

    // Opened from the lamp (no shop tile): a caught thief changes no tile, and
    // the merchant still holds its wares for the next rub.
    level().getTile({3, 4}).foreground = fg::MERCHANT_1;
    auto lampScreen = std::make_shared<MerchantScreen>(*user, *merchant, std::nullopt);
    leftClick(*lampScreen->getMerchantSlots()[0]);
    lampScreen->getStealButton()->click();
    EXPECT_EQ(user->standing, -20);
    EXPECT_EQ(level().getTile({3, 4}).foreground, fg::MERCHANT_1);
    EXPECT_EQ(merchant->getStock().size(), 1u);
}

TEST_F(MerchantScreenEvents, SuccessfulTheftCostsNothing) {
    user->setTrait(TraitID::THIEVERY);
    user->pickPockets = 200;  // capped at 90
    int stolen = 0;
    for (int attempt = 0; attempt < 20 && stolen == 0; ++attempt) {
        auto merchant = merchantSelling({plainItem(ItemKind::FOOD_TOFU)});
        MerchantScreen screen(*user, *merchant, std::nullopt);
        leftClick(*screen.getMerchantSlots()[0]);
        EXPECT_EQ(screen.getStealChance(), 90);
        user->standing = 0;
        screen.getStealButton()->click();
        if (!merchant->getStock().empty()) continue;
        ++stolen;
        EXPECT_FALSE(screen.getMerchantSlots()[0]->isSelected()) << "the mark went with the stolen thing";
    }
    ASSERT_EQ(stolen, 1);
    EXPECT_EQ(user->gold, 0);
    EXPECT_EQ(user->standing, 0);
    EXPECT_NE(user->inventory.indexOf(user->inventory.getBackpack()[0]), -1);
    EXPECT_EQ(shown.messages.back().text,
              vorrak::formatTranslated("[ITEM_WAS_STOLEN]", user->getName(), plainItem(ItemKind::FOOD_TOFU)->getName()));
}

TEST_F(MerchantScreenEvents, OnlyTheFirstFiftyOfTheSortedStockAreShown) {
    std::vector<std::shared_ptr<Item>> stock;
    for (int i = 0; i < 55; ++i) stock.push_back(plainItem(i % 2 ? ItemKind::FOOD_TOFU : ItemKind::SPELL_SCROLL));
    auto merchant = merchantSelling(stock);
    MerchantScreen screen(*user, *merchant, std::nullopt);
    EXPECT_EQ(merchant->getStock().size(), 55u);
    for (size_t i = 1; i < merchant->getStock().size(); ++i)
        EXPECT_LE(merchant->getStock()[i - 1]->getType(), merchant->getStock()[i]->getType());
    ASSERT_EQ(screen.getMerchantSlots().size(), 50u);
    EXPECT_EQ(screen.getMerchantSlots()[49]->getItem(), merchant->getStock()[49]);
}


// The lamp's shop in a running game: the rub opens it with the backpack's
// slots filled, and the same use may then break the lamp.
class LampShopInPlay : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::initializeGameTables();
        hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
        ASSERT_TRUE(hero);
        std::lock_guard frame(vorrak::frameLock());
        for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
    }
    void TearDown() override {
        hero.reset();
        vorrak::testing::endRunningGame();
    }

    vorrak::testing::GuiEnvironment env{1024, 768};
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<vorrak::Creatures::Player> hero;
};

// The lamp broke as it called up its merchant: the shop's slot lets go of it,
// and a sale of it moves no gold and gives the genie nothing.
TEST_F(LampShopInPlay, ALampThatBrokeAsItCalledItsMerchantIsNotSold) {
    std::lock_guard frame(vorrak::frameLock());
    SaveGame& game = *SaveGame::getCurrent();
    uint16_t const genie = game.addMerchant(vorrak::MerchantType::GENIE, hero->getCurrentLevel()->getDepth());
    auto lamp = createItem(ItemKind::MAGIC_GENIE_LAMP, 1);
    lamp->setProperty(ItemProperty::MERCHANT_ID, int16_t(genie));  // met before: this rub draws only its break
    ASSERT_TRUE(hero->getInventory().addItem(lamp));
    ASSERT_EQ(hero->getInventory().indexOf(lamp), 0);
    hero->addGold(100, false);
    // The first seed whose draw breaks the lamp at the chance the rule takes.
    int const chance = vorrak::items::breakChance(*hero, *lamp).percent;
    ASSERT_GT(chance, 0);
    uint64_t seed = 1;
    for (;; ++seed) {
        globalRandom.seed(seed);
        if (globalRandom.uniformInt(1, 100) <= chance) break;
    }
    globalRandom.seed(seed);
    lamp->use(*hero);
    ASSERT_FALSE(hero->getInventory().contains(lamp)) << "the rub broke the lamp";
    auto shop = vorrak::testing::current<MerchantScreen>();
    ASSERT_TRUE(shop);
    int32_t const gold = hero->getGold();
    auto const stock = game.getMerchant(genie).getStock();

    // As the engine hands the shop a click: its pass's update first.
    shop->update();
    EXPECT_FALSE(shop->getPlayerSlots()[0]->getItem()) << "the slot still shows the broken lamp";
    leftClick(*shop->getPlayerSlots()[0]);
    shop->update();
    shop->getSellButton()->click();
    EXPECT_EQ(hero->getGold(), gold);
    auto const& after = game.getMerchant(genie).getStock();
    EXPECT_EQ(after.size(), stock.size());
    EXPECT_EQ(std::count(after.begin(), after.end(), lamp), 0) << "the genie took back a lamp that is gone";
}

// A backpack item picked on the shop, then gone from the pack before the sale
// (no pass in between): the sale takes nothing and pays nothing.
TEST_F(MerchantScreenEvents, ASaleTakesOnlyWhatThePackHoldsAtTheSale) {
    auto bread = user->carry(plainItem(ItemKind::FOOD_BREAD));
    auto merchant = merchantSelling({});
    MerchantScreen screen(*user, *merchant, std::nullopt);
    leftClick(*screen.getPlayerSlots()[0]);
    ASSERT_TRUE(screen.getSellButton()->isVisible());
    user->inventory.removeItem(bread);
    screen.getSellButton()->click();
    EXPECT_EQ(user->gold, 0);
    EXPECT_TRUE(merchant->getStock().empty());
    EXPECT_FALSE(screen.getPlayerSlots()[0]->getItem()) << "the slot follows the pack";
    EXPECT_FALSE(screen.getPlayerSlots()[0]->isSelected()) << "the mark went with the bread";
    EXPECT_FALSE(screen.getSellButton()->isVisible());
}
// The screen with the game's own pictures, kept as PNG files to look at.
class MerchantScreenLook : public vorrak::testing::HudTest,
                           public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MerchantScreenLook, DrawsBothSidesAndThePriceBox) {
    auto const [W, H] = GetParam();
    open(W, H);
    ItemTestHero trader;
    trader.place({5, 5});
    trader.setSprite("characters-male/male1.png");
    trader.gold = 250;
    trader.setTrait(TraitID::THIEVERY);
    trader.pickPockets = 40;
    globalRandom.seed(7);
    for (ItemID id : {ItemKind::FOOD_BREAD, ItemKind::FOOD_TOFU, ItemKind::POTION, ItemKind::TOOL_PICKAXE, ItemKind::WEAPON_FLAME_BLADE}) trader.carry(createItem(id, 1));
    Merchant merchant(4, vorrak::MerchantType::GENERAL_STORE);
    auto screen = std::make_shared<MerchantScreen>(trader, merchant, std::nullopt);
    auto draw = [&] {
        frame([&](Renderer& r) {
            screen->render(r);
            screen->drawComponents(r);
        });
    };
    draw();
    auto const& first = *screen->getPlayerSlots()[0];
    EXPECT_NE(pixel(first.getX() + first.getWidth() / 2, first.getY() + first.getHeight() / 2), (vorrak::graphics::Colour{0, 0, 0}));
    keep(fmt::format("merchant_{}x{}.png", W, H));

    leftClick(*screen->getMerchantSlots()[0]);
    ASSERT_TRUE(screen->getBuyButton()->isVisible());
    draw();
    keep(fmt::format("merchant_{}x{}_buy.png", W, H));
}

// The backpack's grid at the left under the hero, the stock's grid at the
// right under the merchant, and down the middle the gold, Buy and Sell in one
// place, the price box, Steal and Back.
TEST_P(MerchantScreenLook, EveryPartStandsInItsPlace) {
    auto const [W, H] = GetParam();
    open(W, H);
    ItemTestHero trader;
    trader.place({5, 5});
    trader.gold = 250;
    Merchant merchant(4, vorrak::MerchantType::GENERAL_STORE);
    MerchantScreen screen(trader, merchant, std::nullopt);
    int const w = MouseCursor::getScreenWidth(), h = MouseCursor::getScreenHeight();
    int const s = std::min(w / 15, (h - h / 3) / 10);
    auto const parts = screen.getComponents();
    size_t const backpack = screen.getPlayerSlots().size();
    ASSERT_EQ(backpack, trader.inventory.getBackpackSize());
    ASSERT_EQ(screen.getMerchantSlots().size(), 50u);
    ASSERT_EQ(parts.size(), 1u + 2u + backpack + 1u + 50u + 7u) << "the close button, then the screen's parts";
    using Place = std::array<int, 4>;
    auto const place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    size_t const stockPortrait = 3 + backpack, middle = stockPortrait + 1 + 50;
    GUIComponent const &title = *parts[1], &bag = *parts[middle], &priceBox = *parts[middle + 4];
    Label const& gold = *screen.getGoldLabel();
    Button const& buy = *screen.getBuyButton();
    struct Part {
        char const* what;
        size_t index;
        GUIComponent const* component;
        Place expected;
    };
    Part const table[] = {
        {"title", 1u, &title, {w / 2 - title.getWidth() / 2, 20, title.getWidth(), title.getHeight()}},
        {"hero", 2u, parts[2].get(), {w / 6 - 32, 10, 64, 64}},
        {"merchant", stockPortrait, parts[stockPortrait].get(), {w - w / 6 - 32, 10, 64, 64}},
        {"money bag", middle, &bag, {int(float(w / 2) - 64 * 1.5f), 100, 64, 64}},
        {"gold", middle + 1, &gold, {bag.getX() + 64, 100 + 64 / 3, gold.getWidth(), gold.getHeight()}},
        {"buy", middle + 2, &buy, {w / 2 - 100, gold.getY() + 50, 200, 50}},
        {"sell", middle + 3, screen.getSellButton().get(), place(buy)},
        {"price box", middle + 4, &priceBox, {w / 2 - 50, buy.getY() + 50, 100, 100}},
        {"steal", middle + 5, screen.getStealButton().get(), {buy.getX(), priceBox.getY() + 200, 200, 50}},
        {"back", middle + 6, parts[middle + 6].get(), {w / 2 - 100, h - 100, 200, 50}},
    };
    for (Part const& part : table) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(parts[part.index].get(), part.component);
        EXPECT_EQ(place(*part.component), part.expected);
    }
    EXPECT_EQ(gold.getColour(), vorrak::graphics::Colour(255, 255, 0));
    // Row after row from the left edge (the stock's from a third in from the
    // right), a row ending once it has passed its edge.
    struct Grid {
        char const* what;
        std::vector<std::shared_ptr<vorrak::GUI::ItemSlot>> const& slots;
        size_t first;
        int left;
        int edge;
    };
    Grid const grids[] = {
        {"backpack", screen.getPlayerSlots(), 3u, 5, w / 3},
        {"stock", screen.getMerchantSlots(), stockPortrait + 1, w - w / 3 - 5, w - s},
    };
    for (Grid const& grid : grids) {
        int x = grid.left, y = 100;
        for (size_t i = 0; i < grid.slots.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << grid.what << " slot " << i);
            EXPECT_EQ(parts[grid.first + i], grid.slots[i]);
            EXPECT_EQ(place(*grid.slots[i]), (Place{x, y, s, s}));
            x += s;
            if (x > grid.edge) x = grid.left, y += s;
        }
    }
}

// A description box opened over the price box hides it: the price box's
// "Value: 300" showed through the box's "Gem" when the pointer rested on an opal
// in the backpack with an opal of the stock selected.
TEST_P(MerchantScreenLook, NothingShowsThroughTheDescriptionBoxOverThePriceBox) {
    auto const [W, H] = GetParam();
    open(W, H);
    ItemTestHero trader;
    trader.place({5, 5});
    trader.gold = 500;
    Merchant merchant(4, vorrak::MerchantType::GENERAL_STORE);
    merchant.getStock().insert(merchant.getStock().begin(), createItem(ItemKind::GEM_OPAL, 1));
    auto draw = [&](MerchantScreen& screen) {
        frame([&](Renderer& r) {
            screen.render(r);
            screen.drawComponents(r);
        });
    };
    auto const priceBoxOf = [](MerchantScreen const& screen) {
        for (auto const& image : vorrak::testing::partsOf<Image>(screen))
            if (image->getWidth() == 100 && image->getHeight() == 100) return image;
        return std::shared_ptr<Image>();
    };
    // The pointer that opens a box whose right-hand column (the kind "Gem" under
    // the picture, then the value) lies on the price box's value line.
    auto probe = std::make_shared<MerchantScreen>(trader, merchant, std::nullopt);
    auto const priceBox = priceBoxOf(*probe);
    ASSERT_TRUE(priceBox);
    int const pointerX = W / 2 + 30 - 400, pointerY = priceBox->getY() + priceBox->getHeight() - 100;
    auto const& grid = probe->getPlayerSlots();
    auto const under = std::find_if(grid.begin(), grid.end(), [&](auto const& slot) { return slot->contains(pointerX, pointerY); });
    ASSERT_NE(under, grid.end());
    size_t const index = size_t(under - grid.begin());
    probe.reset();
    for (size_t i = 0; i < index; ++i) trader.carry(createItem(ItemKind::TOOL_PICKAXE, 1));
    trader.carry(createItem(ItemKind::GEM_OPAL, 1));
    auto screen = std::make_shared<MerchantScreen>(trader, merchant, std::nullopt);
    ASSERT_EQ(screen->getPlayerSlots()[index]->getItem()->getId(), ItemKind::GEM_OPAL);
    auto const stockOpal = std::find_if(screen->getMerchantSlots().begin(), screen->getMerchantSlots().end(),
                                        [](auto const& slot) { return slot->getItem() && slot->getItem()->getId() == ItemKind::GEM_OPAL; });
    ASSERT_NE(stockOpal, screen->getMerchantSlots().end());

    // The box over an empty price box, drawn twice (its first frame grows it).
    screen->handleMouseMotion(pointerX, pointerY);
    draw(*screen);
    draw(*screen);
    auto const box = std::dynamic_pointer_cast<ItemDescription>(screen->getOverlay());
    ASSERT_TRUE(box);
    SDL_Rect const panel{box->getX() - 8, box->getY() - 8, box->getWidth() + 16, box->getHeight() + 16};  // frame included
    auto const pixels = [&] {
        std::vector<vorrak::graphics::Colour> shown;
        for (int y = panel.y; y < panel.y + panel.h; ++y)
            for (int x = panel.x; x < panel.x + panel.w; ++x) shown.push_back(pixel(x, y));
        return shown;
    };
    auto const alone = pixels();

    // The stock's opal picked: the price box below shows it and its price; the
    // backpack's box stays open and must look the same.
    leftClick(**stockOpal);
    ASSERT_EQ(screen->getPrice(), 300);
    ASSERT_TRUE(screen->getOverlay());
    draw(*screen);
    keep(fmt::format("merchant_{}x{}_description_over_price.png", W, H));
    EXPECT_TRUE(pixels() == alone) << "what the price box draws shows through the description box";

    // The box did lie over the price box's yellow value line.
    screen->handleMouseMotion(0, 0);
    draw(*screen);
    auto const uncovered = pixels();
    EXPECT_TRUE(std::any_of(uncovered.begin(), uncovered.end(), [](vorrak::graphics::Colour c) { return c.r > 150 && c.g > 150 && c.b < 80; }))
        << "the box is not over the price box's value";
}

// The backpack's side after a thing left the pack while the shop was open (a
// lamp that broke as it called the shop up): its slot is drawn empty.
TEST_P(MerchantScreenLook, ASlotWhoseThingLeftThePackIsDrawnEmpty) {
    auto const [W, H] = GetParam();
    open(W, H);
    ItemTestHero trader;
    trader.place({5, 5});
    auto lamp = trader.carry(createItem(ItemKind::MAGIC_GENIE_LAMP, 1));
    trader.carry(createItem(ItemKind::FOOD_BREAD, 1));
    Merchant merchant(4, vorrak::MerchantType::GENIE);
    auto screen = std::make_shared<MerchantScreen>(trader, merchant, std::nullopt);
    trader.inventory.removeItem(lamp);
    screen->update();
    frame([&](Renderer& r) {
        screen->render(r);
        screen->drawComponents(r);
    });
    keep(fmt::format("merchant_{}x{}_after_break.png", W, H));
    auto const centre = [&](size_t slot) {
        auto const& shown = *screen->getPlayerSlots()[slot];
        return pixel(shown.getX() + shown.getWidth() / 2, shown.getY() + shown.getHeight() / 2);
    };
    size_t const empty = screen->getPlayerSlots().size() - 1;
    EXPECT_EQ(centre(0), centre(empty)) << "the lamp is still drawn in its slot";
    EXPECT_NE(centre(1), centre(empty)) << "the bread is not drawn";
}

INSTANTIATE_TEST_SUITE_P(sizes, MerchantScreenLook, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
