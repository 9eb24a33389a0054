// The sound, music and text halves of the resource manager are not built yet:
// these definitions keep the program linking and do nothing (a text comes back
// as its own key).
#include <mutex>
#include <unordered_map>

#include "engine/resource_manager.h"

char const* getSoundFileName(SoundID) { return nullptr; }

std::istream& safeGetline(std::istream& stream, std::string& line) {
    line.clear();
    return stream;
}

void ResourceManager::loadSound(SoundID) {}
void ResourceManager::preloadSounds() {}
void ResourceManager::playSound(SoundID) {}
void ResourceManager::playRandomBlowSound() {}
void ResourceManager::playSoundThrottled(SoundID) {}
void ResourceManager::logSoundError(SoundID) {}
void ResourceManager::playMusic(std::string const&) {}

std::string const& ResourceManager::getString(StringID const& key) {
    static std::mutex mutex;
    static std::unordered_map<StringID, std::string> keys;
    std::lock_guard lock(mutex);
    return keys.try_emplace(key, key.str()).first->second;
}
void ResourceManager::loadLanguage(std::string const&) {}
void ResourceManager::loadLanguageFile(std::filesystem::path const&) {}
void ResourceManager::crossCheckLanguage(std::string const&) {}
void ResourceManager::parseMacros() {}
void ResourceManager::replacePrefixMacro(std::string&, std::string_view,
                                         std::function<std::string(std::string const&)> const&) {}

void ResourceManager::cleanUpMusic() {}
void ResourceManager::cleanUpSounds() {}
void ResourceManager::cleanUpTexts() {}
