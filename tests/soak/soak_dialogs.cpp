/*
 * Answers the dialogs that open during an automated game and checks what each answer did to the
 * hero. answerDialog recognises the top screen by its type and passes it to a handler, which
 * records the state before, works the screen through its own input handlers and compares the state
 * after. A broken rule comes back as a text, and nullopt means none was found. Random choices come
 * from the caller's roll, and tallies go into the caller's SoakReach. HeroLedger::check is
 * separate: it compares where items are now with the holdings kept from its last successful call.
 */
#include "soak_dialogs.h"

#include <algorithm>

#include <fmt/format.h>

#include "creatures/attribute_id.h"
#include "creatures/player.h"
#include "engine/game_engine.h"
#include "gui/gui_component.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/game_state.h"
#include "gui/item_slot.h"
#include "gui/perk_widgets.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/merchant.h"
#include "screens/friendly_wizard_screen.h"
#include "screens/genie_wish_screen.h"
#include "screens/merchant_screen.h"
#include "screens/perk_selection_screen.h"
#include "screens/trainer_screen.h"
#include "soak_reach.h"
#include "creatures/trait_id.h"
#include "game/quest_log.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"

namespace vorrak::testing {

using Creatures::Player;

// As the engine hands an event of the window to the current screen: the
// screen's handler, then its update.
void clickOn(std::shared_ptr<GameState> const& screen, GUIComponent const& component) {
    // The middle of the component: one at x 100 and 40 wide is clicked at 120. The mouse is moved
    // there first and the screen updated, so the press finds the pointer already over it.
    int const x = component.getX() + component.getWidth() / 2;
    int const y = component.getY() + component.getHeight() / 2;
    screen->handleMouseMotion(x, y);
    screen->update();
    screen->handleMouseButtonDown(SDL_BUTTON_LEFT, x, y);
    screen->update();
}

void pressKey(std::shared_ptr<GameState> const& screen, SDL_Keycode key) {
    screen->handleKeyDown(key);
    screen->update();
}

namespace {

// Compares the screen object itself, so another screen opened above this one counts as not on top,
// just as a closed one does.
bool onTop(std::shared_ptr<GameState> const& screen) { return gameEngine->getCurrentState() == screen; }

bool holds(Player const& hero, std::shared_ptr<Item> const& item) { return hero.getInventory().contains(item); }

bool liesAtFeet(Player const& hero, std::shared_ptr<Item> const& item) {
    // A hero may be on no level; then nothing lies at its feet. Otherwise the search is for this
    // very object, not for one of the same kind.
    Level const* level = hero.getCurrentLevel();
    if (!level) return false;
    auto const lying = level->getItemsAt(hero.getPosition());
    return std::find(lying.begin(), lying.end(), item) != lying.end();
}

// How many of the item's kind the hero carries or has at its feet: a bought
// or stolen item may join a stack of its kind instead of a slot of its own.
int carried(Player const& hero, std::shared_ptr<Item> const& like) {
    int n = 0;
    // Empty slots come as null and are skipped. A count of 0 still stands for one item, so a stack
    // of 12 adds 12 and an item with count 0 adds 1.
    auto add = [&](std::shared_ptr<Item> const& item) {
        if (item && item->getId() == like->getId()) n += std::max<int>(item->getCount(), 1);
    };
    for (auto const& item : hero.getInventory().getBackpack()) add(item);
    for (auto const& item : hero.getInventory().getEquipmentSlots()) add(item);
    if (Level const* level = hero.getCurrentLevel())
        for (auto const& item : level->getItemsAt(hero.getPosition())) add(item);
    return n;
}

// Without a stock the answer is false, which a caller could misread as sold out, so trade tests
// the pointer as well.
bool inStock(std::vector<std::shared_ptr<Item>> const* stock, std::shared_ptr<Item> const& item) {
    return stock && std::find(stock->begin(), stock->end(), item) != stock->end();
}

// How many of the item's kind the stock holds.
int stocked(std::vector<std::shared_ptr<Item>> const* stock, std::shared_ptr<Item> const& like) {
    // Counts the same way as carried, so that what the hero gives up can be compared directly with
    // what the stock gains.
    int n = 0;
    if (stock)
        for (auto const& item : *stock)
            if (item && item->getId() == like->getId()) n += std::max<int>(item->getCount(), 1);
    return n;
}

// A template, so that it takes the merchant's and the player's slots whatever container holds
// them. The slots themselves must not be null; only their items may be.
template <typename Slots>
std::vector<std::shared_ptr<GUI::ItemSlot>> filled(Slots const& slots) {
    std::vector<std::shared_ptr<GUI::ItemSlot>> found;
    for (auto const& slot : slots)
        if (slot->getItem()) found.push_back(slot);
    return found;
}

// One to three trades at a merchant (a purchase, a sale, a theft where the
// hero may steal), then the screen is left. Each moves exactly the price the
// box showed and the item the slot held.
std::optional<std::string> trade(std::shared_ptr<GameStates::MerchantScreen> const& shop, Player& hero,
                                 std::function<int(int)> const& roll, SoakReach& reach) {
    // The screen's own merchant: a lamp's is not the shop the hero may stand on.
    auto const* stock = &shop->getMerchant().getStock();
    // A round need not end in a trade: an empty side, or an item without a sell button, uses one
    // up. A theft that closes the shop ends the loop early.
    for (int round = 1 + roll(4); round > 0 && onTop(shop); --round) {
        // The slots as the engine's pass shows them before it hands over an
        // event: a lamp that broke as it opened this shop has left its slot.
        shop->update();
        // 0 is a purchase, 1 a sale and 2 a theft, which turns into a purchase when the steal
        // button is hidden.
        int const kind = roll(3);
        bool const buying = kind != 1;
        auto const slots = filled(buying ? shop->getMerchantSlots() : shop->getPlayerSlots());
        if (slots.empty()) continue;
        // Only the first twelve filled slots are drawn from: with 30 of them the index runs from 0
        // to 11.
        auto const& slot = slots[size_t(roll(int(std::min<size_t>(slots.size(), 12))))];
        // A pointer of its own keeps the item alive after the trade empties the slot, so it can
        // still be looked for and counted.
        std::shared_ptr<Item> const item = slot->getItem();
        clickOn(shop, *slot);
        if (!slot->isSelected()) return fmt::format("a click on the slot of {} did not select it", item->getName());
        // The price is read after the click because it depends on the selected slot. This and the
        // readings below must come before the trade button is pressed, as the trade changes them.
        int const price = shop->getPrice();
        int32_t const gold = hero.getGold();
        int const count = item->getCount();
        int const had = carried(hero, item);
        int const wasStocked = stocked(stock, item);
        std::string const name = item->getName();
        if (buying) {
            bool const steal = kind == 2 && shop->getStealButton()->isVisible();
            Button& button = steal ? *shop->getStealButton() : *shop->getBuyButton();
            if (!button.isVisible()) return fmt::format("no buy button for {} in the stock", name);
            bool const affordable = price <= gold;
            // Exactly enough gold is enough: at a price of 50 the button must be enabled with 50
            // gold and disabled with 49. A theft is not bound by the price.
            if (!steal && button.isEnabled() != affordable)
                return fmt::format("the buy button of {} at {} gold is {} with {} gold", name, price,
                                   button.isEnabled() ? "enabled" : "disabled", gold);
            // Clicked even when disabled, so that a purchase the hero cannot afford is shown to
            // change nothing.
            clickOn(shop, button);
            ++reach.trades;
            ++reach.tradesByKind[steal ? "theft" : affordable ? "purchase" : "purchase refused"];
            // Three ways to arrive: the item itself in the pack, the item itself at the feet, or
            // merged into a stack, where only the number tells: 5 before and 25 after a bundle of
            // 20.
            bool const taken = holds(hero, item) || liesAtFeet(hero, item) || carried(hero, item) > had;
            bool const gone = stock && !inStock(stock, item);
            int32_t const paid = gold - hero.getGold();
            // Whatever leaves the stock reaches the hero, and nothing else does.
            if (gone != taken && stock)
                return fmt::format("{} {} the stock and {} the hero after a {}", name, gone ? "left" : "stayed in",
                                   taken ? "reached" : "did not reach", steal ? "theft" : "purchase");
            // Whether the shop is still on top tells how the theft went: open means it succeeded
            // and the hero must have the item, closed means it was caught and must not.
            if (steal) {
                if (paid != 0) return fmt::format("stealing {} changed the gold by {}", name, -paid);
                if (onTop(shop) && !taken) return fmt::format("{} stolen is neither in the pack nor at the feet", name);
                if (!onTop(shop) && taken) return fmt::format("{} caught stealing holds it all the same", name);
            } else if (affordable) {
                if (paid != price) return fmt::format("buying {} at {} gold took {}", name, price, paid);
                if (!taken) return fmt::format("{} bought is neither in the pack nor at the feet", name);
                // A finished purchase has to clear the selection, or a second click could act on
                // an item that has already gone.
                if (onTop(shop) && (shop->getBuyButton()->isVisible() || shop->getStealButton()->isVisible()))
                    return fmt::format("after buying {} a buy or steal button still shows", name);
            } else if (paid != 0 || taken) {
                // Reached when the price was above the hero's gold: neither gold nor item may have
                // moved.
                return fmt::format("{} at {} gold was bought with {} gold", name, price, gold);
            }
        } else {
            if (!shop->getSellButton()->isVisible()) continue;  // an item no merchant takes
            clickOn(shop, *shop->getSellButton());
            ++reach.trades;
            ++reach.tradesByKind["sale"];
            int32_t const got = hero.getGold() - gold;
            if (got != price) return fmt::format("selling {} at {} gold gave {}", name, price, got);
            // Ammunition and single items go as a whole, other stacks one at a time: 20 pieces of
            // ammunition all leave, while 3 of another kind leave 2 behind.
            bool const whole = count < 2 || item->getType() == ItemType::AMMO;
            if (whole && holds(hero, item)) return fmt::format("{} sold is still in the pack", name);
            // The hero keeps the same item object when one of a stack is sold, so its own count
            // has to be one lower.
            if (!whole && item->getCount() != count - 1)
                return fmt::format("selling one of {} {} left {}", count, name, item->getCount());
            // What was sold is in the stock: as many of its kind as the hero gave up.
            int const gave = had - carried(hero, item);
            // The floor of 1 matches carried, which counts an item with count 0 as one. Ammunition
            // of 20 must cost the hero 20, one taken from a stack of 3 just 1.
            if (gave != (whole ? std::max(count, 1) : 1))
                return fmt::format("selling {} ({} of {}) took {} from the hero", name, whole ? count : 1, count, gave);
            // Compared by number and not by object, since the sold item may have joined a stack
            // already in the stock.
            if (stock && stocked(stock, item) != wasStocked + gave)
                return fmt::format("selling {} left the stock with {} of its kind, {} before", name,
                                   stocked(stock, item), wasStocked);
            if (onTop(shop) && shop->getSellButton()->isVisible())
                return fmt::format("after selling {} the sell button still shows", name);
        }
    }
    // A caught theft has closed the shop already; the key would then go to a screen that is no
    // longer current.
    if (onTop(shop)) pressKey(shop, SDLK_ESCAPE);
    return std::nullopt;
}

// The lesson bought (when affordable) or declined: a purchase takes the price
// shown and marks the hero as taught there.
std::optional<std::string> train(std::shared_ptr<GameStates::TrainerScreen> const& screen, Player& hero,
                                 std::function<int(int)> const& roll, SoakReach& reach) {
    int32_t const gold = hero.getGold();
    int const price = screen->getPrice();
    Button& buy = screen->getBuyButton();
    // The lesson of the trainer the dialog sells at (the hero's or its form's
    // tile, or one reached from afar by a spell): its state names the
    // attribute; the hero's bit in data1 marks a lesson taken.
    Tile const* tile = &screen->getTrainer();
    if (!tile->hasFlag(TileFlag::TRAINER)) return std::string("a trainer's dialog off a trainer's tile");
    // Converted before its range is known, so the attribute may be used only where teaches is
    // true.
    auto const attribute = AttributeID::Enum(tile->state);
    // The range includes MAX_MANA itself; a state above it names no attribute, and the lesson must
    // then be refused.
    bool const teaches = tile->state < AttributeID::MAX_MANA + 1;
    // One bit for each hero, by number modulo 8: hero 3 has the value 8, and hero 9 would share
    // the value 2 with hero 1.
    uint8_t const bit = uint8_t(1u << (hero.getPlayerNumber() % 8));
    if (tile->data1 & bit) return fmt::format("{}'s trainer opened again after its lesson", hero.getName());
    // A hero with NO_MAGIC is refused these two lessons however much gold it has.
    bool const barred = hero.getTraitLevel(TraitID::NO_MAGIC) != 0 &&
                        (attribute == AttributeID::SPELL_POWER || attribute == AttributeID::MAX_MANA);
    bool const affordable = teaches && price <= gold && !barred;
    if (buy.isEnabled() != affordable)
        return fmt::format("the lesson at {} gold is {} with {} gold", price, buy.isEnabled() ? "offered" : "refused", gold);
    if (price <= 0) return fmt::format("a lesson costs {} gold", price);
    // The guard keeps a state that is no attribute out of the lookups. The zeros are not compared
    // with anything, because the button must be disabled in that case.
    int const before = teaches ? hero.getBaseAttribute(attribute) : 0;
    int const maximum = teaches ? hero.getAttributeMaximum(attribute) : 0;
    // An offered lesson is bought three times in four; otherwise, or when it is refused, the hero
    // goes back.
    if (buy.isEnabled() && roll(4) != 0) {
        clickOn(screen, buy);
        ++reach.trades;
        ++reach.tradesByKind["lesson"];
        if (gold - hero.getGold() != price)
            return fmt::format("a lesson at {} gold took {}", price, gold - hero.getGold());
        int const rose = hero.getBaseAttribute(attribute) - before;
        int const taught = hero.getTraitLevel(TraitID::FAST_LEARNER) != 0 ? 8 : 4;
        // Two results pass: the rise cut off at the maximum, or the whole of it. From 18 with a
        // maximum of 20, an ordinary hero may gain 2 or 4, but not 3.
        if (rose != std::min(taught, std::max(maximum - before, 0)) && rose != taught)
            return fmt::format("a lesson of attribute {} raised it by {} from {} (maximum {})", int(attribute), rose,
                               before, maximum);
        if (!(tile->data1 & bit)) return fmt::format("{}'s lesson left the trainer unmarked", hero.getName());
        if (onTop(screen)) return std::string("the trainer's dialog stays after the lesson");
    } else {
        // Leaving must be free of effects: gold, attribute and the trainer's mark are each
        // compared with what they were before.
        clickOn(screen, screen->getBackButton());
        if (hero.getGold() != gold) return fmt::format("leaving the trainer changed the gold by {}", hero.getGold() - gold);
        if (teaches && hero.getBaseAttribute(attribute) != before)
            return fmt::format("leaving the trainer changed attribute {}", int(attribute));
        if (tile->data1 & bit) return std::string("leaving the trainer marked the lesson taken");
    }
    return std::nullopt;
}

// A waiting perk taken with the keys: an offered perk is one not learned yet,
// and taking it learns it once and spends one choice.
std::optional<std::string> takePerk(std::shared_ptr<GameStates::PerkSelectionScreen> const& screen, Player& hero,
                                    std::function<int(int)> const& roll, SoakReach& reach) {
    // Checked before any key is pressed, since afterwards the perk just taken could no longer be
    // learned and would look like a wrong offer.
    for (auto const* button : screen->getPerkButtons())
        if (auto perk = button->getPerk(); perk && !hero.canLearnPerk(*perk))
            return fmt::format("the perk screen offers perk {}, learned already", int(*perk));
    int const learned = hero.getLearnedPerkCount();
    int const pending = hero.getPendingPerkChoices();
    // Zero to three steps to the right, so that perks other than the first get chosen too.
    for (int i = roll(4); i > 0; --i) pressKey(screen, SDLK_RIGHT);
    std::optional<PerkID::Enum> chosen;
    auto const& buttons = screen->getPerkButtons();
    // Read before Return, which may close the screen. The index can lie past the buttons and a
    // button can have no perk; chosen then stays empty.
    if (screen->getSelectedIndex() < buttons.size()) chosen = buttons[screen->getSelectedIndex()]->getPerk();
    pressKey(screen, SDLK_RETURN);
    // Return was still pressed, but with no perk selected there is nothing to compare and no perk
    // is counted.
    if (!chosen) return std::nullopt;
    ++reach.perksTaken;
    // Both must hold: one more perk learned, and the chosen one no longer on offer to this hero.
    // The number alone would also pass if a different perk had been learned.
    if (hero.getLearnedPerkCount() != learned + 1 || hero.canLearnPerk(*chosen))
        return fmt::format("taking perk {} left {} perks learned of {} before", int(*chosen), hero.getLearnedPerkCount(),
                           learned);
    if (hero.getPendingPerkChoices() != pending - 1)
        return fmt::format("taking a perk left {} choices of {}", int(hero.getPendingPerkChoices()), pending);
    return std::nullopt;
}

// The hero whose turn it is: the one a wish dialog was opened for.
Player* turnHero() {
    // Null when no game is running or when the one whose turn it is is not a Player; grant copes
    // with both.
    SaveGame* game = SaveGame::getCurrent();
    return game ? dynamic_cast<Player*>(game->getCurrentPlayer().get()) : nullptr;
}

// A request of the friendly wizard or a wish of the genie, or Back: a
// granted one is counted once, ends the dialog and costs no gold; Back
// counts nothing and changes nothing of the hero's gold or pack.
std::optional<std::string> grant(std::shared_ptr<GameState> const& screen, Player* player, bool asking,
                                 char const* who, GUIComponent const& button) {
    // With no hero to compare, the button is still clicked so that the dialog gets its answer, but
    // nothing is checked.
    if (!player) {
        clickOn(screen, button);
        return std::nullopt;
    }
    Player& hero = *player;
    int32_t const gold = hero.getGold();
    // Only the number of entries in the pack is kept, so exchanging one item for another would go
    // unnoticed.
    size_t const pack = hero.getInventory().getBackpack().size();
    uint32_t const wishes = hero.getQuestLog().getCounter(QuestLog::WISHES_GRANTED);
    clickOn(screen, button);
    // The counter runs on through the game, so the earlier reading is subtracted: from 2 to 3 is
    // one wish granted here.
    uint32_t const counted = hero.getQuestLog().getCounter(QuestLog::WISHES_GRANTED) - wishes;
    if (counted != (asking ? 1u : 0u))
        return fmt::format("{} counted {} wishes for {}", who, counted, asking ? "a request" : "Back");
    if (hero.getGold() != gold) return fmt::format("{} changed the gold by {}", who, hero.getGold() - gold);
    if (!asking && hero.getInventory().getBackpack().size() != pack)
        return fmt::format("Back at {} changed the pack from {} to {} items", who, pack,
                           hero.getInventory().getBackpack().size());
    // Only a request has to close the dialog; after Back this is not checked.
    if (asking && onTop(screen)) return fmt::format("{}'s dialog stays after a request", who);
    return std::nullopt;
}

}  // namespace

// Returns true when the screen was one of the known dialogs and was answered, even if a fault was
// found. False means nothing was clicked, and the caller has to deal with the screen. The fault is
// written only if it is still empty, so the earliest one survives several calls.
bool answerDialog(std::shared_ptr<GameState> const& top, std::function<int(int)> const& roll,
                  SoakReach& reach, std::optional<std::string>& fault) {
    // Counts the dialog whether or not it went well, and returns true so that each branch can
    // return its result directly.
    auto note = [&](char const* kind, std::optional<std::string> found) {
        ++reach.dialogs[kind];
        if (found && !fault) fault = std::move(found);
        return true;
    };
    if (auto perks = std::dynamic_pointer_cast<GameStates::PerkSelectionScreen>(top))
        return note("perk", takePerk(perks, perks->getHero(), roll, reach));
    if (auto shop = std::dynamic_pointer_cast<GameStates::MerchantScreen>(top)) {
        // The customer may be a character that is not a Player; the checks need one, so such a
        // shop is left unanswered.
        auto* trader = dynamic_cast<Player*>(&shop->getHero().character());
        if (!trader) return false;
        return note("merchant", trade(shop, *trader, roll, reach));
    }
    if (auto trainer = std::dynamic_pointer_cast<GameStates::TrainerScreen>(top))
        return note("trainer", train(trainer, trainer->getHero(), roll, reach));
    if (auto wizard = std::dynamic_pointer_cast<GameStates::FriendlyWizardNPC>(top)) {
        auto const& requests = wizard->getRequestButtons();
        // One number more than there are requests, the last meaning Back: with 4 requests, 0 to 3
        // pick one and 4 goes back.
        int const pick = roll(int(requests.size()) + 1);
        return note("wizard", grant(top, turnHero(), pick < int(requests.size()), "the friendly wizard",
                                    pick < int(requests.size()) ? *requests[size_t(pick)] : wizard->getBackButton()));
    }
    if (auto genie = std::dynamic_pointer_cast<GameStates::GenieWish>(top)) {
        auto const& wishes = genie->getWishButtons();
        int const pick = roll(int(wishes.size()) + 1);
        return note("genie", grant(top, turnHero(), pick < int(wishes.size()), "the genie",
                                   pick < int(wishes.size()) ? *wishes[size_t(pick)] : genie->getBackButton()));
    }
    return false;
}

// Collects what all heroes hold now, checks it against the floors and the stocks, then accounts
// for each item held last time and missing now. The first fault ends the check and leaves the kept
// holdings as they were, since they are replaced only at the very end.
std::optional<std::string> HeroLedger::check(SoakReach& reach, std::string const& action) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return std::nullopt;
    Holdings now;
    std::set<Player const*> present;
    // Enters an item under its holder. An entry already present is not overwritten, so a second
    // sighting finds the first place and can name both.
    auto place = [&](std::shared_ptr<Item> const& item, std::shared_ptr<Player const> const& hero,
                     std::string where) -> std::optional<std::string> {
        if (!item) return std::nullopt;
        auto [at, fresh] = now.emplace(item, Holding{hero, where});
        if (!fresh) return fmt::format("{} is held in two places: {} and {}", item->getName(), at->second.where, where);
        return std::nullopt;
    };
    for (auto const& character : game->getPlayableCharacters()) {
        auto const hero = std::dynamic_pointer_cast<Player const>(character);
        if (!hero) continue;
        // Remembers who was looked at; further down, a missing item counts as gone only if its
        // holder is in this set.
        present.insert(hero.get());
        std::string const& name = hero->getName();
        if (hero->getGold() < 0) return fmt::format("{} has {} gold", name, hero->getGold());
        if (hero->getFood() > Player::MAX_FOOD || hero->getWater() > Player::MAX_WATER)
            return fmt::format("{} has {} food and {} water", name, hero->getFood(), hero->getWater());
        int const perks = hero->getLearnedPerkCount();
        // An entry made earlier stays as it is and gives the previous number; for a hero seen for
        // the first time it is the present one, and there is nothing to compare.
        auto const [last, first] = learned.emplace(hero.get(), perks);
        // Learned perks may stay level or grow, so 5 after 6 is a fault.
        if (!first && perks < last->second)
            return fmt::format("{} knew {} perks and knows {}", name, last->second, perks);
        last->second = perks;
        Inventory const& inventory = hero->getInventory();
        for (auto const& item : inventory.getBackpack())
            if (auto fault = place(item, hero, name + "'s pack")) return fault;
        for (auto const& item : inventory.getEquipmentSlots())
            if (auto fault = place(item, hero, name + "'s body")) return fault;
    }
    // Levels and merchants are numbered from 1, so both loops include the count itself. All heroes
    // must have been entered by now, or an item also held by a later one would be missed.
    std::set<std::shared_ptr<Item>> elsewhere;
    for (uint16_t id = 1; id <= game->getLevelCount(); ++id)
        for (auto const& item : std::as_const(*game->getLevel(id)).getItems()) {
            if (now.count(item)) return fmt::format("{} lies on level {} and is held by a hero", item->getName(), id);
            if (!elsewhere.insert(item).second)
                return fmt::format("{} lies twice on the floor, the second time on level {}", item->getName(), id);
        }
    std::set<std::shared_ptr<Item>> stocked;
    for (uint16_t id = 1; id <= game->getMerchantCount(); ++id)
        for (auto const& item : game->getMerchant(id).getStock()) {
            if (now.count(item)) return fmt::format("{} is in a merchant's stock and held by a hero", item->getName());
            stocked.insert(item);
        }
    for (auto const& [kept, was] : held) {
        // Still held, though perhaps by another hero: passing an item on is not a loss.
        if (now.count(kept)) continue;
        std::shared_ptr<Item> const item = kept.lock();  // none: used up, and let go of
        // A hero out of the turn list (a form stands in for it, or it died):
        // its pack is not looked at until it is back.
        auto const holder = was.hero.lock();
        if (!holder || !present.count(holder.get())) {
            // The old entry is carried over while the hero lives and the item exists, so the item
            // is accounted for once the hero is back. Otherwise it is dropped without being
            // counted.
            if (holder && holder->isAlive() && item) now.emplace(kept, was);
            continue;
        }
        // The order decides: where the item lies now comes before what the action's text says. An
        // item found on a floor is dropped even if the action was a use, and only one found
        // nowhere is judged by the words.
        char const* rule = elsewhere.count(item)     ? "dropped"
                           : stocked.count(item)     ? "sold"
                           : action.find("use") != std::string::npos || action.find("cast") != std::string::npos
                               ? "used"
                               : "taken by a rule";
        ++reach.itemsLeft[rule];
    }
    // From here on the present holdings are what the next call compares with.
    held = std::move(now);
    return std::nullopt;
}

}  // namespace vorrak::testing
