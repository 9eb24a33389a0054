// The special skills a character uses on one of its items: the crafts that
// turn an item into another (brewing, distilling, thaumaturgy, fletching), the
// sacrifice at a prayer statue and repairing for gold.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ability/school_helpers.h"
#include "ability/special_skills.h"
#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

using Creatures::Player;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using school::sound;

// Spends or mends one of the player's items: crafts trade a unit for a product, a prayer statue
// trades an offering for a level, and gold restores durability. defineItemSkills pairs each effect
// with a filter that says which items fit, and the effect runs later on the chosen item. The
// crafts and the prayer check again that the item is still carried before they take it. Which
// product comes out is decided by separate table functions, which change nothing themselves.
constexpr graphics::Colour SPECIAL_SKILLS_ITEMS_ORANGE{255, 140, 0};
constexpr graphics::Colour SPECIAL_SKILLS_ITEMS_RED{255, 0, 0};

// What a spent stack leaves behind: a fading picture of the product that grows
// a little as it goes.
void popAnimation(Position2D<short> const& tile, Texture* sprite) {
    graphics::ParticleProperties pop = school::particleOn(sprite, tile);
    pop.fadeSpeed = 8;
    pop.growth = 0.05f;
    presentation().spawnParticle(pop);
}

// The item must be one the player carries in the backpack: a choice made from
// a list that went stale (or a stand-in's list) must not make something out
// of nothing.
bool carries(Player& player, std::shared_ptr<Item> const& item) {
    // The null test comes first, so an empty choice is turned down without asking the inventory.
    return item && player.getInventory().contains(item);
}

// Takes names instead of items, because the unit given up has already been removed when the
// message is written.
void logTransformed(Player& player, std::string const& given, std::string const& made) {
    Creatures::logMessage(formatTranslated("[SPELL_TRANSFORMED]", player.getName(), given, made), SPECIAL_SKILLS_ITEMS_ORANGE);
}

// Mushroom to potion, food to drink: one unit given up, the product taken
// quietly, logged, and shown popping up on the caster.
bool brew(Player& player, std::shared_ptr<Item> const& item, ItemID product) {
    if (!carries(player, item)) return false;
    // Read while the stack is still whole and in the inventory, for the message after the removal.
    std::string const given = item->getName();
    player.removeOneItem(item);
    auto made = createItem(product, 1);
    if (!made) return false;
    std::string const name = made->getName();
    player.pickUpItem(made, false);
    logTransformed(player, given, name);
    sound(SOUND_POTION);
    popAnimation(player.getPosition(), made->getTexture());
    return true;
}

// The mushroom itself does not influence the product; the filter in defineItemSkills has already
// settled that it is one.
bool brewPotion(Player& player, int, std::shared_ptr<Item> const& mushroom) {
    return brew(player, mushroom, ItemKind::POTION);
}

bool brewery(Player& player, int, std::shared_ptr<Item> const& food) {
    // The null test has to stand here: getId is called to work out the argument, before the check
    // inside brew can run.
    return food && brew(player, food, breweryDrinkFor(food->getId()));
}

// Trades a gem for a random wand, rod or staff. A dearer gem and a higher player level raise the
// score, and the score widens the choice.
bool thaumaturgy(Player& player, int, std::shared_ptr<Item> const& gem) {
    if (!carries(player, gem)) return false;
    // Example: a roll of 70, a gem worth 240 and a player of level 8 give 70 + 20 + 2 = 92, just
    // enough for the second group of candidates.
    int const score = Creatures::rollRange(1, 100) + gem->getPrice() / 12 + player.getLevel() / 4;
    std::string const given = gem->getName();
    player.removeOneItem(gem);
    std::vector<ItemID> const candidates = thaumaturgyCandidates(score);
    // The list holds at least the three basic items whatever the score, so the upper bound is
    // never below 2 and the index stays valid.
    ItemID const choice = candidates[size_t(Creatures::rollRange(0, int(candidates.size()) - 1))];
    auto made = createItem(choice, 1);
    if (!made) return false;
    std::string const name = made->getName();
    player.pickUpItem(made, false);
    sound(SOUND_STARFIRE);
    logTransformed(player, given, name);
    return true;
}

bool fletching(Player& player, int, std::shared_ptr<Item> const& gem) {
    if (!carries(player, gem)) return false;
    // One gem gives 30 arrows. They are made before the gem is taken, so the gem is kept if none
    // can be created.
    auto arrows = createItem(fletchingArrowsFor(gem->getId()), 30);
    if (!arrows) return false;
    std::string const given = gem->getName();
    player.removeOneItem(gem);
    std::string const name = arrows->getName();
    player.pickUpItem(arrows, false);
    sound(SOUND_SUCCESS);
    logTransformed(player, given, name);
    return true;
}

