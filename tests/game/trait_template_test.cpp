// Character templates: the record's bytes both ways, the order of traits, the
// rules that refuse a template, and hostile files (cut short, too long, not a
// template, a name that would leave the folder).
#include <gtest/gtest.h>

#include <string>

#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/serialization.h"
#include "game/trait_template.h"
#include "support/test_support.h"

using vorrak::TraitList;
using vorrak::TraitTemplate;
using vorrak::testing::LogCapture;
using vorrak::testing::TempDir;

namespace {

class TraitTemplates : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the sort order, the validation cases
    // and the direct look into traitDefinitions all need the filled trait table. The tests only
    // read that table, so they can share it.
    static void SetUpTestSuite() { initializeTraits(); }
};

// Takes ints so that values above 127, such as the marker 254, can be listed without a cast each;
// every value is narrowed to one byte. Zeros are kept, as push_back does not stop at them.
std::string bytesOf(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

// The label stands in for a file path: it comes back from getPath() and appears in the warning of
// a refused template. The stream ends with this function, so the template has to hold everything
// it read by then.
TraitTemplate readBytes(std::string const& bytes, std::filesystem::path const& label = "x.template") {
    auto stream = FileInputStream::fromBytes(bytes, label);
    return TraitTemplate(*stream);
}

// Serializes in memory: discard() gives the file up, and bytes() is read after it, so discarding
// must leave the buffer as it was. The bytes are copied because the stream dies on return.
std::string written(TraitTemplate const& t) {
    vorrak::serialization::FileOutputStream out("unused.template");
    t.serialize(out);
    out.discard();
    return std::string(out.bytes());
}

// "Bob", portrait 5, female, traits SHIELD_MASTERY (16) then STRONG (0): stored order kept.
std::string const bobRecord = bytesOf({254, 3, 0, 'B', 'o', 'b', 5, 1, 2, 0, 16, 0});

TEST_F(TraitTemplates, FixtureReadsIntoTheTemplateAndWritesBackToTheSameBytes) {
    TraitTemplate const bob = readBytes(bobRecord, "saves/Bob.template");
    EXPECT_EQ(bob.name, "Bob");
    EXPECT_EQ(bob.portrait, 5);
    EXPECT_TRUE(bob.female);
    EXPECT_EQ(bob.traits, (TraitList{TraitID::SHIELD_MASTERY, TraitID::STRONG}));
    EXPECT_EQ(bob.getPath(), "saves/Bob.template");
    EXPECT_TRUE(bob.getReadError().empty());
    EXPECT_EQ(written(bob), bobRecord);

    // An empty template: the smallest record.
    std::string const empty = bytesOf({254, 0, 0, 0, 0, 0, 0});
    TraitTemplate const none = readBytes(empty);
    EXPECT_TRUE(none.name.empty());
    EXPECT_TRUE(none.traits.empty());
    EXPECT_TRUE(none.validate());
    EXPECT_EQ(written(none), empty);

    // Any gender byte but 0 reads as female and is written back as 1.
    std::string seven = bobRecord;
    // Index 7 is the gender byte: marker (0), two length bytes (1 and 2), "Bob" (3 to 5), portrait
    // (6), gender (7).
    seven[7] = 7;
    EXPECT_TRUE(readBytes(seven).female);
    EXPECT_EQ(written(readBytes(seven)), bobRecord);
}

TEST_F(TraitTemplates, FileRoundTripKeepsEverythingAndRecordsThePath) {
    TempDir dir;
    // This constructor sorts its traits, which is why the result is compared with made.traits
    // further down and not with the list given here.
    TraitTemplate const made("Ilse", true, 12, {TraitID::UNOBSERVANT, TraitID::STRONG, TraitID::MAGIC_TALENT});
    {
        // The inner block ends the stream's life before the file is read back; there is no
        // separate call that closes it.
        auto out = vorrak::serialization::FileOutputStream::create(dir / "Ilse.template");
        made.serialize(*out);
    }
    std::optional<TraitTemplate> const read = vorrak::readTemplateFile(dir / "Ilse.template");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Ilse");
    EXPECT_EQ(read->portrait, 12);
    EXPECT_TRUE(read->female);
    EXPECT_EQ(read->traits, made.traits);
    EXPECT_EQ(read->getPath(), dir / "Ilse.template");
    EXPECT_TRUE(read->validate());
    EXPECT_FALSE(vorrak::readTemplateFile(dir / "missing.template"));

    // A file larger than any template is refused unread, with a warning.
    vorrak::testing::writeFile(dir / "huge.template", bobRecord + std::string(TraitTemplate::MAX_RECORD_SIZE, 'x'));
    // The capture starts only after the missing file was tried, so the single warning counted
    // below belongs to the oversized file.
    LogCapture log;
    EXPECT_FALSE(vorrak::readTemplateFile(dir / "huge.template"));
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u);
}

