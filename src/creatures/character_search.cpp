// Searching for traps and secrets, fumbling an attack, and announcing a found item.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::Creatures {

using ability::SpellID;
using vorrak::graphics::Colour;
using std::chrono::milliseconds;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

constexpr auto FOUND_PAUSE = milliseconds(250);
constexpr Colour CHARACTER_SEARCH_WHITE{255, 255, 255};

// Hidden pits and the visible kinds they turn into once found.
constexpr std::pair<uint8_t, uint8_t> pitTwins[] = {{102, 103}, {104, 105}, {106, 107}, {109, 108},
                                                    {111, 110}, {113, 112}, {115, 114}};

// The primary attributes a god of secrets can raise in a character without magic.
constexpr AttributeID::Enum mundaneAttributes[] = {AttributeID::ATTACK, AttributeID::MAX_HEALTH,
                                                   AttributeID::MAX_ENERGY, AttributeID::STRENGTH,
                                                   AttributeID::DEXTERITY, AttributeID::PERCEPTION,
                                                   AttributeID::LUCK};

void log(std::string const& text, Colour const& colour) { presentation().addLogMessage(text, colour); }

}  // namespace

// Each call rolls anew for every trap not yet found in a square around the character. Radius 1
// covers 3 by 3 tiles, TRAP_EXPERTISE widens that to 5 by 5, and REVEAL_TRAPS gives 11 by 11, or
// 13 by 13 with both.
void PlayableCharacter::searchForTraps() {
    Level* level = getCurrentLevel();
    if (!level || level->getSize() <= 0) return;
    int const chance = getAttribute(AttributeID::FIND_TRAPS);
    bool const revealing = hasSpellEffect(SpellID::REVEAL_TRAPS);
    int radius = revealing ? 5 : 1;
    if (getTraitLevel(TraitID::TRAP_EXPERTISE) != 0) radius = revealing ? 6 : 2;

    bool found = false, foundNextToMe = false;
    {
        // Held over the whole scan because tiles change in it. The sound and the pause come after
        // the block ends, so the lock is not held during the pause.
        std::lock_guard lock(frameLock());
        for (int dx = -radius; dx <= radius; ++dx) {
            for (int dy = -radius; dy <= radius; ++dy) {
                Tile& tile = level->getTileXY(level->wrap(getX() + dx), level->wrap(getY() + dy));
                if (tile.isTrap()) {
                    // A state other than 0 marks a trap found before: it gets no roll, message or
                    // sound, only another attempt to identify it while data1 is 0.
                    if (tile.state != 0) {
                        // Found before: the character may know its kind by now.
                        if (tile.data1 == 0) tile.revealTrap(*this);
                    } else if (rollRange(1, 100) <= chance) {
                        // Must come before the name is chosen: data1 is read afterwards to decide
                        // between the name of the trap's kind and the unidentified one.
                        tile.revealTrap(*this);
                        std::string const& name = tile.data1 != 0
                                                      ? tile.getForegroundKind().getName()
                                                      : ResourceManager::getString(StringID("[UNIDENTIFIED_TRAP]"));
                        log(formatTranslated("[CHARACTER_FINDS_TRAP]", name), CHARACTER_SEARCH_WHITE);
                        found = true;
                        // True for the character's own tile and the four straight neighbours; a
                        // diagonal one sums to 2 and does not cause the pause.
                        if (std::abs(dx) + std::abs(dy) <= 1) foundNextToMe = true;
                    }
                }
                if (tile.hasFlag(TileFlag::HIDDEN_PIT) && rollRange(1, 100) <= chance) {
                    auto const twin = std::find_if(std::begin(pitTwins), std::end(pitTwins),
                                                   [&](auto const& pair) { return pair.first == tile.foreground; });
                    if (twin == std::end(pitTwins)) {
                        writeLogf(LogLevel::WARNING, "Unknown pit trap type detected: {}",
                                  logExcerpt(tile.getForegroundKind().getName()));
                    } else {
                        // Swapping the kind reveals the pit: 102 becomes 103, 109 becomes 108. The
                        // message after it therefore names the visible kind.
                        tile.foreground = twin->second;
                    }
                    log(formatTranslated("[CHARACTER_FINDS_TRAP]", tile.getForegroundKind().getName()), CHARACTER_SEARCH_WHITE);
                    found = true;
                }
            }
        }
    }
    if (found) presentation().playSound(SOUND_EVASION);
    if (foundNextToMe) presentation().pause(FOUND_PAUSE);
}

