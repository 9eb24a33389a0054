/*
 * Plays a short scene in which a victim either withstands a gaze or loses half its maximum health.
 * The constructor places the two pictures and sets `y` to the first free row below them. The first
 * `update` fixes the numbers and starts the worker; `run` then reveals them row by row, with
 * `line` moving `y` down. Once the worker sets `finished`, the next `update` applies the outcome
 * and closes the screen. The numbers are written before the thread starts and only read
 * afterwards, so the shown result and the damage rest on the same values.
 */
#include "screens/death_gaze_screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/creature.h"
#include "creatures/creature_rules.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GameStates {

namespace {
using vorrak::ability::SpellID;
using vorrak::graphics::Colour;

constexpr int pictureSize = 128;
// In per cent. It enters both the sum in `update` and the base row in `run`, so the two stay in
// step.
constexpr float baseChance = 30.0f;
constexpr int64_t tintNanoseconds = 2'000'000'000;
}  // namespace

DeathGaze::DeathGaze(std::shared_ptr<Creatures::Creature> const& gazer,
                     std::shared_ptr<Creatures::Creature> const& victim)
    : GameState(false), gazer(gazer), victim(victim) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(Creatures::spellName(SpellID::DEATH_GAZE), 6);
    title->centerOn(w / 2, 40, true);
    addComponent(title);

    // The callback holds its own shared pointer instead of `this`, so the creature lives as long
    // as the picture that draws it.
    auto gazerPicture = std::make_shared<Image>([shown = this->gazer](Renderer& renderer, SDL_Rect const& r) {
        if (shown) shown->drawSprite(renderer, r.x, r.y, r.w, r.h, Colour(255, 255, 255), 255);
    });
    gazerPicture->setSize(pictureSize, pictureSize);
    gazerPicture->setPosition(40, h / 3);
    addComponent(gazerPicture);

    // The victim turns from white to red over the first two seconds.
    auto victimPicture = std::make_shared<Image>(
        [shown = this->victim, since = shownSince](Renderer& renderer, SDL_Rect const& r) {
            if (!shown) return;
            int64_t const t =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count();
            // Green and blue fall together while red stays at 255. After half a second the factor
            // is 0.75, giving 191; after one second it is 0.5, giving 127; from two seconds on it
            // is 0.
            auto const g = t < tintNanoseconds ? uint8_t(255.0 * (1.0 - double(t) / double(tintNanoseconds))) : uint8_t(0);
            if (t < tintNanoseconds) frameRequests().requestFrame();  // the tint goes on changing
            shown->drawSprite(renderer, r.x, r.y, r.w, r.h, Colour(255, g, g), 255);
        });
    victimPicture->setSize(pictureSize, pictureSize);
    victimPicture->setPosition(w - pictureSize - 40, h / 3);
    addComponent(victimPicture);

    // The result rows start right under the pictures: with a screen height of 1080 that is 360 +
    // 128 = 488.
    y = h / 3 + pictureSize;
}

// The worker needs the frame lock to add its rows, so joining it with the lock still held could
// leave both threads waiting for each other.
DeathGaze::~DeathGaze() { joinUnlocked(worker); }

void DeathGaze::update() {
    // Runs once: `started` keeps later updates from rolling again or starting a second thread.
    if (!started && victim) {
        // The chance and the roll are the game's: taken here, on the game thread.
        luckBonus = float(victim->getAttribute(AttributeID::LUCK)) * 0.85f;
        chance = baseChance + luckBonus;
        blessed = victim->getTraitLevel(TraitID::BLESSED) != 0;
        if (blessed) {
            // A blessing halves the remaining risk. Luck 22 gives 18.7, so the chance is 48.7; the
            // blessing adds half of the missing 51.3, which is 25.65, for 74.35. The lower bound
            // of 0 keeps a chance already above 100 from being reduced.
            blessingBonus = std::max(0.0f, (100.0f - chance) * 0.5f);
            chance += blessingBonus;
        }
        // The roll lies in [0, 100): a chance beyond either end is treated, and
        // shown, as that end.
        chance = std::clamp(chance, 0.0f, 100.0f);
        roll = globalRandom.uniformReal(0.0f, 1.0f) * 100.0f;
        started = true;
        // Must come after all the values above are stored: starting the thread is what makes them
        // visible to `run` without a lock.
        worker = std::thread([this] { run(); });
        return;
    }
    if (!finished) return vorrak::updateChangedNothing();  // the worker's steps change the scene under the frame lock
    // The exact opposite of the `survives` test in `run`, so damage is dealt just when the scene
    // has shown a failure. A chance equal to the roll survives.
    if (!damageDealt && victim && chance < roll) {
        damageDealt = true;
        // Whole-number division: a maximum health of 75 costs 37. It is taken from the maximum,
        // not from the current health.
        int const amount = victim->getAttribute(AttributeID::MAX_HEALTH) / 2;
        victim->takeDamage(gazer.get(), Creatures::spellName(SpellID::DEATH_GAZE), amount, DamageType::TRUE, false,
                           false);
        presentation().playRandomBlowSound();
    }
    damageDealt = true;
    close();
}

// The scene's pauses and sounds go through the presentation: the game's own
// paces and plays them, a quiet one runs the scene through at once.
void DeathGaze::wait(std::chrono::milliseconds duration) const { presentation().pause(duration); }