TEST_F(TraitTemplates, ConstructorSortsByGroupThenByName) {
    // A flaw (group 8) comes after a warrior trait (group 0), whatever the names.
    TraitTemplate const t("", false, 0, {TraitID::WEAK, TraitID::STRONG, TraitID::COMBAT_TRAINING});
    ASSERT_EQ(t.traits.size(), 3u);
    EXPECT_EQ(t.traits[2], TraitID::WEAK);
    // The two names come from the table instead of being written out here, so the test holds
    // whichever of the two traits sorts first.
    std::string const& first = traitDefinitions[t.traits[0]].getName();
    std::string const& second = traitDefinitions[t.traits[1]].getName();
    EXPECT_LT(first, second);
    EXPECT_TRUE(t.getPath().empty());
}

TEST_F(TraitTemplates, ValidationRefusesWhatAHeroCannotHave) {
    // An empty warning means that validation must log no warning at all, not that the text goes
    // unchecked.
    struct Case {
        char const* what;
        TraitList traits;
        bool valid;
        std::string warning;
    };
    // The cost cases sit on both sides of the limit: seven traits make 14 and pass, FAST_LEARNER
    // brings them to 15, and GLUTTONY brings the sum back within the limit. The two AGILE entries
    // are kept apart, so comparing neighbours would not find them. For opposites the message names
    // the later trait first. An id without a name is reported as its number, as with 200 and 162.
    Case const cases[] = {
        {"no traits", {}, true, ""},
        {"exactly 14", {TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE, TraitID::LUCKY, TraitID::VETERAN,
                        TraitID::STURDY, TraitID::HEIRLOOM}, true, ""},
        {"15", {TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE, TraitID::LUCKY, TraitID::VETERAN,
                TraitID::STURDY, TraitID::HEIRLOOM, TraitID::FAST_LEARNER}, false, "Invalid TraitTemplate (too expensive 15)"},
        {"flaws pay for it", {TraitID::STRONG, TraitID::CONSTITUTION, TraitID::AGILE, TraitID::LUCKY, TraitID::VETERAN,
                              TraitID::STURDY, TraitID::HEIRLOOM, TraitID::FAST_LEARNER, TraitID::GLUTTONY}, true, ""},
        {"duplicate", {TraitID::AGILE, TraitID::STRONG, TraitID::AGILE}, false,
         "Invalid TraitTemplate: Duplicate trait detected - AGILE"},
        {"opposites", {TraitID::CONSTITUTION, TraitID::FRAIL}, false,
         "Invalid TraitTemplate: Opposite traits detected - FRAIL and CONSTITUTION"},
        {"id past the player traits", {static_cast<TraitID::Enum>(200), static_cast<TraitID::Enum>(200)}, false,
         "Invalid TraitTemplate: Invalid TraitID entry found - 200"},
        {"monster trait", {TraitID::MONSTER_FLYING}, false, "Invalid TraitTemplate: Invalid TraitID entry found - MONSTER_FLYING"},
        {"the last monster trait", {static_cast<TraitID::Enum>(TraitID::COUNT - 1)}, false,
         "Invalid TraitTemplate: Invalid TraitID entry found - MONSTER_SEE_INVISIBLE"},
        {"the first id past every name", {static_cast<TraitID::Enum>(TraitID::COUNT)}, false,
         "Invalid TraitTemplate: Invalid TraitID entry found - 162"},
        {"the last player trait", {static_cast<TraitID::Enum>(TraitID::NR_OF_PLAYER_TRAITS - 1)}, true, ""},
        {"the first id past the player traits", {static_cast<TraitID::Enum>(TraitID::NR_OF_PLAYER_TRAITS)}, false,
         "Invalid TraitTemplate: Invalid TraitID entry found - NR_OF_PLAYER_TRAITS"},
    };
    for (Case const& c : cases) {
        TraitTemplate t;
        t.traits = c.traits;  // in the given order: validation walks the stored list
        // A new capture for each case keeps one case's warnings from counting in the next.
        LogCapture log;
        EXPECT_EQ(t.validate(), c.valid) << c.what;
        if (!c.warning.empty()) EXPECT_TRUE(log.contains(LogLevel::WARNING, c.warning)) << c.what;
        else EXPECT_TRUE(log.texts(LogLevel::WARNING).empty()) << c.what;
    }
}

