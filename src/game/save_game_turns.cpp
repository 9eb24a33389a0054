// The turn loop: the hand-over of the turn between the playable characters, the
// monsters' pass of every occupied level when nobody has energy left, the return
// of transformed players whose form died, the removal of the dead, the save after
// every hand-over and the end of the party.
//
// It runs on the game thread under the frame lock, which it lets go for every
// pause (the presentation's pause does); the turn-list mutex is taken only for
// each single read or change of the list, never while calling out.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/playable_character.h"
#include "creatures/summon_rows.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/record_writer.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "world/level.h"

using vorrak::Creatures::PlayableCharacter;
using vorrak::savegame::RunningGameHooks;
using SpellID = vorrak::ability::SpellID;

namespace {

constexpr auto HAND_OVER_PAUSE = std::chrono::milliseconds(400);
constexpr auto CHICKEN_PAUSE = std::chrono::milliseconds(1000);

// Removes a finished game's folder behind the saves queued for it, so a late
// save cannot bring it back.
void removeSaveFolder(std::string const& folder) {
    if (auto* writer = vorrak::serialization::RecordWriter::getActive()) {
        writer->removeFolder(folder);
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) {
        writeLogf(LogLevel::WARNING, "Unable to remove save folder {}: {}", logExcerpt(folder, logPathLimit),
                  error.message());
    }
}

}  // namespace

void SaveGame::endTurn() {
    // Held for every change a frame reads (the list, creatures, levels); the
    // pauses let it go.
    std::lock_guard frame(vorrak::frameLock());
    auto& hooks = RunningGameHooks::current();
    for (;;) {
        CharacterPtr const front = getCurrentPlayer();
        if (!front) return;
        if (front->isAlive() && front->getEnergy() > 0) return;

        // The front character is done; under TIME_STOP it acts again at once.
        if (front->hasSpellEffect(SpellID::TIME_STOP)) {
            front->takeTurn();
        } else {
            std::lock_guard lock(playableCharactersMutex);
            if (!playableCharacters.empty() && playableCharacters.front() == front)
                playableCharacters.splice(playableCharacters.end(), playableCharacters, playableCharacters.begin());
        }

        // Nobody has energy left: the game turn ends. Each level that holds a
        // character gets one monster pass, in the order the levels first appear.
        TurnList characters = getPlayableCharacters();
        bool const anyEnergy = std::any_of(characters.begin(), characters.end(),
                                           [](CharacterPtr const& entry) { return entry->getEnergy() > 0; });
        if (!anyEnergy) {
            std::vector<uint16_t> seen;
            for (auto const& entry : characters) {
                uint16_t const id = entry->getLevelId();
                if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
                seen.push_back(id);
                if (Level* level = getLevel(id)) hooks.processMonsterTurns(*level);
            }
            for (auto const& entry : getPlayableCharacters())
                if (entry->isAlive()) entry->takeTurn();
        }

        // The players see whose turn it is.
        if (getPlayableCharacters().size() > 1) vorrak::presentation().pause(HAND_OVER_PAUSE);
        if (CharacterPtr const next = getCurrentPlayer()) setCurrentPlayer(next);

        auto const partyEnded = [this] {
            if (!allPlayersDead()) return false;
            // The party is gone: the game can no longer be continued.
            if (!partyGone) removeSaveFolder(getSaveFolder());
            partyGone = true;
            return true;
        };
        if (partyEnded()) return;
        returnDeadForms();
        removeDead();
        // A form's end can cost its hero's life (the chicken's curse): when
        // that was the last hero, nobody is left to save the game for.
        if (partyEnded()) return;
        hooks.save(*this);
    }
}