// Looks at the character's own tile and the four straight neighbours, and each secret gets its own
// roll; a failed one moves on to the next tile.
void PlayableCharacter::searchForSecrets() {
    Level* level = getCurrentLevel();
    if (!level || level->getSize() <= 0) return;
    int const chance = getAttribute(AttributeID::FIND_SECRETS);
    static constexpr Position2D<short> examined[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
    for (auto const& offset : examined) {
        Tile& tile = level->getTileXY(level->wrap(getX() + offset.x), level->wrap(getY() + offset.y));
        if (tile.background == bg::UNKNOWN_ROOM) {
            if (auto* game = RunningGameSeam::getCurrent()) game->triggerHint(HintID::UNEXPLORED_ROOM);
        }
        if (tile.isDoor() && (tile.state & TileState::CONCEALED)) {
            if (rollRange(1, 100) > chance) continue;
            if (tile.foreground == fg::ILLUSIONARY_WALL) {
                log(formatTranslated("[CHARACTER_FINDS_ILLUSION_WALL]"), Colour{32, 32, 255});
            } else {
                log(formatTranslated("[CHARACTER_FINDS_SECRET_DOOR]"), CHARACTER_SEARCH_WHITE);
            }
            {
                std::lock_guard lock(frameLock());
                // Clears just the one bit, so whatever else the door's state holds is kept. The
                // cleared bit also stops the door from being found again.
                tile.state = uint8_t(tile.state & ~TileState::CONCEALED);
            }
            presentation().playSound(SOUND_EVASION);
            presentation().pause(FOUND_PAUSE);
            if (getTraitLevel(TraitID::GOD_OF_SECRETS) != 0) {
                // With NO_MAGIC the draw is from the seven-entry table, whose last index is the 6
                // here, because changeAttribute would refuse SPELL_POWER and MAX_MANA while the
                // message still announced a gain. Other characters draw from ids 0 to 8, which
                // relies on the enum's order.
                AttributeID::Enum const raised = getTraitLevel(TraitID::NO_MAGIC) != 0
                                                     ? mundaneAttributes[rollRange(0, 6)]
                                                     : AttributeID::Enum(rollRange(0, 8));
                changeAttribute(raised, 1, false);
                log(formatTranslated("[GOD_OF_SECRETS_BONUS]", attributeDefinitions[raised].getName()),
                    Colour{0, 255, 255});
                presentation().playSound(SOUND_LEVEL_UP);
            }
            countQuestEvent(QuestLog::SECRETS_DISCOVERED);
        } else if (tile.foreground == fg::HIDDEN_TREASURE && tile.state == 0) {
            if (rollRange(1, 100) > chance) continue;
            log(formatTranslated("[CHARACTER_FINDS_BURIED_TREASURE]"), CHARACTER_SEARCH_WHITE);
            {
                std::lock_guard lock(frameLock());
                // State 1 marks the treasure as found; the test for 0 above then skips it on later
                // searches.
                tile.state = 1;
            }
            presentation().playSound(SOUND_EVASION);
            presentation().pause(FOUND_PAUSE);
            countQuestEvent(QuestLog::SECRETS_DISCOVERED);
        }
    }
}

// Returns true when the attack is lost; attackInDirection then ends the turn and lengthens the
// miss streak. The roll comes first, and weapon mastery can still cancel a fumble, without sound
// or message.
bool PlayableCharacter::fumble() {
    if (getTraitLevel(TraitID::WEAPON_GRANDMASTER) != 0) return false;
    // A percentage that shrinks with skill: attack 50 and luck 50 give 5 - (2.5 + 1) = 1.5, or 3
    // with CLUMSY. Attack 90 and luck 50 give -0.5, which no roll from 0 up can meet.
    float threshold = 5.0f - (float(getAttribute(AttributeID::ATTACK)) * 0.05f +
                              float(getAttribute(AttributeID::LUCK)) * 0.02f);
    if (getTraitLevel(TraitID::CLUMSY) != 0) threshold *= 2.0f;
    if (uniformReal() * 100.0f > threshold) return false;

    if (auto const weapon = getEquippedItem(ItemType::MELEE_WEAPON)) {
        // Indexed by the weapon's class, so the entries must follow the order of WeaponClass.
        // Index 0 is a filler, and the range test on kind runs before the lookup.
        static constexpr TraitID::Enum masters[] = {TraitID::NR_OF_PLAYER_TRAITS, TraitID::SWORD_MASTER,
                                                    TraitID::AXE_MASTER, TraitID::BLUNT_MASTER,
                                                    TraitID::POLEARM_MASTER};
        int const kind = getItemDefinition(weapon->getId()).getProperty(ItemProperty::WEAPON_CLASS);
        bool const mastered = kind >= int(WeaponClass::SWORD) && kind <= int(WeaponClass::POLEARM) &&
                              getTraitLevel(masters[kind]) != 0;
        if (mastered) return false;
    }

    presentation().playSound(SOUND_OW);
    for (int shake = 0; shake < 5; ++shake) {
        {
            // Only drawPosition moves, by up to 0.125 of a tile each way; the real position is
            // unchanged. The lock is released before each pause, and the five pauses add up to
            // half a second.
            std::lock_guard lock(frameLock());
            float const dx = uniformReal() * 0.25f, dy = uniformReal() * 0.25f;
            drawPosition = Position2D<float>{float(getX()) - 0.125f + dx, float(getY()) - 0.125f + dy};
        }
        presentation().pause(milliseconds(100));
    }
    {
        std::lock_guard lock(frameLock());
        drawPosition = Position2D<float>{float(getX()), float(getY())};
    }
    log(formatTranslated("[CREATURE_FUMBLES]", getName()), Colour{255, 0, 0});
    return true;
}

// Every path returns false: this method announces the find with sound, message and a particle, and
// does not store the item.
bool PlayableCharacter::pickUpItem(std::shared_ptr<Item> item, bool announce) {
    if (!announce || !item) return false;
    ItemDefinition const& kind = getItemDefinition(item->getId());
    if (auto const sound = kind.getHandlingSound()) presentation().playSound(*sound);
    // The item's own name and picture: "Potion (Haste)", not the kind's.
    log(formatTranslated("[CHARACTER_FINDS_ITEM]", getName(), item->getName()), CHARACTER_SEARCH_WHITE);
    vorrak::graphics::ParticleProperties properties;
    properties.sprite = item->getTexture();
    properties.position = Position2D<float>{float(getX()), float(getY())};
    properties.growth = 0.075f;
    properties.fadeSpeed = 12;
    auto const particle = presentation().spawnParticle(properties);
    auto const* game = RunningGameSeam::getCurrent();
    if (game && game->getPlayableCharacters().size() > 1) presentation().waitForParticle(particle);
    return false;
}

}  // namespace vorrak::Creatures
