/*
 * Orders trait lists, checks and shortens hero names, and reads, writes and judges template
 * records. Reading and judging are separate steps: deserialize() reports a damaged record only
 * through readError, and validate() later turns that, or a trait list that breaks the rules, into
 * a logged refusal. A template that came from a file therefore has to pass validate() before its
 * traits are used as table indexes. Lists given to the constructor are sorted, while lists read
 * from a file keep the order they have there.
 */
#include "game/trait_template.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "creatures/trait_table.h"
#include "engine/log.h"

namespace vorrak {

namespace {

// A trait's sort key: its group byte, then its translated name.
std::string orderKey(TraitID::Enum trait) {
    // The table is indexed without a range check, so an id taken from a file must have passed
    // validate() before it is sorted or compared.
    TraitDefinition const& definition = traitDefinitions[trait];
    std::string key(1, static_cast<char>(definition.getType()));
    key += definition.getName();
    return key;
}

bool isPlayerTrait(uint8_t id) { return id < TraitID::NR_OF_PLAYER_TRAITS; }

}  // namespace

// Traits with equal keys are not less in either direction, as std::sort requires of a comparison.
// Bytes from 0x80 up, as in UTF-8 letters, come after ASCII even where char is signed.
bool traitOrderLess(TraitID::Enum a, TraitID::Enum b) {
    std::string const ka = orderKey(a);
    std::string const kb = orderKey(b);
    // Compared as unsigned bytes, a prefix first.
    return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// Must give the same order as traitOrderLess(): both compare orderKey() results as unsigned bytes,
// so a change to one comparison belongs in the other too.
void sortTraits(TraitList& traits) {
    if (traits.size() < 2) return;
    // The keys are built once per trait, not once per comparison.
    std::vector<std::pair<std::string, TraitID::Enum>> keyed;
    keyed.reserve(traits.size());
    for (TraitID::Enum trait : traits) keyed.emplace_back(orderKey(trait), trait);
    std::sort(keyed.begin(), keyed.end(), [](auto const& x, auto const& y) {
        return std::lexicographical_compare(x.first.begin(), x.first.end(), y.first.begin(), y.first.end(),
                                            [](char a, char b) {
                                                return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                                            });
    });
    for (size_t i = 0; i < traits.size(); ++i) traits[i] = keyed[i].second;
}

bool isAllowedHeroName(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, a signed char such as 0xC3 would be negative, count as below 0x20 and
        // rule out names with accented letters.
        auto const byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

bool isSafeTemplateName(std::string_view name) { return name != "." && name != ".." && isAllowedHeroName(name); }

std::string cutHeroName(std::string name) {
    if (name.size() <= MAX_HERO_NAME_BYTES) return name;
    // name[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte, the limit
    // falls inside a character and the cut moves back to that character's first byte. Eleven ASCII
    // letters and a two-byte letter make 13 bytes: byte 12 is a continuation byte, byte 11 is not,
    // so the eleven letters remain.
    size_t cut = MAX_HERO_NAME_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

TraitTemplate::TraitTemplate(std::string const& heroName, bool isFemale, unsigned char portraitNumber,
                             TraitList const& heroTraits)
    : name(heroName), portrait(portraitNumber), female(isFemale), traits(heroTraits) {
    sortTraits(traits);
}

TraitTemplate::TraitTemplate(FileInputStream& stream) { deserialize(stream); }

// Fields go out in the order deserialize() reads them, so the two change together, and
// MAX_RECORD_SIZE with them.
void TraitTemplate::serialize(serialization::FileOutputStream& stream) const {
    stream.writeU8(MARKER);
    stream.writeString(name);
    stream.writeU8(portrait);
    stream.writeBool(female);
    // The count and the loop below share the limit 65535, so the count matches the trait bytes
    // that follow; a longer list loses its tail.
    stream.writeU16(static_cast<uint16_t>(std::min<size_t>(traits.size(), 0xffff)));
    for (size_t i = 0; i < traits.size() && i < 0xffff; ++i) stream.writeU8(traits[i]);
}

void TraitTemplate::deserialize(FileInputStream& stream) {
    // Set before the first check so that validate() can name a refused file. Clearing readError
    // lets an object be read again after a failure.
    path = stream.getPath();
    readError.clear();
    if (stream.readU8() != MARKER) {
        // Not a template at all: nothing of it is taken over.
        readError = stream.hasReadPastEnd() ? "empty file" : "not a template";
        return;
    }
    // The record is read into locals and taken over only at the end, so a refused file leaves
    // name, portrait, gender and traits as they were.
    std::string readName = stream.readString();
    uint8_t const readPortrait = stream.readU8();
    bool const readFemale = stream.readU8() != 0;
    uint16_t const count = stream.readU16();
    // The count is checked against the bytes that are there before anything is made of it.
    std::optional<uint64_t> const left = stream.bytesLeft();
    if (stream.hasReadPastEnd() || (left && *left < count)) {
        readError = "file cut short";
        return;
    }
    // STRONG only fills the list until the loop overwrites it. The ids are stored unchecked;
    // validate() tests their range.
    TraitList readTraits(count, TraitID::STRONG);
    for (auto& trait : readTraits) trait = static_cast<TraitID::Enum>(stream.readU8());
    if (std::optional<uint64_t> const rest = stream.bytesLeft(); rest && *rest > 0) {
        readError = fmt::format("{} bytes past the record", *rest);
        return;
    }
    // Tested before the name is cut, so a forbidden character after the twelfth byte refuses the
    // file as well.
    if (!isAllowedHeroName(readName)) {
        readError = "the name is not allowed";
        return;
    }
    // A shared file may hold any name up to 65,535 bytes; a hero keeps twelve,
    // and the lists draw no more.
    name = cutHeroName(std::move(readName));
    portrait = readPortrait;
    female = readFemale;
    traits = std::move(readTraits);
}

bool TraitTemplate::validate() const {
    // This has to come first: a refused read can leave an empty trait list, which costs nothing
    // and would pass the checks below.
    if (!readError.empty()) {
        writeLogf(LogLevel::WARNING, "Invalid TraitTemplate: damaged file {} ({})", logExcerpt(path.string(), logPathLimit),
                  readError);
        return false;
    }
    int32_t sum = 0;
    for (size_t i = 0; i < traits.size(); ++i) {
        TraitID::Enum const trait = traits[i];
        // The range test comes before the lookups in traitDefinitions further down, which index by
        // this id.
        if (!isPlayerTrait(trait)) {
            // Monster traits have names; ids past the table are named by their number.
            if (trait < TraitID::COUNT)
                writeLogf(LogLevel::WARNING, "Invalid TraitTemplate: Invalid TraitID entry found - {}", traitIDNames[trait]);
            else
                writeLogf(LogLevel::WARNING, "Invalid TraitTemplate: Invalid TraitID entry found - {}", int(trait));
            return false;
        }
        // Only later entries are searched, since the trait would otherwise find itself. In a list
        // A, B, A the first A finds the third entry.
        if (std::find(traits.begin() + static_cast<std::ptrdiff_t>(i) + 1, traits.end(), trait) != traits.end()) {
            writeLogf(LogLevel::WARNING, "Invalid TraitTemplate: Duplicate trait detected - {}", traitIDNames[trait]);
            return false;
        }
        // The whole list is searched, so a pair is found even if only one of the two traits
        // excludes the other.
        for (uint8_t excluded : traitDefinitions[trait].getExclusions()) {
            if (std::find(traits.begin(), traits.end(), excluded) != traits.end()) {
                writeLogf(LogLevel::WARNING, "Invalid TraitTemplate: Opposite traits detected - {} and {}",
                          traitIDNames[excluded], traitIDNames[trait]);
                return false;
            }
        }
        sum += traitDefinitions[trait].getCost();
    }
    // Compared once the sum is complete, so the order of the traits does not matter. A total of 14
    // passes and 15 is refused.
    if (sum > TRAIT_POINTS) {
        writeLogf(LogLevel::WARNING, "Invalid TraitTemplate (too expensive {})", sum);
        return false;
    }
    return true;
}

std::optional<TraitTemplate> readTemplateFile(std::filesystem::path const& path) {
    // No template can be larger than its longest name and trait list; a larger
    // file is not read at all.
    std::error_code error;
    // A missing file skips the size check and reaches open() below, which keeps that case free of
    // a warning here.
    if (std::filesystem::is_regular_file(path, error)) {
        auto const size = std::filesystem::file_size(path, error);
        if (!error && size > TraitTemplate::MAX_RECORD_SIZE) {
            writeLogf(LogLevel::WARNING, "Invalid TraitTemplate: {} is larger than a template can be ({} bytes)",
                      logExcerpt(path.string(), logPathLimit), size);
            return std::nullopt;
        }
    }
    std::unique_ptr<FileInputStream> stream = FileInputStream::open(path);
    if (!stream) return std::nullopt;  // no such file: nothing to say
    return TraitTemplate(*stream);
}

}  // namespace vorrak
