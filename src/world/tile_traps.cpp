// Pits and traps acting on a playable character that has just stepped onto
// their tile: pits hurt at once, traps may be dodged, and a sprung trap is
// gone and does its effect.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ability/spell_effect.h"
#include "ability/spell_profile.h"
#include "creatures/character_world.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "game/hint_id.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_play.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace {

// A pit: its open kind, its damage and what follows.
struct PitRow {
    uint8_t openKind;
    int minimum;
    int divisor;  // the maximum is depth / divisor + addend
    int addend;
    DamageType::Enum type;
};

// The open kind of a pit kind (hidden or open) and its damage.
std::optional<PitRow> pitRow(uint8_t kind) {
    switch (kind) {
        case fg::PIT_HOLE: return PitRow{fg::PIT_HOLE, 0, 20, 1, DamageType::PHYSICAL};
        case fg::PIT_FLAMES_HIDDEN:
        case fg::PIT_FLAMES: return PitRow{fg::PIT_FLAMES, 2, 15, 3, DamageType::FIRE};
        case fg::PIT_POISON_SPIKE_HIDDEN:
        case fg::PIT_POISON_SPIKE: return PitRow{fg::PIT_POISON_SPIKE, 2, 18, 3, DamageType::PHYSICAL};
        case fg::PIT_SPIKED_HIDDEN:
        case fg::PIT_SPIKED: return PitRow{fg::PIT_SPIKED, 2, 18, 3, DamageType::PHYSICAL};
        case fg::PIT_HELLFIRE_SPIKES:
        case fg::PIT_HELLFIRE_SPIKES_HIDDEN: return PitRow{fg::PIT_HELLFIRE_SPIKES, 3, 18, 3, DamageType::FIRE};
        case fg::PIT_LAVA:
        case fg::PIT_LAVA_HIDDEN: return PitRow{fg::PIT_LAVA, 8, 15, 10, DamageType::FIRE};
        case fg::PIT_ARCANE_POOL:
        case fg::PIT_ARCANE_POOL_HIDDEN: return PitRow{fg::PIT_ARCANE_POOL, 3, 18, 3, DamageType::MAGIC};
        case fg::PIT_POISON_POOL:
        case fg::PIT_POISON_POOL_HIDDEN: return PitRow{fg::PIT_POISON_POOL, 3, 18, 3, DamageType::POISON};
        default: return std::nullopt;
    }
}

int damage(PlayableCharacter& character, uint8_t causeKind, int amount, DamageType::Enum type) {
    return character.takeDamage(nullptr, TileKind::foregroundKinds[causeKind].getName(), amount, type, false, false);
}

void fallThroughPitfall(PlayableCharacter& character, Level& level) {
    auto& world = vorrak::level::TileWorld::current();
    int const depth = level.getDepth();
    // No way down (an exit that is no link): back to the entrance, where a
    // monster steps aside; beside a hero standing there; with no room the
    // character stays.
    if (!world.changeLevel(character, level.getExit(), true))
        level.placeCreature(character, level.getEntrance(), Level::Landing::ARRIVAL);
    if (auto* game = vorrak::Creatures::RunningGameSeam::getCurrent()) game->triggerHint(vorrak::HintID::PIT_TRAP);
    damage(character, fg::TRAP_PITFALL, uniform(2, 10) + depth * depth / 120, DamageType::PHYSICAL);
    if (!world.isPlayer(character)) return;
    int const chance = (2 * depth) / 3 + 20;
    bool broke = false;
    for (auto const& item : world.carriedItems(character)) {
        if (!item || (item->getId() != ItemKind::POTION && item->getId() != ItemKind::TOOL_OIL)) continue;
        if (chance >= d100()) {
            std::string const name = item->getName();
            world.removeOneItem(character, *item);
            logLine(colours::RED, "[ITEM_WAS_BROKEN]", name);
            broke = true;
        }
    }
    if (broke) play(SOUND_GLASS);
}

// The curse rune: deep enough, it carries the character up one or two levels
// by the links of the entrances; otherwise it curses.
void curse(PlayableCharacter& character, Level& level) {
    auto& world = vorrak::level::TileWorld::current();
    int const depth = level.getDepth();
    if (!(d100() > 84 && depth > 5)) {
        character.receiveRandomCurse(depth / 7 + 4);
        return;
    }
    int const steps = uniform(1, 2);
    Level* target = &level;
    for (int i = 0; i < steps; ++i) {
        // A link byte of 0 (not made) or 255 (nowhere), or one past the level
        // list, leads nowhere: the character stays on the last level reached.
        uint8_t const link = target->getTile(target->getEntrance()).state;
        if (link == TileState::LINK_NOT_MADE || link == TileState::LINK_NOWHERE || link > world.getLevelCount()) break;
        Level* next = world.getLevel(link);
        if (!next) break;
        target = next;
    }
    std::vector<Position2D<short>> candidates{target->getEntrance()};
    int const size = target->getSize();
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            if (!target->getTileXY(x, y).isBlocking() && target->isMonsterCellEmpty(x, y)) {
                candidates.push_back({short(x), short(y)});
            }
        }
    }
    auto const chosen = candidates[size_t(uniform(0, int(candidates.size()) - 1))];
    // The entrance is a candidate even when a monster stands there, and any
    // candidate may hold a hero or a summons: a monster or a summons steps
    // aside, and where a hero stands, or nothing can step aside, the
    // character lands on the nearest free floor; with none the rune carries
    // no one.
    target->placeCreature(character, chosen, Level::Landing::ARRIVAL);
}

