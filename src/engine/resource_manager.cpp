// The texture registry and the shutdown of every resource table.
#include "engine/resource_manager.h"

#include <mutex>
#include <system_error>

#include "engine/log.h"
#include "graphics/texture.h"

std::shared_mutex ResourceManager::texturesMutex;
std::vector<std::unique_ptr<Texture>> ResourceManager::textures;
std::unordered_map<std::filesystem::path, uint32_t> ResourceManager::textureIDs;

uint32_t ResourceManager::getTextureID(std::filesystem::path const& path) {
    std::filesystem::path key = path;
    std::error_code resolveError;
    if (!path.is_absolute()) {
        std::filesystem::path const workingDirectory = std::filesystem::current_path(resolveError);
        // A working folder that cannot be read (removed while the game runs)
        // leaves the path relative: it is registered as it is and draws as a
        // missing texture, with one warning, instead of being resolved again.
        key = resolveError ? std::filesystem::path("graphics") / path : workingDirectory / "graphics" / path;
    }
    {
        std::shared_lock lock(texturesMutex);
        auto const found = textureIDs.find(key);
        if (found != textureIDs.end()) return found->second;
    }
    uint32_t id = 0;
    {
        // Every draw takes this lock shared: nothing but the table changes under it.
        std::unique_lock lock(texturesMutex);
        auto const found = textureIDs.find(key);
        if (found != textureIDs.end()) return found->second;
        id = static_cast<uint32_t>(textures.size());
        textureIDs.emplace(key, id);
        textures.push_back(std::make_unique<Texture>(key, id));
    }
    // Only the registering thread gets here, so each path is reported once; the
    // disk is asked and the log written outside the lock.
    if (resolveError) {
        writeLogf(LogLevel::WARNING, "Unable to resolve texture path: {} ({})", logExcerpt(key.string(), logPathLimit),
                  resolveError.message());
    } else if (std::error_code error; !std::filesystem::exists(key, error)) {
        writeLogf(LogLevel::WARNING, "File does not exist: {}", logExcerpt(key.string(), logPathLimit));
    }
    return id;
}

Texture* ResourceManager::getTexture(uint32_t id) {
    std::shared_lock lock(texturesMutex);
    return id < textures.size() ? textures[id].get() : nullptr;
}

bool ResourceManager::holdsTexture(Texture const* record) {
    std::shared_lock lock(texturesMutex);
    for (auto const& texture : textures)
        if (texture.get() == record) return true;
    return false;
}

void ResourceManager::releaseAllTextures() {
    // Records are released on the main thread only; the shared lock keeps the
    // list from growing under the walk.
    std::shared_lock lock(texturesMutex);
    for (auto& texture : textures) texture->release();
}

size_t ResourceManager::textureCount() {
    std::shared_lock lock(texturesMutex);
    return textures.size();
}

void ResourceManager::cleanUp() {
    writeLog(LogLevel::INFO, "Cleaning up loaded resources...");
    std::vector<std::unique_ptr<Texture>> dropped;
    {
        std::unique_lock lock(texturesMutex);
        dropped.swap(textures);
        textureIDs.clear();
    }
    dropped.clear();
    cleanUpMusic();
    cleanUpSounds();
    cleanUpTexts();
}
