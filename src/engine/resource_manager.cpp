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
    if (!path.is_absolute()) {
        std::error_code error;
        std::filesystem::path const workingDirectory = std::filesystem::current_path(error);
        return getTextureID(workingDirectory / "graphics" / path);
    }
    {
        std::shared_lock lock(texturesMutex);
        auto const found = textureIDs.find(path);
        if (found != textureIDs.end()) return found->second;
    }
    std::unique_lock lock(texturesMutex);
    auto const found = textureIDs.find(path);
    if (found != textureIDs.end()) return found->second;
    auto const id = static_cast<uint32_t>(textures.size());
    textureIDs.emplace(path, id);
    // The record only checks that the file exists (and logs when it does not);
    // the log is a leaf, so this stays a short critical section.
    textures.push_back(std::make_unique<Texture>(path, id));
    return id;
}

Texture* ResourceManager::getTexture(uint32_t id) {
    std::shared_lock lock(texturesMutex);
    return id < textures.size() ? textures[id].get() : nullptr;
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
