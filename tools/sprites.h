// The sprite table: one row per picture the game reads under "graphics".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image.h"

namespace vorrak::assets {

struct SpriteRow {
    std::string path;    // relative to the graphics folder, exactly as the game names it
    int width = 32;
    int height = 32;
    std::string source;  // "tile:<file under assets/tiles>" or "gen:<style>"
    std::map<std::string, std::string> args;
    std::string name;    // the file's stem without its family prefix, for labels
};

bool parseSpriteTable(std::filesystem::path const& path, std::vector<SpriteRow>& rows, std::string& error);
// Builds one sprite; an empty image and `error` on failure. A width of eight
// times the height asks for a walking sheet of eight square frames.
Image renderSprite(SpriteRow const& row, std::filesystem::path const& assetDir, std::string& error);
// One picture showing every sprite with its name, for looking the set over.
Image contactSheet(std::vector<std::pair<std::string, Image>> const& sprites);

}  // namespace vorrak::assets
