// Language files, text lookup and the cross-check against English.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/format_translated.h"
#include "engine/translation_seams.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "text_test_support.h"

using vorrak::testing::LogCapture;
using vorrak::testing::WorkingFolder;

namespace {
// Looks up a key with its brackets; a key that is not loaded comes back as its own text.
std::string text(char const* key) { return ResourceManager::getString(StringID(key)); }
}  // namespace

TEST(Language, SafeGetlineReadsEveryLineEnd) {
    // Mixes \r, \r\n and \n. The doubled \n must give one empty line, and the last line counts
    // although nothing ends it.
    std::istringstream in("one\rtwo\r\nthree\n\nfive");
    std::vector<std::string> lines;
    for (std::string line; safeGetline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "five"}));

    // Past the limit a line is read to its end but not kept.
    std::istringstream longer(std::string(100, 'x') + "\nshort\n");
    std::string line;
    bool tooLong = false;
    // The limit is 10, so ten of the hundred characters are kept and the other ninety are read and
    // dropped. Otherwise the next call would return the rest of this line instead of "short".
    ASSERT_TRUE(safeGetline(longer, line, 10, &tooLong));
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(line, std::string(10, 'x'));
    ASSERT_TRUE(safeGetline(longer, line, 10, &tooLong));
    // The flag was true from the call before, so this shows that safeGetline also clears it.
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(line, "short");
}

// A language file with an overlong line or thousands of bad ones costs a few
// lines of log, and what is good in it still loads.
TEST(Language, AFloodedFileAddsOnlyAFewLinesToTheLog) {
    WorkingFolder folder;
    std::string flood = "[BIG]: \"" + std::string(maxTextLineSize + 10, 'b') + "\"\n";
    for (int i = 0; i < 20'000; ++i) flood += "bad line " + std::to_string(i) + "\n";
    // Lengths go 2, 300, 300, 2 and so on, so replacements occur between equal texts as well as
    // different ones.
    for (int i = 0; i < 20'000; ++i) flood += "[DUP]: \"" + std::string(i % 3 ? 300 : 2, 'd') + "\"\n";
    flood += "[GOOD]: \"kept\"\n";
    folder.language("test", "language.txt", flood);
    LogCapture log;
    ResourceManager::loadLanguageFile(folder.path() / "languages" / "test" / "language.txt");
    std::string const path = (folder.path() / "languages" / "test" / "language.txt").string();
    size_t bytes = 0;
    for (auto const& line : log.texts(LogLevel::WARNING)) bytes += line.size();
    // Bytes are bounded as well as lines, because a replacement warning quotes both the old and
    // the new text.
    EXPECT_LT(bytes, 4096u);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Line 0 of " + path + " is longer than 65536 bytes and was skipped"));
    // Lines are counted from 0: the overlong line is 0, so the first bad one is 1.
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Malformed line (" + path + ":1): bad line 0"));
    // There are 20,000 malformed lines and 19,999 replacements, as the first [DUP] replaces
    // nothing. Of these 39,999 warnings ten are shown, which leaves 39,989.
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "39989 more warnings about " + path + " not shown"));
    // One overlong line, five malformed lines, five replacements and the closing count.
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u + 5u + 5u + 1u);
    EXPECT_EQ(text("[GOOD]"), "kept");
    EXPECT_EQ(text("[BIG]"), "[BIG]") << "an overlong line is refused, not cut";

    // A language far from English: a few warnings of each kind and a count.
    folder.language("english", "language.txt", "[BOTH]: \"yes\"\n");
    std::string extra;
    for (int i = 0; i < 3'000; ++i) extra += "[EXTRA_" + std::to_string(i) + "]: \"x\"\n";
    folder.language("deutsch", "language.txt", extra);
    ResourceManager::loadLanguage("english");
    // Starts after English is loaded, so only warnings from the second language are counted.
    LogCapture crossCheck;
    ResourceManager::loadLanguage("deutsch");
    size_t unused = 0, heldBack = 0;
    for (auto const& line : crossCheck.texts(LogLevel::WARNING)) {
        unused += line.starts_with("StringID [EXTRA_");
        // stoul reads the number at the start of the line and stops at the blank after it.
        if (line.ends_with(" more warnings about language deutsch not shown")) heldBack = std::stoul(line);
    }
    EXPECT_EQ(unused, size_t(FileWarnings::shownPerKind));
    // Five of the 3,000 unused keys are shown, so at least 2,995 are held back.
    EXPECT_GT(heldBack, 2900u);
}