// Adds one line of the result list, moves the line position on, plays the
// line's sound and gives the player a second to read it.
void DeathGaze::line(std::shared_ptr<GUIComponent> const& component, int height, int sound) {
    {
        std::lock_guard frame(frameLock());
        addComponent(component);
        // Leaves a gap of 10 pixels: a row 30 high at 488 puts the next one at 528.
        y += height + 10;
    }
    presentation().playSound(SoundID(sound));
    wait(std::chrono::seconds(1));
}

void DeathGaze::run() {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    // Left edge of the value rows; the icons stand 40 pixels further left, 32 for their width and
    // 8 for the gap.
    int const left = w / 2 - 40;
    presentation().playSound(SOUND_DEATH_MAGIC);

    std::shared_ptr<Image> gaze;
    {
        std::lock_guard frame(frameLock());
        gaze = std::make_shared<Image>(std::string("deathgaze.png"));
        gaze->setSize(w / 2, h / 6);
        gaze->centerOn(w / 2, 80, true);
        gaze->setAlpha(0);
        addComponent(gaze);
    }
    // 255 steps of 6 ms make a fade of about 1.5 seconds, ending at alpha 254.
    for (int alpha = 0; alpha < 255; ++alpha) {
        gaze->setAlpha(Uint8(alpha));
        wait(std::chrono::milliseconds(6));
    }
    wait(std::chrono::seconds(2));

    std::shared_ptr<Label> heading;
    {
        std::lock_guard frame(frameLock());
        // Built and centred under the lock because `y` is read here; `line` then adds it and moves
        // `y` on.
        heading = std::make_shared<Label>(StringID("[CHANCE_OF_SURVIVAL]"), 5);
        heading->centerOn(w / 2, y, true);
    }
    line(heading, heading->getHeight(), SOUND_INCREASE_ATTRIBUTE);

    std::shared_ptr<Label> base;
    {
        std::lock_guard frame(frameLock());
        base = std::make_shared<Label>(
            fmt::format("{}: {}%", ResourceManager::getString(StringID("[STAT_BASE]")), int(baseChance)), 4);
        base->setColour(150, 150, 150);
        base->setPosition(left, y);
    }
    line(base, base->getHeight(), SOUND_INCREASE_ATTRIBUTE);

    std::shared_ptr<Label> luck;
    {
        std::lock_guard frame(frameLock());
        // The sign is always printed, so a negative bonus reads as such. The fraction is cut off
        // for display only: 18.7 shows as +18%, while the roll is compared with the full value.
        luck = std::make_shared<Label>(
            fmt::format("{}: {:+}%", attributeDefinitions[AttributeID::LUCK].getName(), int(luckBonus)), 4);
        luck->setColour(0, 255, 0);
        luck->setPosition(left, y);
        // Label and icon are added in one locked block so that they appear together; the block
        // therefore moves `y` itself, and the sound and pause of `line` are repeated below.
        addComponent(luck);
        auto icon = std::make_shared<Image>(std::string("icons/ATTRIBUTE_LUCK.png"));
        icon->setSize(32, 32);
        icon->setPosition(left - 32 - 8, y);
        addComponent(icon);
        y += luck->getHeight() + 10;
    }
    presentation().playSound(SOUND_INCREASE_ATTRIBUTE);
    wait(std::chrono::seconds(1));

    if (blessed) {
        std::shared_ptr<Label> blessing;
        {
            std::lock_guard frame(frameLock());
            TraitDefinition const& trait = traitDefinitions[TraitID::BLESSED];
            blessing = std::make_shared<Label>(fmt::format("{}: +{}%", trait.getName(), int(blessingBonus)), 4);
            blessing->setColour(0, 255, 255);
            blessing->setPosition(left, y);
            auto icon = std::make_shared<Image>(trait.getIcon());
            icon->setSize(32, 32);
            icon->setPosition(left - 32 - 8, y);
            // Only the icon is added here. The label goes in through `line`, which also advances
            // `y`, so adding it here too would enter it twice.
            addComponent(icon);
        }
        line(blessing, blessing->getHeight(), SOUND_HOLY);
    }

    std::shared_ptr<Label> total;
    {
        std::lock_guard frame(frameLock());
        // Shows the chance after clamping, so a sum of 120 appears as 100%.
        total = std::make_shared<Label>(
            fmt::format("{}: {}%", ResourceManager::getString(StringID("[STAT_TOTAL]")), int(chance)), 4);
        total->setColour(255, 255, 0);
        total->setPosition(left, y);
    }
    line(total, total->getHeight(), SOUND_ROOM_EXPLORED);

    // Works out the result again from the stored values; nothing is rolled on this thread.
    bool const survives = chance >= roll;
    {
        std::lock_guard frame(frameLock());
        auto result = std::make_shared<Label>(StringID(survives ? "[RESULT_SUCCESS]" : "[RESULT_FAILED]"), 5);
        if (survives) {
            result->setColour(0, 255, 0);
        } else {
            result->setColour(255, 0, 0);
        }
        result->centerOn(w / 2, y, true);
        addComponent(result);
    }
    presentation().playSound(survives ? SOUND_SUCCESS : SOUND_DARKNESS);
    wait(std::chrono::seconds(1));
    // The damage of a failed roll follows on the game thread (update).
    finished = true;
}

}  // namespace vorrak::GameStates
