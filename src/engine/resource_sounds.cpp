// Sound effects and music of the resource manager: the chunk table, the
// repeat throttle and the music cache, all behind one leaf lock.
#include <SDL_mixer.h>

#include <array>
#include <chrono>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "engine/audio_seams.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"

namespace {

constexpr int64_t NEVER_STARTED = std::numeric_limits<int64_t>::min();
constexpr int64_t THROTTLE_NANOSECONDS = 100'000'000;

struct AudioTables {
    // Leaf lock: guards every field; no call out of this file is made under it
    // apart from the mixer's own functions.
    std::shared_mutex mutex;
    std::array<Mix_Chunk*, SOUND_COUNT> sounds{};
    std::array<int64_t, SOUND_COUNT> soundStartTimes{};
    std::unordered_map<std::string, Mix_Music*> music;
    Mix_Music* currentMusic = nullptr;
    std::function<int64_t()> clock;
    std::function<void(SoundID, int)> playObserver;

    AudioTables() { soundStartTimes.fill(NEVER_STARTED); }
};

AudioTables& audio() {
    static AudioTables tables;
    return tables;
}

bool validSound(SoundID id) { return id >= 0 && id < SOUND_COUNT; }

// A steady clock: a wall clock set back would silence an effect for as long.
int64_t nowNanoseconds() {
    if (auto const& clock = audio().clock) return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Mix_Chunk* loadedChunk(SoundID id) {
    std::shared_lock lock(audio().mutex);
    return audio().sounds[static_cast<size_t>(id)];
}

}  // namespace

namespace vorrak::testing {
void setSoundClock(std::function<int64_t()> clock) {
    std::unique_lock lock(audio().mutex);
    audio().clock = std::move(clock);
    // Starts read on another clock say nothing about this one's times.
    audio().soundStartTimes.fill(NEVER_STARTED);
}
void setSoundPlayObserver(std::function<void(SoundID, int)> observer) {
    std::unique_lock lock(audio().mutex);
    audio().playObserver = std::move(observer);
}
}  // namespace vorrak::testing

void ResourceManager::loadSound(SoundID id) {
    if (!validSound(id)) return;
    char const* file = getSoundFileName(id);
    if (loadedChunk(id)) {
        writeLogf(LogLevel::WARNING, "Trying to re-load already loaded audio file: {}", file);
        return;
    }
    // Decode outside the lock; a play of the same effect on another thread may
    // have loaded it meanwhile, and then the first chunk stays.
    std::string const path = std::string("sounds/") + file;
    Mix_Chunk* chunk = nullptr;
    {
        // SDL picks its sample converters on the first conversion without a lock
        // of its own: two first decodes at once can fail ("No conversion from
        // source format to float available"). Effects are decoded one at a time,
        // under a leaf lock of their own that the tables' lock never waits for.
        static std::mutex decodeMutex;
        std::lock_guard decoding(decodeMutex);
        if (SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb")) chunk = Mix_LoadWAV_RW(stream, 1);
    }
    if (!chunk) {
        writeLogf(LogLevel::WARNING, "Unable to load sound ({}): {}", path, SDL_GetError());
        return;
    }
    std::unique_lock lock(audio().mutex);
    Mix_Chunk*& slot = audio().sounds[static_cast<size_t>(id)];
    if (slot)
        Mix_FreeChunk(chunk);
    else
        slot = chunk;
}

void ResourceManager::preloadSounds() {
    for (SoundID id = 0; id < SOUND_COUNT; ++id) loadSound(id);
}

void ResourceManager::playSound(SoundID id) {
    if (!validSound(id)) return;
    if (!loadedChunk(id)) {
        loadSound(id);
        if (!loadedChunk(id)) return;
    }
    int channel;
    std::function<void(SoundID, int)> observer;
    {
        // Shared: the chunk cannot be freed while the mixer starts it.
        std::shared_lock lock(audio().mutex);
        Mix_Chunk* chunk = audio().sounds[static_cast<size_t>(id)];
        if (!chunk) return;
        channel = Mix_PlayChannelTimed(-1, chunk, 0, -1);
        observer = audio().playObserver;
    }
    if (observer) observer(id, channel);
    if (channel == -1) logSoundError(id);
}

void ResourceManager::playRandomBlowSound() {
    // One of the thirteen blows; the draw advances the game's sequence.
    playSound(SOUND_BLOW_1 + globalRandom.uniformInt(0, SOUND_BLOW_13 - SOUND_BLOW_1));
}

void ResourceManager::playSoundThrottled(SoundID id) {
    if (!validSound(id)) return;
    {
        std::unique_lock lock(audio().mutex);
        int64_t const now = nowNanoseconds();
        int64_t& last = audio().soundStartTimes[static_cast<size_t>(id)];
        if (last != NEVER_STARTED && now - last < THROTTLE_NANOSECONDS) return;
        // Stored before the play: a failed load or play counts as a start too.
        last = now;
    }
    playSound(id);
}

void ResourceManager::logSoundError(SoundID id) {
    char const* file = getSoundFileName(id);
    writeLogf(LogLevel::WARNING, "Unable to play sound effect ({}): {}", file ? file : "", SDL_GetError());
}

void ResourceManager::playMusic(std::string const& name) {
    std::string warning;  // written after the lock is released
    Mix_Music* track = nullptr;
    {
        std::shared_lock lock(audio().mutex);
        auto const found = audio().music.find(name);
        if (found != audio().music.end()) track = found->second;
    }
    if (!track) {
        // The file is opened and decoded outside the lock: the event pump plays
        // effects meanwhile. A play of the same track on another thread may have
        // loaded it first; then that track stays and this one is freed.
        std::string const path = "music/" + name;
        Mix_Music* loaded = Mix_LoadMUS(path.c_str());
        if (!loaded) {
            writeLogf(LogLevel::WARNING, "Unable to load music ({}): {}", path, SDL_GetError());
            return;
        }
        std::unique_lock lock(audio().mutex);
        auto [entry, added] = audio().music.emplace(name, loaded);
        if (!added) Mix_FreeMusic(loaded);
    }
    {
        std::unique_lock lock(audio().mutex);
        auto const found = audio().music.find(name);
        // Cleaned up meanwhile (shutdown): nothing to play.
        if (found == audio().music.end()) return;
        // The current track goes on without a restart, even when someone faded it out.
        if (found->second != audio().currentMusic) {
            if (Mix_FadeInMusic(found->second, -1, 3000) == -1)
                warning = fmt::format("Unable to play song ({}): {}", name, SDL_GetError());
            else
                audio().currentMusic = found->second;
        }
    }
    if (!warning.empty()) writeLog(LogLevel::WARNING, warning);
}

void ResourceManager::cleanUpMusic() {
    std::unique_lock lock(audio().mutex);
    for (auto& [name, track] : audio().music) Mix_FreeMusic(track);
    audio().music.clear();
    audio().currentMusic = nullptr;
}

void ResourceManager::cleanUpSounds() {
    std::unique_lock lock(audio().mutex);
    for (Mix_Chunk*& chunk : audio().sounds) {
        if (chunk) Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
}