TEST(Language, ParsesLinesAndReportsBadOnes) {
    WorkingFolder folder;
    // One line for each rule of the parser: comments, blanks, empty texts, missing quotes, a
    // missing colon, the three line ends and a last line without one.
    folder.language("test", "language.txt",
                    "# comment [X]: \"not a key\"\n"
                    "[A]:\"no blank\"\n"
                    " [B]: \"key with a blank\"\n"
                    "[C]: \"\"\n"
                    "[D]: \"text\" ignored after\n"
                    "[E]: no quote\n"
                    "[F]: \"only the opening\n"
                    "no colon here\n"
                    "[G]: \"colon: inside\"\r\n"
                    "[H]: \"cr only\"\r"
                    "[I]: \"last line\"");
    LogCapture log;
    ResourceManager::loadLanguageFile(folder.path() / "languages" / "test" / "language.txt");
    // The blank before [B] is part of its key. [C] is defined with an empty text, which differs
    // from a missing key, and [D] ends at its closing quote.
    struct Case { char const* key; char const* expected; } const cases[] = {
        {"[A]", "no blank"}, {" [B]", "key with a blank"}, {"[C]", ""}, {"[D]", "text"},
        {"[G]", "colon: inside"}, {"[H]", "cr only"}, {"[I]", "last line"},
    };
    for (auto c : cases) EXPECT_EQ(text(c.key), c.expected) << c.key;
    std::string const path = (folder.path() / "languages" / "test" / "language.txt").string();
    // Compares the whole list, so the order counts and the good lines, the comment and the words
    // after [D] must add no warning. The line without a colon is the eighth, numbered 7 from 0.
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              (std::vector<std::string>{"Language file is missing opening \" symbol: [E]: no quote",
                                        "Language file is missing closing \" symbol: [F]: \"only the opening",
                                        "Malformed line (" + path + ":7): no colon here"}));
    LogCapture missing;
    EXPECT_EQ(text("[X]"), "[X]") << "a comment defines nothing";
}

TEST(Language, LaterFilesWinAndMissingKeysReportOncePerLoad) {
    WorkingFolder folder;
    folder.language("english", "language.txt", "[SAME]: \"from language\"\n");
    folder.language("english", "perks.txt", "[SAME]: \"from perks\"\n");
    LogCapture log;
    ResourceManager::loadLanguage("english");
    EXPECT_EQ(text("[SAME]"), "from perks");
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Replacing already loaded translation [SAME]: 'from language' with 'from perks'"));
    size_t notFound = 0;
    for (auto const& line : log.texts(LogLevel::WARNING)) notFound += line.starts_with("Could not find language file: ");
    // Two of the eight files exist, so six are reported.
    EXPECT_EQ(notFound, 6u);

    // Collects the lookups apart from the warnings of the load above.
    LogCapture lookups;
    EXPECT_EQ(text("[NOWHERE]"), "[NOWHERE]");
    EXPECT_EQ(text("[NOWHERE]"), "[NOWHERE]");
    EXPECT_EQ(lookups.texts(LogLevel::WARNING), (std::vector<std::string>{"String not loaded: [NOWHERE]"}));
    // Loading again forgets which missing keys were reported, so the next lookup warns once more.
    ResourceManager::loadLanguage("english");
    EXPECT_EQ(text("[NOWHERE]"), "[NOWHERE]");
    // Only the last line is checked, since the load itself also logs the files it did not find.
    EXPECT_EQ(lookups.texts(LogLevel::WARNING).back(), "String not loaded: [NOWHERE]");
}

// A key in all eight files: each file in turn replaces the text of the one
// before it, in the fixed order, and the last one's text stays.
TEST(Language, AKeyInEveryFileTakesTheTextsInTheFixedOrder) {
    std::vector<std::string> const order{"language.txt", "monsters.txt", "traits.txt", "items.txt",
                                         "spells.txt",   "tiles.txt",    "rooms.txt",  "perks.txt"};
    WorkingFolder folder;
    // Each text is its own file name, so a warning shows which file replaced which.
    for (std::string const& file : order) folder.language("english", file, "[EVERYWHERE]: \"" + file + "\"\n");
    LogCapture log;
    ResourceManager::loadLanguage("english");
    EXPECT_EQ(text("[EVERYWHERE]"), "perks.txt");
    std::vector<std::string> expected, replaced;
    // Starts at 1 because the first file has nothing to replace; eight files give seven warnings.
    for (size_t i = 1; i < order.size(); ++i)
        expected.push_back("Replacing already loaded translation [EVERYWHERE]: '" + order[i - 1] + "' with '" +
                           order[i] + "'");
    for (auto const& line : log.texts(LogLevel::WARNING))
        if (line.starts_with("Replacing already loaded translation")) replaced.push_back(line);
    // Equal vectors prove the order of loading as well as the final text.
    EXPECT_EQ(replaced, expected);
}

