// A character template: the plan of a hero (name, portrait, gender and traits)
// kept in the folder "saves" as "<name>.template" files and, per hot-seat seat,
// as "player<seat>.lastused". The built-in class templates are made in memory
// and have no path.
//
// Record (little-endian, one per file): marker byte 254, the name (16-bit
// length, then its bytes), portrait u8, gender u8 (1 female), trait count u16,
// then one TraitID byte per trait in list order.
//
// Template files are shared between players, so a read file is hostile: a file
// that is cut short, carries bytes past its record, does not start with the
// marker, or names a hero in a way that could not be a file name is remembered
// as damaged and refused by validate() with a warning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creatures/trait_id.h"
#include "game/serialization.h"

namespace vorrak {

using TraitList = std::vector<TraitID::Enum>;

// The order of every trait list shown or kept: by group, then by translated name
// compared byte by byte.
bool traitOrderLess(TraitID::Enum a, TraitID::Enum b);
void sortTraits(TraitList& traits);

// A hero's name that may become part of a file name in "saves": not "." or
// "..", and without '/', '\' or control characters. The empty name is allowed
// here (a ".lastused" file may hold it); the save action refuses it itself.
bool isSafeTemplateName(std::string_view name);
// A name a template may hold: without '/', '\' or control characters. "." and
// ".." are names like any other inside a file; only a file named after them is refused.
bool isAllowedHeroName(std::string_view name);

// A hero's name keeps at most this many bytes (the name field stops there).
constexpr size_t MAX_HERO_NAME_BYTES = 12;
// The name cut to what a hero keeps, at a character boundary.
std::string cutHeroName(std::string name);

class TraitTemplate : public serialization::Serializable {
public:
    static constexpr uint8_t MARKER = 254;
    // The trait points budget of a new hero.
    static constexpr int32_t TRAIT_POINTS = 14;
    // Marker, name, portrait, gender, count and traits at their longest.
    static constexpr size_t MAX_RECORD_SIZE = 1 + 2 + 65'535 + 1 + 1 + 2 + 65'535;

    TraitTemplate() = default;
    // Sorts the traits into trait order; the path stays empty.
    TraitTemplate(std::string const& name, bool female, unsigned char portrait, TraitList const& traits);
    explicit TraitTemplate(FileInputStream& stream);

    void serialize(serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    // Whether the template may be used for a new hero; each refusal is logged.
    bool validate() const;

    std::filesystem::path const& getPath() const { return path; }
    // Why the last read refused the file; empty for a sound record.
    std::string const& getReadError() const { return readError; }

    std::string name;
    uint8_t portrait = 0;
    bool female = false;
    TraitList traits;
    std::filesystem::path path;

private:
    std::string readError;
};

// Reads the template file at the path; empty when there is no such file or it
// is larger than any template (with a warning). The caller validates.
std::optional<TraitTemplate> readTemplateFile(std::filesystem::path const& path);

}  // namespace vorrak
