// A playable character uses what lies or stands on a tile: items and coins,
// stairs and portals, merchants, trainers, the wizard, shrines, the features
// (tile_features.cpp) and water.
#include <algorithm>

#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_activation.h"
#include "world/tile_play.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace {

// The bounds of the random draw, and the least amount paid once GOLD_FIND has changed that draw.
struct CoinRow {
    int minimumDraw, maximumDraw, least;
};
// An empty result means the item is not coins and takes the ordinary pick-up path.
std::optional<CoinRow> coinRow(ItemID id) {
    switch (id) {
        case ItemKind::COINS_SMALL: return CoinRow{1, 3, 1};
        case ItemKind::COINS_MEDIUM: return CoinRow{4, 8, 3};
        case ItemKind::COINS_LARGE: return CoinRow{9, 15, 9};
        default: return std::nullopt;
    }
}

void refusePride() {
    logText(colours::RED, traitDefinitions[TraitID::PRIDE].getName());
    play(SOUND_ERROR);
}

void takeCoins(PlayableCharacter& player, Level& level, std::shared_ptr<Item> const& coins, CoinRow row,
               Position2D<short> const& position) {
    auto& world = vorrak::level::TileWorld::current();
    vorrak::graphics::ParticleProperties properties;
    properties.sprite = coins->getTexture();
    properties.position = Position2D<float>{float(position.x), float(position.y)};
    properties.fadeSpeed = 12;
    properties.growth = 0.075f;
    presentation().spawnParticle(properties);
    coins->playSound();
    level.removeItem(coins);
    int amount = uniform(row.minimumDraw, row.maximumDraw);
    // The bonus is a percentage cut to a whole number: a draw of 5 with GOLD_FIND 50 adds 2 and
    // pays 7.
    amount += static_cast<int>(player.getAttribute(AttributeID::GOLD_FIND) * amount * 0.01);
    // Matters when GOLD_FIND is negative: medium coins drawn at 4 with GOLD_FIND -50 come to 2,
    // and the floor raises that to 3.
    amount = std::max(amount, row.least);
    world.addGold(player, amount);
    logLine(colours::YELLOW, "[CHARACTER_FINDS_GOLD]", player.getName(), amount);
    if (player.getTraitLevel(TraitID::SWIFTNESS) == 0) player.spendEnergy(30);
    if (player.getTraitLevel(TraitID::GOD_OF_WEALTH) != 0) {
        float const maxHealth = float(player.getAttribute(AttributeID::MAX_HEALTH));
        // The chance in per cent is 500 divided by maximum health, so it shrinks as health grows:
        // 5 per cent at 100 health, 1 per cent at 500.
        if (float(unit()) * 100.0f <= 500.0f / maxHealth) {
            player.changeAttribute(AttributeID::MAX_HEALTH, 1, false);
            logLine(colours::CYAN, "[GOD_OF_WEALTH_BONUS]");
        }
    }
}

}  // namespace

namespace vorrak::level::tiles {

PlayableCharacter* actingPlayer(PlayableCharacter& character) {
    auto& world = TileWorld::current();
    // An owner settles the answer: when it is not a player the result is null, and the character
    // itself is not considered.
    if (auto owner = character.getOwner()) {
        auto* player = dynamic_cast<PlayableCharacter*>(owner.get());
        return player && world.isPlayer(*player) ? player : nullptr;
    }
    return world.isPlayer(character) ? &character : nullptr;
}

}  // namespace vorrak::level::tiles