// Flames, ice or poison clouds around the character.
void runeField(PlayableCharacter& character, Level& level, uint8_t kind) {
    float const radius = std::ceil(static_cast<float>(level.getDepth()) * 0.66f);
    int const half = static_cast<int>(radius) / 2;
    Position2D<short> const centre = character.getPosition();
    for (int dx = -(half + 2); dx <= half + 1; ++dx) {
        for (int dy = -(half + 2); dy <= half + 1; ++dy) {
            if (d100() <= 30) continue;
            int x = centre.x + dx, y = centre.y + dy;
            if (!level.isInBoundsXY(x, y)) {
                if (!level.isWrapping()) continue;
                x = level.wrap(x);
                y = level.wrap(y);
            }
            Tile& tile = level.getTileXY(x, y);
            if (tile.isBlocking() || tile.foreground != fg::EMPTY || tile.hasFlag(TileFlag::WATER | TileFlag::LAVA)) continue;
            uint8_t placed = kind == fg::RUNE_TRAP_FROST    ? fg::ICE_BLOCK
                             : kind == fg::RUNE_TRAP_POISON ? fg::POISON
                                                         : 0;
            if (kind == fg::RUNE_TRAP_FLAMES) {
                static constexpr uint8_t flames[3] = {fg::FLAMES_LARGE, fg::FLAMES_NORMAL, fg::FLAMES_SMALL};
                placed = flames[uniform(0, 2)];
            }
            changeTiles([&] { tile.foreground = placed; });
        }
    }
}

// Webs on the character's tile and on the free tiles beside it.
void castNet(PlayableCharacter& character, Level& level) {
    Position2D<short> const p = character.getPosition();
    changeTiles([&] {
        level.getTile(p).foreground = fg::WEB;
        for (auto [ox, oy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            Tile& tile = level.getTileXY(level.wrap(p.x + ox), level.wrap(p.y + oy));
            if (tile.foreground == fg::EMPTY && !tile.isBlocking()) tile.foreground = fg::WEB;
        }
    });
}

// Permanent effects survive the antimagic rune.
void dispelMagic(PlayableCharacter& character) {
    std::vector<SpellID::Enum> fading;
    for (auto const& effect : character.getSpellEffects()) {
        if (!effect.isCumulative() && effect.getDuration() < SpellEffect::PERMANENT) fading.push_back(effect.getSpellID());
    }
    for (SpellID::Enum id : fading) character.removeSpellEffect(id);
}

void springTrap(PlayableCharacter& character, Level& level, uint8_t kind) {
    auto& world = vorrak::level::TileWorld::current();
    int const depth = level.getDepth();
    std::string const& name = TileKind::foregroundKinds[kind].getName();
    switch (kind) {
        case fg::TRAP_AXE:
            play(SOUND_AXE_TRAP);
            damage(character, kind, uniform(0, std::max(10, 2 * depth - 148)) + (2 * depth) / 3, DamageType::PHYSICAL);
            break;
        case fg::TRAP_SPEAR: {
            play(SOUND_AXE_TRAP);
            int const k = uniform(0, (4 * depth) / 7 + 4);
            damage(character, kind, k + 1, DamageType::PHYSICAL);
            character.inflictBleeding((k + 1) / 4);
            break;
        }
        case fg::TRAP_DART: {
            play(SOUND_BOW);
            int const k = uniform(0, depth / 2 + 3);
            damage(character, kind, k + 1, DamageType::PHYSICAL);
            character.inflictPoison(k + 1);
            break;
        }
        case fg::TRAP_NET:
            play(SOUND_EVASION);
            castNet(character, level);
            break;
        case fg::TRAP_ALARM: {
            play(SOUND_ALARM);
            Position2D<short> const p = character.getPosition();
            world.summonMonstersAround(level, p);
            for (int dx = -5; dx <= 5; ++dx) {
                for (int dy = -5; dy <= 5; ++dy) {
                    auto const at = level.areaCell(p.x + dx, p.y + dy);
                    if (!at) continue;
                    if (auto enemy = vorrak::Creatures::getEnemyAt(level, *at, character.isHostile())) enemy->wakeUp();
                }
            }
            break;
        }
        case fg::TRAP_PITFALL:
            play(SOUND_FALL);
            fallThroughPitfall(character, level);
            break;
        case fg::RUNE_TRAP_CURSE:
            play(SOUND_DARKNESS);
            world.drawStarEffect(character.getPosition(), colours::BLACK);
            curse(character, level);
            break;
        case fg::RUNE_TRAP_FLAMES:
        case fg::RUNE_TRAP_FROST:
        case fg::RUNE_TRAP_POISON:
            play(SOUND_DARKNESS);
            world.drawStarEffect(character.getPosition(), colours::FIREBRICK);
            runeField(character, level, kind);
            break;
        case fg::RUNE_TRAP_ANTIMAGIC:
            play(SOUND_JINGLE);
            world.drawStarEffect(character.getPosition(), colours::YELLOW);
            dispelMagic(character);
            logLine(colours::BLUE, "[CREATURE_DISPELLED]", character.getName(), name);
            break;
        default:
            writeLogf(LogLevel::WARNING, "Unknown trap type unhandled: {}\n", logExcerpt(name));
            break;
    }
}

// The chance in per cent of dodging a trap, the one the roll against a real
// of [0, 100) uses and its lines show. Deep down a clumsy or unlucky hero's
// sum falls below 0, which the roll treats as 0: it is held there.
double trapDodgeChance(PlayableCharacter const& character, int depth, bool found, bool identified) {
    double chance = 2.0 * character.getAttribute(AttributeID::DEXTERITY) + 0.2 * character.getAttribute(AttributeID::LUCK);
    if (character.getTraitLevel(TraitID::TRAP_EXPERTISE) != 0) chance += 20.0;
    chance -= 0.5 * depth;
    if (!found) {
        chance = std::min(chance, double(character.getAttribute(AttributeID::LUCK)) + 25.0);
    } else if (identified) {
        chance += 30.0;
    }
    // Above 94 the chance flattens out and never reaches 100.
    if (chance > 94.0) chance = 0.36 * (chance - 94.0) / ((chance - 94.0) * 0.06 + 1.0) + 94.0;
    return std::max(chance, 0.0);
}

}  // namespace