// The statue takes one item from each player once; an offering worth less than
// the depth asks is lost for nothing.
bool sacrificialPrayer(Player& player, int, std::shared_ptr<Item> const& offering) {
    // The statue is where the one playing for the player knelt: a form plays
    // in a hero's place, and the hero stays where it changed shape, maybe on
    // another level.
    SaveGame const* game = SaveGame::getCurrent();
    auto const form = game ? game->getFormOf(player) : nullptr;
    // Only the place comes from the form; the inventory, traits, luck and the level gained are the
    // player's own. Without a form the player's own place counts.
    Creatures::PlayableCharacter const& kneeling = form ? *form : player;
    Level* level = kneeling.getCurrentLevel();
    if (!level || !carries(player, offering)) return false;
    Position2D<short> const at = kneeling.getPosition();
    // One bit per player in the tile's data: player number 2 gets 1 << 2 = 4. A byte has room for
    // the numbers 0 to 7.
    uint8_t const bit = uint8_t(1u << player.getPlayerNumber());
    Tile const& statue = level->getTile(at);
    // Tested before the offering is removed, so kneeling elsewhere or at a statue already used by
    // this player costs nothing.
    if (statue.foreground != fg::PRAYER_BASE || (statue.data1 & bit) != 0) return false;
    // Given up before its worth is judged, so it is gone either way; the shared pointer still lets
    // its price be read below.
    player.removeOneItem(offering);
    // The price asked grows with depth, and each of the two traits halves it: depth 10 asks 70,
    // then 35 with one trait and 17 with both.
    int threshold = level->getDepth() * 7;
    if (player.getTraitLevel(TraitID::ACOLYTE) != 0) threshold /= 2;
    if (player.getTraitLevel(TraitID::BLESSED) != 0) threshold /= 2;
    int const luck = player.getAttribute(AttributeID::LUCK);
    // Good luck takes off a random part of itself, while negative luck counts in full and raises
    // the price: from 17, luck 5 leaves 12 to 17, and luck -4 gives 21.
    threshold -= luck <= 0 ? luck : Creatures::rollRange(0, luck);
    // An offering worth exactly the threshold is accepted. On a failure the player's bit stays
    // clear, so this statue can still accept a later offering.
    if (offering->getPrice() < threshold) {
        Creatures::logMessage(Creatures::translate("[RESULT_FAILED]"), SPECIAL_SKILLS_ITEMS_RED);
        sound(SOUND_ERROR);
        return true;
    }
    auto const* profile = SpellProfile::getSpellProfile(SpellID::SACRFICIAL_PRAYER);
    popAnimation(at, profile ? profile->getIcon() : nullptr);
    player.gainLevel();
    // Set only after success. The |= keeps the marks of other players: a value of 1 with bit 4
    // added becomes 5.
    school::changeTiles([&] { level->getTile(at).data1 |= bit; });
    return true;
}

bool repairEquipment(Player& player, int, std::shared_ptr<Item> const& item) {
    if (!item) return false;
    // Worked out before the durability is raised, since the price depends on how much is missing.
    int const cost = repairCost(*item);
    // Having exactly the cost is enough. With less, the item and the gold stay as they were, yet
    // the skill still returns true.
    if (player.getGold() < cost) {
        sound(SOUND_ERROR);
        Creatures::logMessage(Creatures::translate("[NOT_ENOUGH_GOLD]"), SPECIAL_SKILLS_ITEMS_RED);
        return true;
    }
    {
        std::lock_guard frame(frameLock());
        item->setDurability(item->getProperty(ItemProperty::MAX_DURABILITY));
    }
    sound(SOUND_METAL);
    player.removeGold(cost);
    return true;
}

// Keep this list in step with breweryDrinkFor: a food added here without a case there turns into
// beer.
bool isBrewableFood(Item const& item) {
    static constexpr std::array<ItemID, 10> foods{ItemKind::FOOD_BREAD, ItemKind::FOOD_APRICOT,
                                                  ItemKind::FOOD_MAGIC_APPLE, ItemKind::FOOD_PEAR,
                                                  ItemKind::FOOD_PINEAPPLE, ItemKind::FOOD_CHERRY,
                                                  ItemKind::FOOD_ORANGE, ItemKind::FOOD_APPLE, ItemKind::FOOD_HONEY,
                                                  ItemKind::FOOD_GRAPES};
    for (ItemID id : foods) {
        if (item.getId() == id) return true;
    }
    return false;
}

