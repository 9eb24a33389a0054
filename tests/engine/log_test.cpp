#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/log.h"
#include "support/test_support.h"

using vorrak::testing::readFile;
using vorrak::testing::TempDir;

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
}

TEST_F(LogTest, ErrorIsLoggedAndWarningFormatsBraces) {
    openLog();
    ::testing::internal::CaptureStdout();
    writeLog(LogLevel::ERROR, "something broke");  // boxes are off in tests
    logWarning("double {{braces}}");
    ::testing::internal::GetCapturedStdout();
    std::string file = readFile("log.txt");
    EXPECT_NE(file.find("ERROR: something broke\nWARNING: double {braces}\n"), std::string::npos);
}

// A long text in a warning is cut to its first bytes, never inside a character,
// and says how long it was.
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
    };
    for (Case const& c : cases) EXPECT_EQ(logExcerpt(c.text, c.limit), c.excerpt) << c.text << " " << c.limit;
}