TEST(Language, OtherLanguagesAreCheckedAgainstEnglish) {
    WorkingFolder folder;
    // [TWO] has two placeholders here and one in the other language. [BRACES] has one pair of
    // braces in both, yet {x} and {} must still be reported as different.
    folder.language("english", "language.txt",
                    "[TWO]: \"{} and {}\"\n[ONLY_ENGLISH]: \"Gold: {}\"\n[BOTH]: \"yes\"\n[BRACES]: \"{x}\"\n");
    folder.language("deutsch", "language.txt",
                    "[TWO]: \"nur {}\"\n[BOTH]: \"ja\"\n[EXTRA]: \"mehr\"\n[BRACES]: \"{}\"\n");
    ResourceManager::loadLanguage("english");
    LogCapture log;
    ResourceManager::loadLanguage("deutsch");
    EXPECT_EQ(text("[BOTH]"), "ja");
    EXPECT_EQ(text("[ONLY_ENGLISH]"), "Gold: {}") << "English fills the gap, unchanged";
    // In the first message the log shows the braces of "Gold: {}" as parentheses, while the lookup
    // above still returns them as braces.
    for (char const* expected : {
             "Language deutsch is missing translation for [ONLY_ENGLISH]: (fallback to English translation: \"Gold: ()\")",
             "StringID [EXTRA] in language deutsch is not used (determined by cross checking with english translation)",
             "Translation [TWO] for language deutsch has different number of escape characters from English language",
             "Translation [BRACES] for language deutsch has different number of escape characters from English language",
         })
        EXPECT_TRUE(log.contains(LogLevel::WARNING, expected)) << expected;
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Loaded language: deutsch"));
}

// What the cross-check and the macros quote of a language file reaches the log
// escaped: control bytes in a key, a text or a macro's argument.
TEST(Language, QuotedKeysTextsAndMacroArgumentsAreEscaped) {
    WorkingFolder folder;
    // A hex escape in C++ takes in every hex digit that follows it, so the characters right after
    // \x05 and \x1b must not be hex digits; ], [ and X are not.
    folder.language("english", "language.txt",
                    "[CTRL\x05]: \"Gold\x1b[2J\"\n[SCHOOL]: \"\\SCHOOL_\x1b[2J\"\n[ITEM]: \"\\ITEM_\x05X\"\n");
    folder.language("deutsch", "language.txt", "[EXTRA\x1b]: \"mehr\"\n");
    // Set before both loads, so it covers warnings from the English texts and their macros as well
    // as from the cross-check.
    LogCapture log;
    ResourceManager::loadLanguage("english");
    ResourceManager::loadLanguage("deutsch");
    // The argument of \SCHOOL_ ends before the bracket, so only the escape byte is quoted. \ITEM_
    // turns into a lookup of a key that holds the control byte.
    for (char const* expected : {
             "Language deutsch is missing translation for [CTRL\\x05]: (fallback to English translation: \"Gold\\x1b[2J\")",
             "StringID [EXTRA\\x1b] in language deutsch is not used (determined by cross checking with english translation)",
             "Unable to deduce \\SCHOOL* macro for \\x1b",
             "String not loaded: [ITEM_\\x05X]",
         })
        EXPECT_TRUE(log.contains(LogLevel::WARNING, expected)) << expected;
    // Checks every warning, not just the four above, for a raw control byte.
    for (auto const& line : log.texts(LogLevel::WARNING)) {
        EXPECT_EQ(line.find_first_of(std::string("\x05\x1b", 2)), std::string::npos) << line;
    }
}

TEST(Language, AMissingFolderGivesEnglishThroughout) {
    WorkingFolder folder;
    folder.language("english", "language.txt", "[HELLO]: \"Hello\"\n");
    ResourceManager::loadLanguage("english");
    LogCapture log;
    ResourceManager::loadLanguage("klingon");
    EXPECT_EQ(text("[HELLO]"), "Hello");
    size_t notFound = 0;
    for (auto const& line : log.texts(LogLevel::WARNING)) notFound += line.starts_with("Could not find language file: ");
    // None of the eight files exists for this language, so each is reported while the English text
    // stays in use.
    EXPECT_EQ(notFound, 8u);
}