TEST_F(TraitTemplates, DamagedOrHostileFilesAreRefusedWithAWarning) {
    struct Case {
        char const* what;
        std::string bytes;
    };
    std::string longer = bobRecord + "X";
    // The count still promises two traits, but only the first id is left.
    std::string cutInTraits = bobRecord.substr(0, bobRecord.size() - 1);
    // Most records are sound up to one fault. Cutting at 4 bytes leaves the marker, a length of 3
    // and a single letter; the count 0xff 0xff claims 65,535 traits with one byte behind it.
    Case const cases[] = {
        {"empty file", ""},
        {"wrong marker", bytesOf({253, 0, 0, 0, 0, 0, 0})},
        {"garbage", "this is not a template at all"},
        {"cut in the name", bobRecord.substr(0, 4)},
        {"cut in the traits", cutInTraits},
        {"trait count far past the end", bytesOf({254, 0, 0, 0, 0, 0xff, 0xff, 1})},
        {"bytes past the record", longer},
        {"name climbs out of the folder", bytesOf({254, 5, 0, '.', '.', '/', 'x', 'y', 0, 0, 0, 0})},
        {"absolute name", bytesOf({254, 4, 0, '/', 't', 'm', 'p', 0, 0, 0, 0})},
        {"backslash", bytesOf({254, 4, 0, '.', '.', '\\', 'a', 0, 0, 0, 0})},
        {"control character", bytesOf({254, 2, 0, 'a', '\n', 0, 0, 0, 0})},
    };
    for (Case const& c : cases) {
        TraitTemplate const t = readBytes(c.bytes, "saves/bad.template");
        EXPECT_FALSE(t.getReadError().empty()) << c.what;
        // Nothing of a refused file is taken over.
        EXPECT_TRUE(t.name.empty()) << c.what;
        EXPECT_TRUE(t.traits.empty()) << c.what;
        // Set up after the read, so the one warning expected is validate()'s own, and it must name
        // the file.
        LogCapture log;
        EXPECT_FALSE(t.validate()) << c.what;
        auto const warnings = log.texts(LogLevel::WARNING);
        // An assertion that stops the test, since warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_NE(warnings[0].find("saves/bad.template"), std::string::npos) << warnings[0];
    }
}

