// Using the features that stand on tiles: the final exit, sanctums and
// pentagrams, shafts, wells, water drops, teleporters, anvils, the genie's
// lamp, chests, staff pieces and the prayer statue.
#include "creatures/creature_rules.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/sound_ids.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_activation.h"
#include "world/tile_play.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace {

// Either trait alone is enough. useSanctum and the prayer statue ask this before they give
// anything, so a refused character costs a sanctum no charge.
bool isForsaken(PlayableCharacter const& character) {
    return character.getTraitLevel(TraitID::FORSAKEN) != 0 || character.getTraitLevel(TraitID::VAMPIRISM) != 0;
}

// Returns true although the character gains nothing: the refusal has been logged and sounded, so
// callers pass this result straight on as a handled use.
bool refuseForsaken(PlayableCharacter& character) {
    logLine(colours::RED, "[CHARACTER_IS_FORSAKEN]", character.getName());
    play(SOUND_ERROR);
    return true;
}

// Turns a player number into one bit of a tile's data1, where sanctums, pentagrams and anvils
// remember who has had their one-time benefit. Player 0 gets 1 and player 3 gets 8; the remainder
// keeps the result within one byte.
uint8_t playerBit(PlayableCharacter const& player) {
    return static_cast<uint8_t>(1u << (TileWorld::current().playerNumber(player) % 8));
}

// Sanctums and pentagrams count their uses down and vanish after the last.
void useCharge(Tile& tile, char const* vanishKey) {
    changeTiles([&] { tile.state = static_cast<uint8_t>(tile.state - 1); });
    // A state of 3 goes to 2, 1 and 0, so the feature vanishes with its third use. The signed
    // reading also covers a state that was already 0: the subtraction wraps it to 255, which reads
    // as -1, so the feature vanishes instead of gaining 255 more uses.
    if (static_cast<int8_t>(tile.state) <= 0) {
        // The wait stands between the two changeTiles calls and not inside one, so this function
        // does not hold the frame lock for that second.
        pause(1000);
        logLine(colours::WHITE, vanishKey);
        play(SOUND_WIND);
        changeTiles([&] { tile.foreground = fg::EMPTY; });
    }
}

// Works in two layers. The blessings go to whoever uses the sanctum, player or not, on each use;
// the divine bonuses and the discovery count go to a player once per tile, guarded by the bit in
// data1. A use that is not refused costs one charge and the character's remaining energy, even if
// that player's bit was already set.
bool useSanctum(Tile& tile, PlayableCharacter& character, PlayableCharacter* player) {
    auto& world = TileWorld::current();
    if (isForsaken(character)) return refuseForsaken(character);
    if (character.getTraitLevel(TraitID::ACOLYTE) != 0) {
        world.applySpellToSelf(SpellID::RESTORATION, character, 0);
        world.applySpellToSelf(SpellID::BLESSING_OF_MAGIC, character, 0);
        world.applySpellToSelf(SpellID::REMOVE_CURSES, character, 100);
    }
    world.applySpellToSelf(SpellID::BLESSING_OF_HEALTH, character, 0);
    if (player && !(tile.data1 & playerBit(*player))) {
        changeTiles([&] { tile.data1 |= playerBit(*player); });
        if (player->getTraitLevel(TraitID::GODDESS_OF_HEALING) != 0) {
            world.grantDivineBonus(*player, TraitID::GODDESS_OF_HEALING);
            logLine(colours::CYAN, "[GODDESS_OF_HEALING_BONUS]");
            play(SOUND_LEVEL_UP);
        }
        // These trait tests are independent, so a player with several of the traits receives the
        // bonus of each.
        if (player->getTraitLevel(TraitID::GODDESS_OF_WISDOM) != 0) {
            world.grantDivineBonus(*player, TraitID::GODDESS_OF_WISDOM);
            logLine(colours::CYAN, "[GODDESS_OF_WISDOM_BONUS]");
            play(SOUND_LEVEL_UP);
        }
        if (player->getTraitLevel(TraitID::VISIONS) != 0) world.grantDivineBonus(*player, TraitID::VISIONS);
        player->countQuestEvent(QuestLog::SANCTUMS_DISCOVERED);
    }
    useCharge(tile, "[SANCTUM_DISAPPEARS]");
    pause(250);
    character.loseRemainingEnergy(false);
    return true;
}

bool usePentagram(Tile& tile, PlayableCharacter& character, PlayableCharacter* player) {
    auto& world = TileWorld::current();
    bool const noMagic = character.getTraitLevel(TraitID::NO_MAGIC) != 0;
    bool const geniekind = character.getTraitLevel(TraitID::GENIEKIND) != 0;
    // Returning here leaves the charge, the player's bit and the energy untouched. GENIEKIND
    // overrides the exclusion, but such a character with NO_MAGIC still misses the blessing and
    // gets just the heal.
    if (noMagic && !geniekind) return false;
    if (!noMagic) world.applySpellToSelf(SpellID::BLESSING_OF_MAGIC, character, 0);
    if (geniekind) {
        // The amount is the character's level, so a level 12 character is healed by 12.
        character.heal(character.getLevel());
        vorrak::Creatures::drawHealEffect(character.getPosition());
        pause(250);
    }
    if (player && !(tile.data1 & playerBit(*player))) {
        changeTiles([&] { tile.data1 |= playerBit(*player); });
        if (player->getTraitLevel(TraitID::GOD_OF_MAGIC) != 0) world.grantDivineBonus(*player, TraitID::GOD_OF_MAGIC);
        player->countQuestEvent(QuestLog::PENTAGRAMS_DISCOVERED);
    }
    useCharge(tile, "[NEXUS_DISAPPEARS]");
    pause(250);
    character.loseRemainingEnergy(false);
    return true;
}

