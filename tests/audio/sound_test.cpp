// Sound effects and music under SDL's dummy audio driver, with tiny WAV files
// written by the tests.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_seams.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "support/test_support.h"

using vorrak::testing::LogCapture;
using vorrak::testing::TempDir;

namespace {

// A mono 16-bit 44100 Hz WAV of `samples` samples of a square wave.
std::string wav(size_t samples) {
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string s = "RIFF";
    le(s, static_cast<uint32_t>(36 + samples * 2), 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, 1, 2);
    le(s, 44100, 4);
    le(s, 88200, 4);
    le(s, 2, 2);
    le(s, 16, 2);
    s += "data";
    le(s, static_cast<uint32_t>(samples * 2), 4);
    for (size_t i = 0; i < samples; ++i) le(s, (i / 50) % 2 ? 0x2000 : 0xE000, 2);
    return s;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
        Mix_AllocateChannels(16);
        vorrak::testing::setSoundPlayObserver([this](SoundID id, int channel) {
            std::lock_guard lock(playsMutex);
            plays.push_back({id, channel});
        });
    }
    void TearDown() override {
        vorrak::testing::setSoundPlayObserver({});
        vorrak::testing::setSoundClock({});
        ResourceManager::cleanUp();
        Mix_CloseAudio();
        SDL_Quit();
        std::filesystem::current_path(previous);
    }
    void sound(SoundID id, size_t samples = 441) {
        vorrak::testing::writeFile(dir / (std::string("sounds/") + getSoundFileName(id)), wav(samples));
    }
    // Tracks are WAV here: the mixer picks the music decoder by the file's name.
    void track(std::string const& name) { vorrak::testing::writeFile(dir / ("music/" + name), wav(44100)); }

    struct Play {
        SoundID id;
        int channel;
    };
    TempDir dir;
    std::filesystem::path previous;
    std::mutex playsMutex;  // plays may come from several threads
    std::vector<Play> plays;
};

}  // namespace

TEST(SoundTable, NamesEveryEffectOnce) {
    EXPECT_EQ(getSoundFileName(SOUND_COUNT), nullptr);
    EXPECT_EQ(getSoundFileName(-1), nullptr);
    EXPECT_STREQ(getSoundFileName(SOUND_WOOD), "items/wood.ogg");
    EXPECT_STREQ(getSoundFileName(SOUND_DICE_ROLL), "dice_roll.ogg");
    EXPECT_STREQ(getSoundFileName(SOUND_COIN), "coin.wav");
    EXPECT_STREQ(getSoundFileName(SOUND_PHOTO), "photo.ogg");
    std::set<std::string> names;
    for (SoundID id = 0; id < SOUND_COUNT; ++id) {
        std::string const name = getSoundFileName(id);
        EXPECT_TRUE(name.ends_with(".wav") || name.ends_with(".ogg")) << name;
        auto const folder = std::filesystem::path(name).parent_path().string();
        EXPECT_TRUE(folder.empty() || folder == "spells" || folder == "monsters" || folder == "items") << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(SOUND_COUNT)) << "an effect named twice";
}