TEST(Language, FormattingATranslationNeverThrows) {
    vorrak::testing::forgetReportedUnformattable();  // each key is reported once a process
    WorkingFolder folder;
    folder.language("english", "language.txt", "[GOOD]: \"{} gold\"\n[BAD]: \"{} gold {\"\n[WRONG]: \"{:d} gold\"\n");
    ResourceManager::loadLanguage("english");
    LogCapture log;
    EXPECT_EQ(vorrak::formatTranslated("[GOOD]", 12), "12 gold");
    // A text that cannot be formatted comes back as it stands, without the value. The second call
    // with [BAD] returns the same but adds no warning.
    EXPECT_EQ(vorrak::formatTranslated("[BAD]", 12), "{} gold {");
    EXPECT_EQ(vorrak::formatTranslated("[BAD]", 13), "{} gold {");
    // The placeholder {:d} takes an integer, so a string does not fit it.
    EXPECT_EQ(vorrak::formatTranslated(StringID("[WRONG]"), std::string("x")), "{:d} gold");
    EXPECT_EQ(vorrak::formatTranslated(std::string("{} and {}"), 1), "{} and {}") << "too few values";
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              (std::vector<std::string>{"Translation [BAD] cannot be formatted", "Translation [WRONG] cannot be formatted",
                                        "Translation {} and {} cannot be formatted"}));
    // Forgotten, as each test here starts, a key is reported once more.
    vorrak::testing::forgetReportedUnformattable();
    EXPECT_EQ(vorrak::formatTranslated("[BAD]", 14), "{} gold {");
    // Three warnings from before and one new one for [BAD].
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 4u);
}

// A language file asking for a huge width or precision must not take minutes
// and gigabytes (or end the program when memory runs out): the text is refused
// like any bad placeholder. Widths up to the bound still work.
TEST(Language, HugeWidthsAndPrecisionsAreRefused) {
    vorrak::testing::forgetReportedUnformattable();  // each text is reported once a process
    LogCapture log;
    struct Case {
        std::string text;
        std::string expected;
    };
    // The first four cases are refused and return their own text. The second width, about 10 to
    // the 20th, does not even fit 64 bits, so reading the number must not overflow. The bound lies
    // between 255, which gives 254 blanks and the digit, and 256.
    Case const cases[] = {
        {"{:>2147483647}", "{:>2147483647}"},
        {"{0:<99999999999999999999}", "{0:<99999999999999999999}"},
        {"{:.2147483647f}", "{:.2147483647f}"},
        {"{:*^256}", "{:*^256}"},
        {"{{:>2147483647}} {}", "{:>2147483647} 7"},  // escaped: not a field
        {"[{:>5}]", "[    7]"},
        {"{:>255}", std::string(254, ' ') + "7"},
        {"{:.2f}", "7.00"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // The f forms need a floating-point value. With an integer the huge precision would be
        // refused for its type, and the case would pass without testing the bound.
        if (c.text == "{:.2f}" || c.text.find(".2147483647f") != std::string::npos) {
            EXPECT_EQ(vorrak::formatTranslated(c.text, 7.0), c.expected);
        } else {
            EXPECT_EQ(vorrak::formatTranslated(c.text, 7), c.expected);
        }
    }
    // One warning for each of the four refused texts; the escaped braces and the widths within the
    // bound add none.
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 4u);
}

TEST(Language, LookupsFromSeveralThreadsReportEachMissingKeyOnce) {
    WorkingFolder folder;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += fmt::format("[HAVE_{}]: \"text {}\"\n", i, i);
    folder.language("english", "language.txt", lines);
    ResourceManager::loadLanguage("english");
    // Set after the load, which would otherwise add warnings for the seven files that do not
    // exist.
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // All four threads ask for the same keys, so they compete to be the first to report
            // each missing one.
            for (int i = 0; i < 100; ++i) {
                EXPECT_EQ(ResourceManager::getString(StringID(fmt::format("[HAVE_{}]", i))), fmt::format("text {}", i));
                std::string const missing = fmt::format("[MISSING_{}]", i);
                EXPECT_EQ(ResourceManager::getString(StringID(missing)), missing);
            }
        });
    // Every thread has to finish before the count, and before the capture goes out of scope.
    for (auto& thread : threads) thread.join();
    // 400 failed lookups of 100 different keys give 100 warnings.
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 100u);
}