void SaveGame::returnDeadForms() {
    auto& hooks = RunningGameHooks::current();
    for (auto const& form : getPlayableCharacters()) {
        if (form->isAlive()) continue;
        auto const owner = std::dynamic_pointer_cast<PlayableCharacter>(form->getOwner());
        if (!owner) continue;
        returnOwner(*owner, *form);
        auto const& facing = form->getFacing().getOffset();
        owner->faceTowards({short(form->getPosition().x + facing.x), short(form->getPosition().y + facing.y)});
        owner->loseRemainingEnergy(false);
        if (hooks.getSummonType(*form) == vorrak::Creatures::SummonType::CHICKEN && form->hasSpellEffect(SpellID::STATUS_SHAPESHIFT)) {
            vorrak::presentation().playSound(SOUND_CHICKEN);
            vorrak::presentation().pause(CHICKEN_PAUSE);
            auto const* curse = vorrak::ability::SpellProfile::getSpellProfile(SpellID::CURSE_CHICKEN);
            owner->takeDamage(nullptr, curse ? curse->getName() : std::string(),
                              owner->getAttribute(AttributeID::MAX_HEALTH) / 2, DamageType::TRUE, false, false);
        }
        std::lock_guard lock(playableCharactersMutex);
        playableCharacters.push_back(owner);
    }
}

void SaveGame::returnOwner(PlayableCharacter& owner, PlayableCharacter const& form) {
    Position2D<short> const at = form.getPosition();
    Level* level = getLevel(form.getLevelId());
    if (!level) {
        owner.setPosition(at, form.getLevelId());
        return;
    }
    // Whatever took the form's cell since (a monster, a summons, a hero)
    // keeps it: the owner comes back there when it is free, else on the
    // nearest free floor.
    if (level->placeCreature(owner, at, Level::Landing::NEAREST)) return;
    // No floor free within reach. One killed on a monster's cell it sneaked
    // onto leaves its owner there, keeping the form's excuse (its sneaking) a
    // turn at a time until a step is possible; an excuse covers a monster only.
    std::vector<SpellEffect> excuses;
    for (SpellEffect const& effect : form.getSpellEffects())
        if (PlayableCharacter::excusesSharedCell(effect.getSpellID())) excuses.push_back(effect);
    auto const there = level->getCreaturesAt(at);
    bool const onlyMonsters = std::all_of(there.begin(), there.end(), [&](auto const& creature) {
        return creature.get() == &owner || creature->getType() == GameObject::MONSTER;
    });
    bool const excused = !excuses.empty() && onlyMonsters;
    // Otherwise the owner arrives on the level's entrance, as a hero with
    // nowhere to stand is rescued.
    if (!excused && level->placeCreature(owner, level->getEntrance(), Level::Landing::ARRIVAL)) return;
    if (!excused)
        writeLogf(LogLevel::WARNING, "No free cell for {} to return to from its form", logExcerpt(owner.getName()));
    {
        // The move rule's own kind of step onto a shared cell: the excuse
        // decided it, or nothing else could be found.
        std::lock_guard lock(vorrak::frameLock());
        owner.setPosition(at, form.getLevelId());
    }
    for (SpellEffect const& effect : excuses) owner.addSpellEffect(effect.getSpellID(), 0, false, {});
}

void SaveGame::removeDead() {
    std::vector<CharacterPtr> gone;
    CharacterPtr const shown = getCurrentPlayer();
    {
        std::lock_guard lock(playableCharactersMutex);
        playableCharacters.remove_if([&](CharacterPtr const& entry) {
            if (entry->isAlive()) return false;
            gone.push_back(entry);
            return true;
        });
    }
    // A summoned creature vanishes with the particle it came with. A hero who
    // sings takes the song along: it plays only while its singer is in the game.
    // A form copies its owner's traits, so only a hero's own end counts.
    auto& hooks = RunningGameHooks::current();
    for (auto const& entry : gone) {
        if (entry->getType() == GameObject::SUMMONED_CREATURE) hooks.spawnSummonParticle(*entry);
        if (entry->getType() == GameObject::PLAYER && entry->getTraitLevel(TraitID::SPELLSONGS) != 0)
            setActiveSpellsong(std::nullopt);
    }
    // The dead were in front: the survivor now in front gets the camera (and
    // what else a change of turn brings), not the place where the dead fell.
    if (CharacterPtr const next = getCurrentPlayer(); next && next != shown) setCurrentPlayer(next);
}