// The code plays sounds by the names of engine/sound_ids.h and the table pairs
// each name with its file: every declared name is one id of the table, no id
// has two names, and the table's row of that id names it (a name copied with a
// wrong number, or left out of the table, fails here).
TEST(SoundTable, EveryNamedIdIsItsRowOfTheTable) {
    auto const read = [](char const* path) {
        std::ifstream in(std::filesystem::path(VORRAK_SOURCE_DIR) / path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string const header = read("src/engine/sound_ids.h");
    std::string const table = read("src/engine/sound_files.cpp");
    std::map<SoundID, std::string> named;
    std::regex const declaration(R"(constexpr SoundID (\w+) = (\d+);)");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it) {
        SoundID const id = std::stoi((*it)[2]);
        EXPECT_TRUE(named.emplace(id, (*it)[1]).second) << (*it)[1] << " and " << named[id] << " both name " << id;
        EXPECT_LT(id, SOUND_COUNT) << (*it)[1];
    }
    EXPECT_EQ(named.size(), size_t(SOUND_COUNT)) << "every sound has a name";
    std::map<std::string, std::string> rows;
    std::regex const row(R"re(\{(SOUND_\w+), "([^"]+)"\})re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(rows.emplace((*it)[1], (*it)[2]).second) << (*it)[1] << " has two rows";
    for (auto const& [id, name] : named) {
        ASSERT_NE(getSoundFileName(id), nullptr) << name;
        EXPECT_EQ(rows[name], getSoundFileName(id)) << name << " = " << id;
    }
}

TEST_F(SoundTest, PlaysOnAFreeChannelAndRetriesMissingFiles) {
    sound(SOUND_BUTTON);
    ResourceManager::playSound(SOUND_BUTTON);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_GE(plays[0].channel, 0);

    LogCapture log;
    ResourceManager::playSound(SOUND_ALARM);
    ResourceManager::playSound(SOUND_ALARM);
    auto const warnings = log.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 2u) << "each play tries the load again";
    EXPECT_TRUE(warnings[0].starts_with("Unable to load sound (sounds/alarm.ogg): ")) << warnings[0];
    EXPECT_EQ(plays.size(), 1u);

    sound(SOUND_ALARM);  // the file appears: the next play loads it
    ResourceManager::playSound(SOUND_ALARM);
    EXPECT_EQ(plays.size(), 2u);
}

TEST_F(SoundTest, ReloadingAndPreloadingWarnForLoadedEffects) {
    for (SoundID id = 0; id < SOUND_COUNT; ++id) sound(id, 10);
    ResourceManager::playSound(SOUND_MOUSEOVER);
    ResourceManager::playSound(SOUND_ZAP);
    LogCapture log;
    ResourceManager::loadSound(SOUND_MOUSEOVER);
    ResourceManager::preloadSounds();
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              (std::vector<std::string>{"Trying to re-load already loaded audio file: mouseover.wav",
                                        "Trying to re-load already loaded audio file: mouseover.wav",
                                        "Trying to re-load already loaded audio file: spells/zap.wav"}));
    // Every effect is loaded by now: preloading again warns once for each, in order.
    std::vector<std::string> everyEffect;
    for (SoundID id = 0; id < SOUND_COUNT; ++id)
        everyEffect.push_back(std::string("Trying to re-load already loaded audio file: ") + getSoundFileName(id));
    LogCapture again;
    ResourceManager::preloadSounds();
    EXPECT_EQ(again.texts(LogLevel::WARNING), everyEffect);
}

TEST_F(SoundTest, ThrottleLetsAnEffectRepeatOnlyAfter100ms) {
    sound(SOUND_MOUSEOVER);
    sound(SOUND_BUTTON);
    int64_t now = 5'000'000'000;
    vorrak::testing::setSoundClock([&now] { return now; });
    struct Step { SoundID id; int64_t advanceMs; bool throttled; size_t playsAfter; } const steps[] = {
        {44, 0, true, 1},
        {44, 50, true, 1},     // 50 ms after: suppressed
        {17, 0, true, 2},      // another effect is not held back
        {44, 49, true, 2},     // 99 ms after the first start
        {44, 1, true, 3},      // 100 ms: plays
        {44, 10, false, 4},    // playSound ignores the throttle ...
        {44, 91, true, 5},     // ... and is no start: 101 ms after the last throttled one, it plays
        {44, 50, true, 5},
    };
    for (auto const& s : steps) {
        now += s.advanceMs * 1'000'000;
        if (s.throttled) ResourceManager::playSoundThrottled(s.id);
        else ResourceManager::playSound(s.id);
        EXPECT_EQ(plays.size(), s.playsAfter) << "at +" << s.advanceMs << " ms";
    }
}