TEST_F(TraitTemplates, RandomBytesNeverPassAsADamagedTemplate) {
    Xoshiro256StarStar random;
    // A fixed seed gives the same inputs on every run, so a failing round can be repeated.
    random.seed(1216);
    LogCapture quiet;
    for (int round = 0; round < 2000; ++round) {
        // Half of the inputs start like a template, so the later fields get exercised.
        std::string bytes(random.uniformInt<size_t>(0, 40), '\0');
        for (char& c : bytes) c = static_cast<char>(random.uniformInt(0, 255));
        // A random first byte would seldom be the marker, and the record would then be refused at
        // once. The length may be 0, hence the check before writing to bytes[0].
        if (round % 2 == 0 && !bytes.empty()) bytes[0] = static_cast<char>(254);
        TraitTemplate const t = readBytes(bytes);
        bool const valid = t.validate();
        // This holds in one direction only: a record can be read without error and still be
        // invalid, for example through a duplicate trait.
        if (!t.getReadError().empty()) {
            EXPECT_FALSE(valid);
            EXPECT_TRUE(t.traits.empty());
        }
        if (valid) {
            EXPECT_TRUE(vorrak::isAllowedHeroName(t.name));
            EXPECT_LE(t.name.size(), vorrak::MAX_HERO_NAME_BYTES);
            for (TraitID::Enum trait : t.traits) EXPECT_LT(trait, TraitID::NR_OF_PLAYER_TRAITS);
        }
    }
}

TEST_F(TraitTemplates, SafeNames) {
    // "..." passes because only "." and ".." themselves mean folders, and "Zoë" shows that bytes
    // above 127 are accepted.
    for (char const* ok : {"", "Bob", "Ann-Marie", "x.y", "...", "Zoë"}) EXPECT_TRUE(vorrak::isSafeTemplateName(ok)) << ok;
    for (char const* bad : {".", "..", "a/b", "a\\b", "/x", "tab\there", "\x7f"})
        EXPECT_FALSE(vorrak::isSafeTemplateName(bad)) << bad;
    // The length is given because a plain literal would end at the zero byte and test only "a".
    EXPECT_FALSE(vorrak::isSafeTemplateName(std::string("a\0b", 3)));
    // Inside a file "." and ".." are names like others; only a file named after them is refused.
    for (char const* dots : {".", ".."}) EXPECT_TRUE(vorrak::isAllowedHeroName(dots)) << dots;
    for (char const* bad : {"a/b", "a\\b", "tab\there"}) EXPECT_FALSE(vorrak::isAllowedHeroName(bad)) << bad;
}

// A hero keeps twelve bytes of name: a longer one read from a shared file (up to
// 65,535 bytes) is cut there, never inside a character; "." reads as itself.
TEST_F(TraitTemplates, NamesAreCutToWhatAHeroKeeps) {
    // In the second case eleven letters are followed by a two-byte character, which would fill
    // bytes 12 and 13; cutting at 12 would split it, so 11 bytes are kept. "Twelve bytes" fits
    // exactly.
    struct Case {
        std::string name, kept;
    } const cases[] = {
        {std::string(60000, 'n'), std::string(12, 'n')},
        {"Abcdefghijk\xc3\xa9z", "Abcdefghijk"},
        {"Twelve bytes", "Twelve bytes"},
        {".", "."},
        {"..", ".."},
    };
    for (Case const& c : cases) {
        std::string bytes = bytesOf({254});
        // The length goes in low byte first: 60000 is 0xEA60, so 0x60 and then 0xEA. Two bytes
        // hold at most 65,535, so a longer name in the table would get a wrong length.
        bytes += static_cast<char>(c.name.size() & 0xff);
        bytes += static_cast<char>(c.name.size() >> 8);
        bytes += c.name;
        // Portrait 1, gender 0 and no traits. These follow the full name, so the reader has to
        // step over the bytes it cuts off, or it would take letters of the name for these fields.
        bytes += bytesOf({1, 0, 0, 0});
        TraitTemplate const t = readBytes(bytes);
        // Shortening a name is not a read error; the rest of the record still counts.
        EXPECT_TRUE(t.getReadError().empty()) << c.kept << ": " << t.getReadError();
        EXPECT_EQ(t.name, c.kept);
    }
}

}  // namespace
