#include <gtest/gtest.h>

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/resource_manager.h"
#include "platform/message_box.h"
#include "support/test_support.h"

using vorrak::testing::readFile;
using vorrak::testing::TempDir;
using vorrak::testing::writeFile;

// openLog writes into the working directory, so these run in a temp folder.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    TempDir dir;
    std::filesystem::path previous;
};

TEST_F(LogTest, LinesBeforeOpenReachOnlyTheConsoleThenFileGetsExactLines) {
    ::testing::internal::CaptureStdout();
    writeLog(LogLevel::INFO, "before the log is open");
    openLog();
    writeLog(LogLevel::WARNING, "{brace} stays");
    writeLog(LogLevel::DEBUG, "debug line");
    writeLog(static_cast<LogLevel>(7), "never written");
    std::string console = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(console.find("\033[37mINFO: before the log is open\n\033[0m"), std::string::npos);
    EXPECT_NE(console.find("\033[33mWARNING: {brace} stays\n\033[0m"), std::string::npos);
    EXPECT_NE(console.find("\033[34mDEBUG: debug line\n"), std::string::npos);
    EXPECT_EQ(console.find("never written"), std::string::npos);

    std::string file = readFile("log.txt");
    EXPECT_EQ(file.find("before the log is open"), std::string::npos);
    EXPECT_EQ(file.rfind("\n\n==Started new log ", 0), 0u);
    EXPECT_NE(file.find("==\nWARNING: {brace} stays\nDEBUG: debug line\n"), std::string::npos);

    // Each line is in the file as soon as it is written, so a process that ends
    // at once (the panic key) or dies next keeps it.
    writeLog(LogLevel::INFO, "last words");
    EXPECT_NE(readFile("log.txt").find("DEBUG: debug line\nINFO: last words\n"), std::string::npos);
}

// An error also shows the player a box, with the frame lock let go while it is
// open (the window keeps drawing); no other level shows one.
TEST_F(LogTest, ErrorIsLoggedAndWarningFormatsBraces) {
    struct Box {
        Uint32 flags;
        std::string title, text;
        bool underFrameLock;
    };
    std::vector<Box> boxes;
    vorrak::platform::testing::setSimpleBoxHandler(
        [&](Uint32 flags, std::string const& title, std::string const& text, SDL_Window*) {
            boxes.push_back({flags, title, text, vorrak::frameLock().heldByCurrentThread()});
            return true;
        });
    openLog();
    ::testing::internal::CaptureStdout();
    {
        std::lock_guard held(vorrak::frameLock());
        writeLog(LogLevel::ERROR, "something broke");
        EXPECT_TRUE(vorrak::frameLock().heldByCurrentThread());
    }
    logWarning("double {{braces}}");
    writeLog(LogLevel::INFO, "an info");
    writeLog(LogLevel::DEBUG, "a debug line");
    ::testing::internal::GetCapturedStdout();
    vorrak::platform::testing::setSimpleBoxHandler(nullptr);
    std::string file = readFile("log.txt");
    EXPECT_NE(file.find("ERROR: something broke\nWARNING: double {braces}\n"), std::string::npos);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, Uint32(SDL_MESSAGEBOX_ERROR));
    EXPECT_EQ(boxes[0].title, "Vorrak Error");
    EXPECT_EQ(boxes[0].text, "something broke");
    EXPECT_FALSE(boxes[0].underFrameLock);
}

// A long text in a warning is cut to its first bytes, never inside a character
// or an escaped byte, and says how long it was.
TEST(LogExcerpt, CutsLongTextsBetweenCharacters) {
    struct Case {
        std::string text;
        size_t limit;
        std::string excerpt;
    };
    Case const cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef... (7 bytes)"},
        {"abcd\xC3\xA9z", 5, "abcd... (7 bytes)"},     // the limit falls inside the two bytes of "é"
        {"abcd\xC3\xA9z", 6, "abcd\xC3\xA9... (7 bytes)"},
        {"ab\xE2\x82\xAC", 4, "ab... (5 bytes)"},     // inside the three bytes of "€"
        {"ab\x1b[2J", 3, "ab\\x1b... (6 bytes)"},  // the limit counts the bytes quoted, not their escapes
        {"a\\b", 2, "a\\\\... (3 bytes)"},
    };
    for (Case const& c : cases) EXPECT_EQ(logExcerpt(c.text, c.limit), c.excerpt) << c.text << " " << c.limit;
}