// Needs the right type, the repairable property and some damage; an item at full durability is not
// offered, so nobody pays for a repair that does nothing.
bool isRepairableEquipment(Item const& item) {
    ItemType::Enum const type = item.getType();
    bool const kind = type == ItemType::ARMOUR || type == ItemType::MELEE_WEAPON || type == ItemType::SHIELD ||
                      type == ItemType::TOOL;
    return kind && item.getProperty(ItemProperty::REPAIRABLE) != 0 &&
           item.getDurability() < item.getProperty(ItemProperty::MAX_DURABILITY);
}

}  // namespace

ItemID breweryDrinkFor(ItemID food) {
    switch (food) {
    case ItemKind::FOOD_APRICOT:
    case ItemKind::FOOD_PINEAPPLE:
    case ItemKind::FOOD_ORANGE: return ItemKind::FOOD_SCHNAPPS;
    case ItemKind::FOOD_MAGIC_APPLE:
    case ItemKind::FOOD_PEAR:
    case ItemKind::FOOD_APPLE: return ItemKind::FOOD_CIDER;
    case ItemKind::FOOD_CHERRY:
    case ItemKind::FOOD_GRAPES: return ItemKind::FOOD_WINE;
    default: return ItemKind::FOOD_BEER;  // bread, honey
    }
}

ItemID fletchingArrowsFor(ItemID gem) {
    switch (gem) {
    case ItemKind::GEM_AMBER:
    case ItemKind::GEM_RUBY:
    case ItemKind::GEM_TIGEREYE: return ItemKind::AMMO_ARROW_FLAME;
    case ItemKind::GEM_DIAMOND:
    case ItemKind::GEM_OPAL:
    case ItemKind::GEM_TOPAZ: return ItemKind::AMMO_ARROW_SHOCK;
    case ItemKind::GEM_MOONSTONE:
    case ItemKind::GEM_SAPPHIRE:
    case ItemKind::GEM_TURQUOISE: return ItemKind::AMMO_ARROW_FROST;
    case ItemKind::GEM_EMERALD:
    case ItemKind::GEM_JADE:
    case ItemKind::GEM_ONYX: return ItemKind::AMMO_ARROW_POISON;
    // The skill's filter lets in anything of type GEM, so this default makes sure that a gem
    // without a case of its own still gives arrows.
    default: return ItemKind::AMMO_ARROW_PIERCING;
    }
}

// The groups add up, so a high score adds better items without removing the basic ones. The limits
// are strict: 90 gives three candidates, 91 five, 121 seven and 151 nine.
std::vector<ItemID> thaumaturgyCandidates(int score) {
    std::vector<ItemID> candidates{ItemKind::MAGIC_WAND_COMMON, ItemKind::MAGIC_WAND_ELDER, ItemKind::MAGIC_ROD_COMMON};
    if (score > 90) candidates.insert(candidates.end(), {ItemKind::MAGIC_WAND_ANCIENT, ItemKind::MAGIC_ROD_ELDER});
    if (score > 120) candidates.insert(candidates.end(), {ItemKind::MAGIC_STAFF_COMMON, ItemKind::MAGIC_ROD_ANCIENT});
    if (score > 150) candidates.insert(candidates.end(), {ItemKind::MAGIC_STAFF_ELDER, ItemKind::MAGIC_STAFF_ANCIENT});
    return candidates;
}

int repairCost(Item const& item) {
    // One gold for each full five points missing, plus one: 4 missing cost 1, 5 cost 2 and 43 cost
    // 8 + 1 = 9.
    return (item.getProperty(ItemProperty::MAX_DURABILITY) - item.getDurability()) / 5 + 1;
}

void defineItemSkills(ProfileStore const& store) {
    // Serves the skills whose filter is a function; the two gem skills below pass an item type
    // instead and so are stored directly.
    auto const skill = [&](SpellID::Enum id, ItemFilter filter, ItemEffect effect) {
        store(std::make_unique<ItemTargetSpell>(id, 0, SpellSchool::SPECIAL, 0, false, std::move(filter),
                                                std::move(effect)));
    };
    skill(SpellID::BREW_POTION, [](Item const& item) { return item.getId() == ItemKind::MUSHROOM; }, brewPotion);
    store(std::make_unique<ItemTargetSpell>(SpellID::THAUMATURGY, 0, SpellSchool::SPECIAL, 0, false, ItemType::GEM,
                                            thaumaturgy));
    store(std::make_unique<ItemTargetSpell>(SpellID::FLETCHING, 0, SpellSchool::SPECIAL, 0, false, ItemType::GEM,
                                            fletching));
    skill(SpellID::BREWERY, isBrewableFood, brewery);
    skill(SpellID::SACRFICIAL_PRAYER, [](Item const& item) { return item.getRarity() != ItemRarity::SPECIAL; },
          sacrificialPrayer);
    skill(SpellID::REPAIR_EQUIPMENT, isRepairableEquipment, repairEquipment);
}

}  // namespace vorrak::ability
