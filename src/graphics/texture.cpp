#include "graphics/texture.h"

Texture::Texture(std::filesystem::path const& p, uint32_t textureId) : id(textureId), path(p.string()) {}
Texture::~Texture() { release(); }
void Texture::load() {}
SDL_Texture* Texture::getSDLTexture() { return texture; }
SDL_Texture* Texture::getGreyscaleTexture() { return greyscaleTexture; }
int Texture::getWidth() { return width; }
int Texture::getHeight() { return height; }
void Texture::release() {}
std::string Texture::toTextCode() const {
    return std::string{'\x1E', static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                       static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF)};
}
