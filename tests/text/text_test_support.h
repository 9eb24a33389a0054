// Helpers of the language and macro tests: a working folder of their own.
#pragma once

#include <filesystem>

#include "engine/resource_manager.h"
#include "support/test_support.h"

namespace vorrak::testing {

// Makes a fresh folder the working directory for the test's life, and leaves
// the resource tables empty behind it.
class WorkingFolder {
public:
    WorkingFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
    ~WorkingFolder() {
        ResourceManager::cleanUp();
        std::filesystem::current_path(previous);
    }
    std::filesystem::path path() const { return dir.path(); }
    // Copies the game's own English texts into languages/english.
    void copyEnglishTexts() const {
        auto const source = std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages" / "english";
        std::filesystem::create_directories(dir.path() / "languages");
        std::filesystem::copy(source, dir.path() / "languages" / "english", std::filesystem::copy_options::recursive);
    }
    // Writes languages/<language>/<file>.
    void language(std::string const& language, std::string const& file, std::string const& content) const {
        writeFile(dir.path() / "languages" / language / file, content);
    }

private:
    TempDir dir;
    std::filesystem::path previous;
};

}  // namespace vorrak::testing