TEST_F(SoundTest, BlowSoundsAreTheThirteenHitsAndDrawFromTheGame) {
    for (SoundID id = SOUND_BLOW_1; id <= SOUND_BLOW_13; ++id) sound(id, 10);
    globalRandom.seed(7);
    std::set<SoundID> heard;
    for (int i = 0; i < 300; ++i) {
        auto const before = globalRandom.state();
        ResourceManager::playRandomBlowSound();
        EXPECT_NE(globalRandom.state(), before);
        Mix_HaltChannel(-1);
    }
    for (auto const& p : plays) heard.insert(p.id);
    EXPECT_EQ(heard.size(), 13u);
    EXPECT_EQ(*heard.begin(), 3);
    EXPECT_EQ(*heard.rbegin(), 15);
}

TEST_F(SoundTest, BusyChannelsReportThePlayFailure) {
    Mix_AllocateChannels(1);
    sound(SOUND_STAIRS, 44100);
    LogCapture log;
    ResourceManager::playSound(SOUND_STAIRS);
    ResourceManager::playSound(SOUND_STAIRS);
    ASSERT_EQ(log.texts(LogLevel::WARNING).size(), 1u);
    EXPECT_TRUE(log.texts(LogLevel::WARNING)[0].starts_with("Unable to play sound effect (stairs.ogg): "));
}

TEST_F(SoundTest, MusicIsCachedAndTheCurrentTrackNeverRestarts) {
    track("title.wav");
    track("level.wav");
    ResourceManager::playMusic("title.wav");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);

    Mix_HaltMusic();  // faded out by someone else: asking again does not restart it
    ResourceManager::playMusic("title.wav");
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    ResourceManager::playMusic("level.wav");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    std::filesystem::remove(dir / "music" / "title.wav");
    LogCapture log;
    ResourceManager::playMusic("title.wav");  // cached: no second load
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty());
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    ResourceManager::playMusic("missing.wav");
    ASSERT_EQ(log.texts(LogLevel::WARNING).size(), 1u);
    EXPECT_TRUE(log.texts(LogLevel::WARNING)[0].starts_with("Unable to load music (music/missing.wav): "));
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the old track plays on";
}

// A track is opened and decoded outside the audio tables' lock: an effect still
// plays while a track's file is slow to read (here a pipe that gives nothing).
TEST_F(SoundTest, ATrackSlowToReadDoesNotHoldUpEffects) {
    sound(SOUND_MOUSEOVER);
    std::filesystem::create_directories(dir / "music");
    auto const pipe = dir / "music" / "slow.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // An SDL thread: the failed load leaves SDL's per-thread error text, which
    // only SDL's own threads release.
    SDL_Thread* music = SDL_CreateThread(
        [](void*) {
            ResourceManager::playMusic("slow.wav");
            return 0;
        },
        "music", nullptr);
    ASSERT_NE(music, nullptr);
    // A writer can open the pipe without blocking once the track's reader has it open.
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
        writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(writer, 0);
    auto effect = std::async(std::launch::async, [] { ResourceManager::playSound(SOUND_MOUSEOVER); });
    bool const played = effect.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    ::close(writer);  // the end of the file: the track fails to load
    SDL_WaitThread(music, nullptr);
    effect.get();
    EXPECT_TRUE(played);
}

TEST_F(SoundTest, FirstPlaysOnTwoThreadsLoadTheEffectOnce) {
    sound(SOUND_MOUSEOVER, 10);
    // Enough channels for every play: a failing play would leave SDL's per-thread
    // error text behind in the short-lived threads.
    Mix_AllocateChannels(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20; ++i) ResourceManager::playSound(SOUND_MOUSEOVER);
            // SDL keeps a per-thread error record for threads it did not start
            // (a busy mixer may still set one); such threads free it themselves.
            SDL_TLSCleanup();
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(plays.size(), 40u);
    LogCapture log;
    ResourceManager::loadSound(SOUND_MOUSEOVER);
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u) << "loaded, and only one chunk kept";
}