void Tile::triggerTraps(PlayableCharacter& character) {
    Level* level = character.getCurrentLevel();
    if (!level) return;
    if (character.isFlying() && !hasFlag(TileFlag::RUNE_TRAP)) return;
    int const depth = level->getDepth();

    if (auto const pit = pitRow(foreground)) {
        changeTiles([&] { foreground = pit->openKind; });
        int const amount = pit->openKind == fg::PIT_HOLE ? depth / 20 + 1 : uniform(pit->minimum, depth / pit->divisor + pit->addend);
        damage(character, pit->openKind, amount, pit->type);
        switch (pit->openKind) {
            case fg::PIT_POISON_SPIKE: character.inflictPoison(3); break;
            case fg::PIT_HELLFIRE_SPIKES: character.inflictParalysis(3); break;
            case fg::PIT_ARCANE_POOL: character.spendMana(5); break;
            case fg::PIT_POISON_POOL: character.inflictPoison(6); break;
            default: break;
        }
    }
    if (hasFlag(TileFlag::HIDDEN_PIT | TileFlag::PIT)) {
        character.loseRemainingEnergy(false);
        presentation().playRandomBlowSound();
    }
    if (!(getForegroundKind().getFlags() & TileFlag::TRAP)) return;

    double const chance = trapDodgeChance(character, depth, state != 0, data1 != 0);
    double const shown = std::trunc(chance * 100.0) / 100.0;
    uint8_t const kind = foreground;
    std::string const& kindName = getForegroundKind().getName();

    if (hasFlag(TileFlag::RUNE_TRAP) && character.isSpellsongActive(SpellID::MAGIC_WARDING_VERSES)) {
        changeTiles([&] { revealTrap(character); });
        play(SOUND_ABSORB);
        auto const* song = vorrak::ability::SpellProfile::getSpellProfile(SpellID::MAGIC_WARDING_VERSES);
        logLine(colours::WHITE, "[CREATURE_IS_IMMUNE_TO_EFFECT]", character.getName(),
                song ? song->getName() : std::string());
        return;
    }
    if (chance >= unit() * 100.0) {
        logLine(colours::WHITE, "[CHARACTER_DODGED_TRAP]", character.getName(), shown);
        play(SOUND_EVASION);
        changeTiles([&] { state = 1; });
        return;
    }

    logLine(colours::RED, "[CHARACTER_TRIGGERED_TRAP]", character.getName(), kindName, shown);
    if (vorrak::level::TileWorld::current().isPlayer(character)) character.countQuestEvent(QuestLog::TRAPS_TRIGGERED);
    // The tile may be left behind by the effect (a fall, a curse): remember it.
    Tile* self = this;
    changeTiles([&] { foreground = fg::EMPTY; });
    vorrak::graphics::ParticleProperties properties;
    properties.sprite = TileKind::foregroundKinds[kind].getTexture();
    properties.position = Position2D<float>{float(character.getX()), float(character.getY())};
    properties.fadeSpeed = vorrak::Creatures::CharacterWorld::current().fasterAnimations() ? 16 : 8;
    presentation().waitForParticle(presentation().spawnParticle(properties));
    springTrap(character, *level, kind);
    if (self->state == 0) {
        changeTiles([&] {
            self->state = 1;
            self->data1 = 1;
        });
    }
    pause(250);
    character.loseRemainingEnergy(true);
}