// Works once per player and anvil. A second try returns false before any sound, log line or
// repair.
bool repairAtAnvil(Tile& tile, PlayableCharacter& player) {
    auto& world = TileWorld::current();
    if (tile.data1 & playerBit(player)) return false;
    changeTiles([&] { tile.data1 |= playerBit(player); });
    play(SOUND_METAL);
    logLine(colours::YELLOW, "[INVENTORY_REPAIRED]");
    for (auto const& item : world.carriedItems(player)) {
        if (!item) continue;
        auto const type = item->getType();
        // Only these four types are reset to their own maximum durability; other carried items
        // stay as they are.
        if (type == ItemType::MELEE_WEAPON || type == ItemType::ARMOUR || type == ItemType::SHIELD ||
            type == ItemType::TOOL) {
            item->setDurability(item->getProperty(ItemProperty::MAX_DURABILITY));
        }
    }
    if (player.getTraitLevel(TraitID::BLACKSMITHING) != 0) {
        auto crafted = createItem(randomItemId(ItemRarity::SPECIAL, ItemType::MELEE_WEAPON), 1);
        if (crafted) {
            // The name is copied before the item is handed over, so the log line does not depend
            // on what picking it up does to the item.
            std::string const name = crafted->getName();
            player.pickUpItem(crafted, false);
            logLine(colours::ORANGE, "[CHARACTER_CRAFTED_ITEM]", name);
        }
    }
    return true;
}

// Without a player nothing changes and the lamp stays, yet the use counts as handled. With one,
// the lamp is taken off its pedestal before the show starts, so it is already gone while the smoke
// and the genie are on screen.
bool rubLamp(Tile& tile, PlayableCharacter* player, Position2D<short> const& position) {
    if (!player) return true;
    play(SOUND_GENIE);
    changeTiles([&] { tile.foreground = fg::PEDESTAL_EMPTY; });
    Position2D<float> const below{float(position.x), float(position.y + 1)};
    vorrak::graphics::ParticleProperties smoke;
    vorrak::graphics::loadParticleTexture(smoke, "chrono_shield.png");
    smoke.position = below;
    smoke.size = 0.1f;
    smoke.growth = 0.02f;
    smoke.rotationSpeed = 24.0f;
    smoke.angle = static_cast<double>(uniform(0, 360));
    smoke.fadeSpeed = 2;
    smoke.duration = 2000;
    // Blocks until the smoke has ended, so the genie appears after it and not within it.
    presentation().waitForParticle(presentation().spawnParticle(smoke));
    vorrak::graphics::ParticleProperties genie;
    vorrak::graphics::loadParticleTexture(genie, "genie.png");
    genie.position = below;
    auto const shown = presentation().spawnParticle(genie);
    pause(2000);
    // For a lamp at (10, 5) the smoke and genie appear at (10, 6) and the screen is asked for at
    // (7, 4). The genie's particle handle travels with the request.
    ScreenRequest request{ScreenRequest::GENIE_WISH, player,
                          Position2D<short>{short(position.x - 3), short(position.y - 1)}};
    request.particle = shown;
    TileWorld::current().openScreen(request);
    return true;
}

// The rarity of a chest's random content.
ItemRarity chestRarity(uint8_t kind, PlayableCharacter const& character) {
    // Half the luck is added to the base chance. With luck 20 a plain chest gives UNCOMMON on a
    // roll up to 20, and an open blue one gives RARE up to 25.
    float const luck = float(character.getAttribute(AttributeID::LUCK)) * 0.5f;
    switch (kind) {
        case fg::CHEST: return float(d100()) <= luck + 10.0f ? ItemRarity::UNCOMMON : ItemRarity::MUNDANE;
        case fg::BLUE_CHEST_OPEN: return float(d100()) <= luck + 15.0f ? ItemRarity::RARE : ItemRarity::UNCOMMON;
        default:
            // A first roll gives UNIQUE in 5 of 100 cases whatever the luck. The line below rolls
            // anew, so with luck 20 LEGENDARY comes to 20% of the other 95%, which is 19% overall.
            if (d100() <= 5) return ItemRarity::UNIQUE;
            return float(d100()) <= luck + 10.0f ? ItemRarity::LEGENDARY : ItemRarity::RARE;
    }
}

