/*
 * Checks how Preferences turns a setup.ini text into fields and key bindings, and how it writes
 * them back. Tests that touch the disk work in a TempDir of their own: text goes into a file, load
 * reads it over the defaults, and the test then looks at the fields, the key lookup and the
 * warnings. LogCapture has to exist before the load or save whose warnings are checked. Much of
 * the expected behaviour is lenient: an odd number still gives a value, a bad line costs one
 * warning, and the lines after it still count.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/preferences.h"
#include "support/test_support.h"

using vorrak::testing::LogCapture;
using vorrak::testing::TempDir;
using vorrak::testing::readFile;
using vorrak::testing::writeFile;

namespace {
// Starts from a fresh Preferences on each call, so whatever the text does not set shows its
// default. A second call with the same folder replaces the earlier setup.ini, which lets a loop
// run many texts in one TempDir.
Preferences loadText(TempDir const& dir, std::string const& text) {
    writeFile(dir / "setup.ini", text);
    Preferences p;
    p.load(dir / "setup.ini");
    return p;
}
}  // namespace

TEST(Preferences, DefaultsAndTwentyFourBindings) {
    Preferences p;
    EXPECT_TRUE(p.fullScreen);
    EXPECT_EQ(p.resolutionWidth, 0u);
    EXPECT_FLOAT_EQ(p.soundVolume, 0.8f);
    EXPECT_FLOAT_EQ(p.musicVolume, 0.5f);
    EXPECT_EQ(p.soundChannels, 16);
    EXPECT_EQ(p.language, "english");
    EXPECT_EQ(p.renderDriver, "auto");
    // The map is counted by key, not by action: W and the Up arrow are two of the entries and
    // share MOVE_UP.
    EXPECT_EQ(p.getKeyMap().size(), 24u);
    EXPECT_EQ(p.getKeyAction(SDLK_KP_ENTER), KeyAction::ACTIVATE_TILE);
    EXPECT_EQ(p.getKeyAction(SDLK_F5), KeyAction::SCREENSHOT);
    EXPECT_EQ(p.getKeyAction(SDLK_z), std::nullopt);
}

TEST(Preferences, MissingFileWarnsAndKeepsDefaults) {
    TempDir dir;
    LogCapture log;
    Preferences p;
    p.load(dir / "setup.ini");
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to load preferences from " + (dir / "setup.ini").string()));
    EXPECT_TRUE(p.fullScreen);
}

TEST(Preferences, ValueParsingRules) {
    TempDir dir;
    LogCapture log;
    auto p = loadText(dir,
                      "# comment\n"
                      "\n"
                      "   [SOUND_VOLUME]:   0.25   \r\n"
                      "[FULL_SCREEN]: true\n"
                      "[RESOLUTION_WIDTH]: 1920abc\n"
                      "[SOUND_CHANNELS]: 300\n"
                      "[PRELOAD_AUDIO]: -1\n"
                      "[RENDER_DRIVER]: opengl: alt\n"
                      "[MUSIC_VOLUME]: nan\n");
    EXPECT_FLOAT_EQ(p.soundVolume, 0.25f);
    // "true" has no leading digits and reads as 0, so the flag turns off although its default is
    // on. Only numbers switch a flag, and any other than 0 means on, as the -1 for PRELOAD_AUDIO
    // shows.
    EXPECT_FALSE(p.fullScreen);
    EXPECT_EQ(p.resolutionWidth, 1920u);
    // The channel count keeps only the low eight bits: 300 - 256 = 44. It is neither clamped to
    // 255 nor refused.
    EXPECT_EQ(p.soundChannels, 44);
    EXPECT_TRUE(p.preloadAudio);
    EXPECT_EQ(p.renderDriver, "opengl: alt") << "a value runs from the first colon to the end";
    // The default is 0.5, so a 0 here means that "nan" was read as a number without digits, not
    // that the line was skipped.
    EXPECT_FLOAT_EQ(p.musicVolume, 0.0f);
    // Odd values are accepted silently; warnings are for lines whose key, key name or shape is not
    // understood.
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty());
}

// setup.ini numbers are decimal: a hexadecimal volume reads as its leading 0,
// as any other number stops at its first character that is not decimal.
TEST(Preferences, VolumesAreDecimalOnly) {
    TempDir dir;
    struct Case {
        char const* text;
        float volume;
    };
    Case const cases[] = {{"0x10", 0.0f}, {"0X1p-1", 0.0f}, {"-0x1", -0.0f}, {".5", 0.5f},
                          {"-.25", -0.25f}, {"+0.75abc", 0.75f}, {"1e-1", 0.1f}, {"inf", 0.0f}};
    for (Case const& c : cases) {
        auto p = loadText(dir, std::string("[SOUND_VOLUME]: ") + c.text + "\n");
        // The default volume is 0.8, so the zeros prove that the line was read. EXPECT_FLOAT_EQ
        // treats 0 and -0 as equal, so the sign in the "-0x1" case is not checked.
        EXPECT_FLOAT_EQ(p.soundVolume, c.volume) << c.text;
    }
}

TEST(Preferences, BadLinesWarnOnce) {
    TempDir dir;
    LogCapture log;
    auto p = loadText(dir,
                      "[SOUND_VOLUME] : 0.1\n"
                      "{no colon here\n"
                      "[KEY_MAP_JUMP]: Space\n"
                      "[KEY_MAP_MOVE_UP]: NoSuchKey\n"
                      // A key map line only where the last "[KEY_MAP_" starts the key.
                      "X[KEY_MAP_MOVE_UP]: T\n"
                      "[KEY_MAP_[KEY_MAP_MOVE_UP]: T\n");
    auto warnings = log.texts(LogLevel::WARNING);
    // Stops the test here on a different count, since the lines below index the list up to 5. Six
    // bad lines must give six warnings in file order.
    ASSERT_EQ(warnings.size(), 6u);
    // The key is all the text before the colon, so the space after the bracket makes it a
    // different, unknown key, and the volume stays at 0.8.
    EXPECT_EQ(warnings[0], "Unknown preference option parsed: [SOUND_VOLUME] : 0.1");
    EXPECT_EQ(warnings[1], "Malformed line (" + (dir / "setup.ini").string() + "): {no colon here");
    EXPECT_EQ(warnings[2], "Unknown key mapping parsed: JUMP");
    EXPECT_EQ(warnings[3], "Unknown key value at: [KEY_MAP_MOVE_UP]: NoSuchKey (NoSuchKey)");
    EXPECT_EQ(warnings[4], "Unknown preference option parsed: X[KEY_MAP_MOVE_UP]: T");
    EXPECT_EQ(warnings[5], "Unknown preference option parsed: [KEY_MAP_[KEY_MAP_MOVE_UP]: T");
    EXPECT_NE(p.getKeyAction(SDLK_t), KeyAction::MOVE_UP);
    EXPECT_FLOAT_EQ(p.soundVolume, 0.8f);
}

TEST(Preferences, KeyMapLinesAddOrMove) {
    TempDir dir;
    // Lookup goes from key to action, so one action can own many keys. Each line binds its key and
    // leaves the action's other keys alone: after both lines T, W, Up and Space all give MOVE_UP.
    auto p = loadText(dir, "[KEY_MAP_MOVE_UP]: T\n[KEY_MAP_MOVE_UP]: Space\n");
    EXPECT_EQ(p.getKeyAction(SDLK_t), KeyAction::MOVE_UP);
    EXPECT_EQ(p.getKeyAction(SDLK_w), KeyAction::MOVE_UP);
    EXPECT_EQ(p.getKeyAction(SDLK_UP), KeyAction::MOVE_UP);
    EXPECT_EQ(p.getKeyAction(SDLK_SPACE), KeyAction::MOVE_UP);
    EXPECT_EQ(p.getKeyAction(SDLK_RETURN), KeyAction::ACTIVATE_TILE);
}

TEST(Preferences, SavedFileLayout) {
    TempDir dir;
    Preferences p;
    p.save(dir / "setup.ini");
    std::string text = readFile(dir / "setup.ini");
    std::string const head =
        "[FULL_SCREEN]: 1\n[RESOLUTION_WIDTH]: 0\n[RESOLUTION_HEIGHT]: 0\n[HIGH_VIDEO_QUALITY]: 1\n"
        "[RENDER_DRIVER]: auto\n[FASTER_ANIMATIONS]: 0\n[SOUND_VOLUME]: 0.8\n[MUSIC_VOLUME]: 0.5\n"
        "[SOUND_CHANNELS]: 16\n[PRELOAD_AUDIO]: 0\n[LANGUAGE]: english\n[CHECK_FOR_UPDATES]: 1\n"
        "[UPLOAD_HIGHSCORE]: 1\n[ENABLE_GAME_HINTS]: 1\n\n\n#Keyboard input mapping\n";
    // Only the start is compared as a whole, which fixes the order of the options. The key lines
    // after it are searched one by one, so their order is left open.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("[KEY_MAP_ACTIVATE_TILE]: Keypad Enter\n"), std::string::npos);
    EXPECT_NE(text.find("[KEY_MAP_SCREENSHOT]: F5\n"), std::string::npos);
    EXPECT_NE(text.find("[KEY_MAP_MOVE_UP]: W\n"), std::string::npos);
    EXPECT_EQ(text.find("[LAST_SAVE]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "setup.ini.tmp"));
}

TEST(Preferences, RoundTrip) {
    TempDir dir;
    Preferences p;
    p.fullScreen = false;
    p.resolutionWidth = 1280;
    p.resolutionHeight = 720;
    // Saving keeps six significant digits: 0.123456789 is written as 0.123457, the value expected
    // after loading.
    p.soundVolume = 0.123456789f;
    // The largest count that fits in eight bits, so it must come back unchanged.
    p.soundChannels = 255;
    p.language = "deutsch";
    p.lastSave = "00112233445566778899aabbccddeeff";
    p.unbindKey(SDLK_w);
    p.bindKey(SDLK_F1, KeyAction::OPEN_MAP);
    p.save(dir / "setup.ini");

    Preferences q;
    q.unbindKey(SDLK_w);  // loading never removes bindings; start from the same map
    q.load(dir / "setup.ini");
    EXPECT_FALSE(q.fullScreen);
    EXPECT_EQ(q.resolutionWidth, 1280u);
    EXPECT_EQ(q.resolutionHeight, 720u);
    EXPECT_FLOAT_EQ(q.soundVolume, 0.123457f);
    EXPECT_EQ(q.soundChannels, 255);
    EXPECT_EQ(q.language, "deutsch");
    EXPECT_EQ(q.lastSave, p.lastSave);
    EXPECT_EQ(q.getKeyMap(), p.getKeyMap());
}

TEST(Preferences, HostileFilesKeepDefaults) {
    TempDir dir;
    LogCapture log;
    std::string binary;
    // As 37 is odd, i * 37 runs through all 256 byte values every 256 steps, so the 4096 bytes
    // hold each one 16 times, zero bytes, line ends and colons included.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>(i * 37));
    auto p = loadText(dir, binary);
    EXPECT_EQ(p.language, "english");

    // 3 << 20 is 3,145,728 bytes. Here the load as a whole fails, with the same warning as for a
    // missing file.
    auto big = loadText(dir, std::string(3 << 20, 'x'));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to load preferences from " + (dir / "setup.ini").string()));
    EXPECT_EQ(big.language, "english");
}

// The language names a folder under "languages": anything but a plain name
// keeps the language there was, with one warning.
TEST(Preferences, TheLanguageIsAPlainFolderName) {
    struct Case {
        std::string value;
        // Null means that the value itself is kept. The two long names mark the limit: 64
        // characters pass, 65 do not.
        char const* kept;
    };
    Case const cases[] = {
        {"deutsch", "deutsch"},
        {"pt-BR_2", "pt-BR_2"},
        {"../../../somewhere", "english"},
        {"languages/../../x", "english"},
        {"/etc", "english"},
        {"..", "english"},
        {"a b", "english"},
        {"C:\\evil", "english"},
        {std::string(65, 'a'), "english"},
        {std::string(64, 'a'), nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        LogCapture log;
        auto const p = loadText(dir, "[LANGUAGE]: " + c.value + "\n");
        std::string const expected = c.kept ? c.kept : c.value;
        EXPECT_EQ(p.language, expected);
        // No case uses "english" as its value, so expected equals the value exactly when the name
        // was accepted, and then nothing may be logged.
        EXPECT_EQ(log.texts(LogLevel::WARNING).size(), expected == c.value ? 0u : 1u);
    }
}

// A flooded or overlong file adds a few lines to the log, whatever its size.
TEST(Preferences, ABadFileAddsOnlyAFewLinesToTheLog) {
    struct Case {
        char const* what;
        std::string text;
    };
    std::string manyBad;
    // The number makes every line different, so a low warning count cannot come from merging equal
    // messages.
    for (int i = 0; i < 50'000; ++i) manyBad += "no colon " + std::to_string(i) + "\n";
    Case const cases[] = {
        {"one huge line", std::string(1'000'000, 'x') + "\n[LANGUAGE]: deutsch\n"},
        {"a huge value", "[SOUND_VOLUME]: 0.5\n[NO_SUCH_OPTION]: " + std::string(60'000, 'v') + "\n"},
        {"many malformed lines", manyBad + "[LANGUAGE]: deutsch\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        LogCapture log;
        auto const p = loadText(dir, c.text);
        size_t bytes = 0;
        for (auto const& line : log.texts(LogLevel::WARNING)) bytes += line.size();
        // The extra one is the closing line that tells how many warnings were left out.
        EXPECT_LE(log.texts(LogLevel::WARNING).size(), size_t(FileWarnings::shownPerKind + 1));
        // A limit on the count alone would let a single warning repeat the 60,000 character value,
        // so the total length is bounded too.
        EXPECT_LT(bytes, 2048u);
        EXPECT_FALSE(log.texts(LogLevel::WARNING).empty());
    }
    TempDir dir;
    LogCapture log;
    EXPECT_EQ(loadText(dir, manyBad + "[LANGUAGE]: deutsch\n").language, "deutsch") << "good lines still count";
    // Of the 50,000 malformed lines five are shown, which leaves 49,995 for the closing line.
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "49995 more warnings about " + (dir / "setup.ini").string() + " not shown"));
}

TEST(Preferences, FailedWriteKeepsOldFile) {
    TempDir dir;
    Preferences p;
    // A name that leaves no room for the temporary file's suffix makes the write
    // fail, even as root.
    auto const path = dir / (std::string(246, 'x') + ".ini");
    // The target's own name has 246 + 4 = 250 characters, within the 255 bytes common file systems
    // allow, so the old file can be created before the save that must fail.
    vorrak::testing::writeFile(path, "[LANGUAGE]: old\n");
    std::string before = readFile(path);
    LogCapture log;
    p.language = "changed";
    p.save(path);
    // The reason is part of the line.
    auto const warnings = log.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("Failed to store preferences to " + path.string() + " (cannot create "))
        << warnings[0];
    EXPECT_EQ(readFile(path), before);
}