// Tries the uses in a fixed order, and the first that applies ends the call: items, level links,
// merchant, trainer or wizard, shrine, features, then water. A spirit walking character is refused
// before any of them.
bool Tile::activateTile(PlayableCharacter& character, Position2D<short> const& position, bool allowLevelChange) {
    auto& world = vorrak::level::TileWorld::current();
    if (character.hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) {
        logLine(colours::RED, "[CREATURE_IS_SPIRITWALKING]", character.getName());
        play(SOUND_ERROR);
        return false;
    }
    Level* level = character.getCurrentLevel();
    if (!level) return false;
    PlayableCharacter* player = actingPlayer(character);

    // Items need an acting player; without one they are passed over and the tile beneath is used.
    // The last item in the list goes first, one per call.
    auto const items = level->getItemsAt(position);
    if (!items.empty() && player) {
        auto const& item = items.back();
        // Only the coin kinds pay out gold; any other item, whatever its rarity
        // (a conjured apple, a phylactery), is picked up like any item.
        auto const row = coinRow(item->getId());
        // Both tests must hold: a SPECIAL item without a coin row goes to pickUpItem below.
        if (item->getRarity() == ItemRarity::SPECIAL && row) {
            takeCoins(*player, *level, item, *row, position);
        } else if (player->pickUpItem(item, true)) {
            // The item leaves the level only after pickUpItem has accepted it, so a refused item
            // stays on the ground.
            level->removeItem(item);
            if (player->getTraitLevel(TraitID::SWIFTNESS) == 0) player->spendEnergy(30);
        }
        // Also reached when the pick-up was refused, so an item left lying keeps a player from
        // using the stairs or features under it.
        return true;
    }

    if (hasFlag(TileFlag::LEVEL_LINK)) {
        if (!allowLevelChange) return false;
        // Read before changeLevel, so the choice of sound and log line below does not depend on
        // the tile after the level change.
        uint8_t const kind = foreground;
        if (character.getTraitLevel(TraitID::PRIDE) != 0 && kind == fg::STAIRS_UP) {
            refusePride();
            return false;
        }
        if (!world.changeLevel(character, position, false)) return false;
        if (kind == fg::STAIRS_DOWN) {
            play(SOUND_STAIRS);
            logLine(colours::WHITE, "[PLAYER_STAIRS_DOWN]", character.getName());
        } else if (kind == fg::STAIRS_UP) {
            play(SOUND_STAIRS);
            logLine(colours::WHITE, "[PLAYER_STAIRS_UP]", character.getName());
        }
        return true;
    }

    // At most one of these three is true: merchant wins over trainer, and both win over the
    // wizard.
    bool const merchant = hasFlag(TileFlag::MERCHANT);
    bool const trainer = !merchant && hasFlag(TileFlag::TRAINER);
    bool const wizard = !merchant && !trainer && foreground == fg::OLD_WIZARD;
    if (player && (merchant || trainer || wizard)) {
        if (character.getTraitLevel(TraitID::OUTCAST) != 0) {
            logLine(colours::RED, "[PLAYER_IS_OUTCAST]", character.getName());
            play(SOUND_ERROR);
            return false;
        }
        // PRIDE turns away trainers and the wizard but still allows trade with merchants.
        if (character.getTraitLevel(TraitID::PRIDE) != 0 && !merchant) {
            refusePride();
            return false;
        }
        if (merchant) {
            ScreenRequest request{ScreenRequest::MERCHANT, player, position};
            // The id is split over two bytes, the low one in state and the high one in data1:
            // state 0x34 with data1 0x12 gives 0x1234.
            request.merchantId = static_cast<uint16_t>(state | data1 << 8);
            world.openScreen(request);
            return true;
        }
        if (wizard) {
            world.openScreen({ScreenRequest::WIZARD, player, position});
            return true;
        }
        // Each bit of data1 marks a player number, modulo 8, as having used this trainer. With
        // data1 at 4, player number 2 is turned away and player number 1 is served. Numbers 8
        // apart share a bit.
        if (!(data1 >> (world.playerNumber(*player) % 8) & 1)) {
            world.openScreen({ScreenRequest::TRAINER, player, position});
            return true;
        }
        // No return here: a used trainer's tile goes on to the shrine, feature and water checks.
        logLine(colours::GREY, "[TRAINER_ALREADY_USED]");
    }

    if (hasFlag(TileFlag::SHRINE)) {
        world.activateShrine(character, position);
        return true;
    }
    // Tests whether there is a result, not its value: a feature that answers false ends the call
    // too, and water is tried only when the tile holds no feature.
    if (auto const used = useFeature(*this, character, player, position)) return *used;
    if (hasFlag(TileFlag::WATER)) {
        drinkWaterTile(character);
        play(SOUND_SPLISH);
        return true;
    }
    return false;
}