bool openChest(Tile& tile, PlayableCharacter& character, PlayableCharacter* player, Position2D<short> const& position) {
    // A nonzero state marks a mimic, so nothing is opened and no energy is spent here.
    if (tile.state != 0) {
        tile.revealMimic(character, position);
        return false;
    }
    // Saved before the tile is emptied, because chestRarity still needs to know which chest it
    // was.
    uint8_t const kind = tile.foreground;
    play(SOUND_OPEN_CHEST);
    changeTiles([&] { tile.foreground = fg::EMPTY; });
    // Under this curse the chest is still used up and the energy spent, but there is no item and
    // no quest count.
    if (!character.hasSpellEffect(SpellID::CURSE_OF_FORSETI)) {
        if (player) player->countQuestEvent(QuestLog::TREASURES_FOUND);
        // The two bytes form one item id, low byte first: data1 = 44 and data2 = 1 give 300. Zero
        // means no fixed content, and a random item is drawn instead.
        ItemID content = static_cast<ItemID>(tile.data1 | tile.data2 << 8);
        if (content == 0) content = randomItemId(chestRarity(kind, character), ItemType::OTHER);
        if (auto item = createItem(content, 1)) character.pickUpItem(item, true);
    }
    character.spendEnergy(20);
    return true;
}

bool findStaffPiece(Tile& tile, PlayableCharacter& character) {
    auto& world = TileWorld::current();
    // Comes before the loop below, which reads the same counter to decide on victory.
    world.addToQuestLogs(QuestLog::STAFF_PIECES_FOUND);
    changeTiles([&] { tile.foreground = fg::EMPTY; });
    play(SOUND_VICTORY);
    logLine(colours::GREEN, "[CREATURE_FINDS_STAFF_PIECE]", character.getName());
    auto* game = vorrak::Creatures::RunningGameSeam::getCurrent();
    if (!game) return true;
    for (auto const& creature : game->getPlayableCharacters()) {
        auto* hero = dynamic_cast<PlayableCharacter*>(creature.get());
        if (!hero || hero->getType() != GameObject::PLAYER) continue;
        // More than 6 means the seventh piece. Each player is judged by their own counter, so the
        // screen can open for several of them, not just for the finder.
        if (world.questCounter(*hero, QuestLog::STAFF_PIECES_FOUND) > 6) {
            world.openScreen({ScreenRequest::VICTORY, hero, hero->getPosition()});
        }
    }
    return true;
}

}  // namespace

namespace vorrak::level::tiles {

// The result has three meanings: true for a handled use, false for a feature that did nothing for
// this character, and no value when the foreground is not one of these features. player may be
// null, so each case that needs one tests it first.
std::optional<bool> useFeature(Tile& tile, PlayableCharacter& character, PlayableCharacter* player,
                               Position2D<short> const& position) {
    auto& world = TileWorld::current();
    switch (tile.foreground) {
        case fg::FINAL_EXIT:
            if (!player) return false;
            world.openScreen({ScreenRequest::VICTORY, player, position});
            return true;
        case fg::SANCTUM: return useSanctum(tile, character, player);
        case fg::PENTAGRAM: return usePentagram(tile, character, player);
        case fg::SHAFT:
            if (character.getTraitLevel(TraitID::CLIMBING) != 0) {
                world.applySpellToSelf(SpellID::CLIMB, character, 0);
            } else {
                logLine(colours::GREY, "[MINE_SHAFT_FOUND]");
            }
            return true;
        case fg::WELL:
            if (!player) return false;
            play(SOUND_SPLISH);
            world.changeWater(*player, 200);
            world.fillWaterskins(*player);
            player->loseRemainingEnergy(false);
            return true;
        case fg::WATERDROPS:
            if (!player || player->getTraitLevel(TraitID::VAMPIRISM) != 0) return false;
            play(SOUND_GULP);
            world.changeWater(*player, player->hasPerk(PerkID::FORAGING) ? 40 : 20);
            player->spendEnergy(25);
            changeTiles([&] { tile.foreground = fg::EMPTY; });
            return true;
        case fg::TELEPORTER: {
            if (!character.hasSpellEffect(SpellID::TELEPORT_SHIELD)) return false;
            teleport(tile, character);
            return true;
        }
        case fg::ANVIL: return player ? repairAtAnvil(tile, *player) : false;
        case fg::PEDESTAL_LAMP: return rubLamp(tile, player, position);
        case fg::CHEST:
        case fg::BLUE_CHEST_OPEN:
        case fg::GREEN_CHEST_OPEN: return openChest(tile, character, player, position);
        case fg::BLUE_CHEST_LOCKED:
        case fg::GREEN_CHEST_LOCKED:
            if (tile.state != 0) {
                tile.revealMimic(character, position);
            } else {
                logLine(colours::GREY, "[CHEST_IS_LOCKED]");
            }
            return true;
        case fg::STAFF_PIECE: return findStaffPiece(tile, character);
        case fg::PRAYER_BASE:
            if (!player) return false;
            if (isForsaken(character)) return refuseForsaken(character);
            // The bit is only tested here, not set, so opening the screen does not by itself use
            // up the statue for this player.
            if (tile.data1 & playerBit(*player)) return false;
            world.openScreen({ScreenRequest::SACRIFICE, player, position});
            return true;
        default: return std::nullopt;
    }
}

}  // namespace vorrak::level::tiles