// Outside bytes are quoted as text a terminal only shows: control bytes, DEL,
// the C1 controls, a backslash and bytes that are no well-formed UTF-8 are
// escaped; every well-formed character beyond them passes unchanged.
TEST(LogExcerpt, EscapesWhatATerminalWouldObey) {
    struct Case {
        std::string text;
        std::string shown;
    };
    Case const cases[] = {
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x05\x1b[2J\x7f", "\\x05\\x1b[2J\\x7f"},
        {"tab\tline\r\n", "tab\\x09line\\x0d\\x0a"},
        {"C:\\saves", "C:\\\\saves"},                          // a literal "\x1b" cannot pass for an escape
        {"\\x1b", "\\\\x1b"},
        {"\xC2\x9B" "31m", "\\xc2\\x9b31m"},                      // U+009B, the one-byte CSI
        {"\x9B" "31m", "\\x9b31m"},                              // a stray continuation byte
        {"\xC0\xAF \xE0\x80\xAF", "\\xc0\\xaf \\xe0\\x80\\xaf"},  // overlong forms of "/"
        {"\xE0\x82\xA0", "\\xe0\\x82\\xa0"},                      // an overlong no-break space
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                      // a surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},              // past U+10FFFF
        {"cut \xE2\x82", "cut \\xe2\\x82"},                        // a character cut short at the end
        {"\xC2\xA0\xC3\x86rwyn \xE2\x82\xAC \xE5\x90\x8D \xF0\x9F\x90\x89", "\xC2\xA0\xC3\x86rwyn \xE2\x82\xAC \xE5\x90\x8D \xF0\x9F\x90\x89"},
    };
    for (Case const& c : cases) EXPECT_EQ(logExcerpt(c.text), c.shown) << c.shown;
}

// A malformed language line and an unknown setting, each holding control bytes
// and a name in UTF-8, reach log.txt and the console escaped: no byte of them
// can clear or move the terminal, and the name reads as it was written.
TEST_F(LogTest, OutsideLinesReachTheFileAndTheConsoleEscaped) {
    std::string const name = "\xC3\x86rwyn \xC3\x9E\xC3\xB3rsd\xC3\xB3ttir \xE5\x90\x8D";  // Ærwyn Þórsdóttir 名
    std::string const hostile = name + std::string(" \0\x05\x1b[2J", 7) + " end";
    std::string const shown = name + " \\x00\\x05\\x1b[2J end";
    writeFile(dir.path() / "languages" / "test" / "language.txt", hostile + "\n");
    writeFile(dir.path() / "setup.ini", "[HERO]: " + hostile + "\n");

    openLog();
    ::testing::internal::CaptureStdout();
    ResourceManager::loadLanguageFile(std::filesystem::path("languages") / "test" / "language.txt");
    Preferences().load("setup.ini");
    std::string const console = ::testing::internal::GetCapturedStdout();
    std::string const file = readFile("log.txt");

    std::string const languageLine = "WARNING: Malformed line (languages/test/language.txt:0): " + shown + "\n";
    std::string const settingLine = "WARNING: Unknown preference option parsed: [HERO]: " + shown + "\n";
    for (auto const& [where, text] : {std::pair{"log.txt", file}, std::pair{"console", console}}) {
        SCOPED_TRACE(where);
        EXPECT_NE(text.find(languageLine), std::string::npos) << text;
        EXPECT_NE(text.find(settingLine), std::string::npos) << text;
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(text.find('\x05'), std::string::npos);
        EXPECT_EQ(text.find("\x1b[2J"), std::string::npos);
    }
}
