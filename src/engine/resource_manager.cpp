#include "engine/resource_manager.h"

#include "graphics/texture.h"

std::shared_mutex ResourceManager::texturesMutex;
std::vector<std::unique_ptr<Texture>> ResourceManager::textures;
std::unordered_map<std::filesystem::path, uint32_t> ResourceManager::textureIDs;

uint32_t ResourceManager::getTextureID(std::filesystem::path const&) { return 0; }
Texture* ResourceManager::getTexture(uint32_t) { return nullptr; }
void ResourceManager::releaseAllTextures() {}
size_t ResourceManager::textureCount() { return 0; }
void ResourceManager::cleanUp() {}
