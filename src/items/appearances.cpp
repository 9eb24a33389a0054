#include "items/appearances.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "ability/spell_profile.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"

using vorrak::items::mushroomEffects;
using vorrak::items::mushroomSprites;
using vorrak::items::potionEffects;

namespace {

// Rebuilt by every start or load of a game, read while items are drawn. Both
// happen under the frame lock (the assignment runs on the game thread while no
// game is shown), so the tables need no lock of their own.
std::unordered_map<uint16_t, Texture*> mushroomAppearances;
std::unordered_map<uint16_t, Texture*> potionAppearances;

Texture* textureOf(std::string const& path) {
    return ResourceManager::getTexture(ResourceManager::getTextureID(path));
}

// The ".png" files of the potion folder as "items/potions/<name>", sorted. A
// folder that is missing or cannot be listed counts as empty.
std::vector<std::string> listPotionSprites() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::path const folder = fs::current_path(error) / "graphics" / "items" / "potions";
    if (error) {
        writeLogf(LogLevel::WARNING, "Unable to list the potion pictures: {}", error.message());
        return names;
    }
    fs::directory_iterator it(folder, error);
    if (error) {
        if (error != std::errc::no_such_file_or_directory) {
            writeLogf(LogLevel::WARNING, "Unable to list the potion pictures: {}", error.message());
        }
        return names;
    }
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            writeLogf(LogLevel::WARNING, "Unable to list the potion pictures: {}", error.message());
            break;
        }
        // Exactly ".png": a capitalised extension is not a potion picture.
        if (it->path().extension().string() == ".png") names.push_back("items/potions/" + it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Texture* lookUp(std::unordered_map<uint16_t, Texture*> const& table, uint16_t effect) {
    auto found = table.find(effect);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

void assignMushroomAppearances() {
    mushroomAppearances.clear();
    std::vector<Texture*> textures;
    for (char const* path : mushroomSprites) textures.push_back(textureOf(path));
    globalRandom.shuffle(textures);
    for (size_t j = 0; j < mushroomEffects.size(); ++j) mushroomAppearances[mushroomEffects[j]] = textures[j];
}

void assignPotionAppearances() {
    potionAppearances.clear();
    std::vector<Texture*> textures;
    for (std::string const& path : listPotionSprites()) textures.push_back(textureOf(path));
    if (textures.size() < potionEffects.size()) {
        writeLog(LogLevel::ERROR, "There are not enough potion appearances to cover all unique potion effects!");
    }
    globalRandom.shuffle(textures);
    // Effects past the sprites found get no entry and keep the potion's own picture.
    size_t const covered = std::min(textures.size(), potionEffects.size());
    for (size_t i = 0; i < covered; ++i) {
        potionAppearances[potionEffects[i]] = textures[i];
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(potionEffects[i]));
        if (profile && profile->getTargetType() != vorrak::ability::SpellTargetType::SELF &&
            profile->getTargetType() != vorrak::ability::SpellTargetType::FRIENDLY) {
            writeLogf(LogLevel::ERROR, "Potion of type {} is not a SELF or FRIENDLY target spell",
                      logExcerpt(profile->getName()));
        }
    }
}

Texture* getMushroomAppearance(uint16_t effect) { return lookUp(mushroomAppearances, effect); }

Texture* getPotionAppearance(uint16_t effect) { return lookUp(potionAppearances, effect); }
