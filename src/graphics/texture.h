// The record of one registered image: identifier, path, and the SDL surface and
// textures made from the file on first use. Records live in the texture
// registry (ResourceManager) and are never copied or moved.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/non_copyable.h"

namespace vorrak::graphics {
struct PreparedSprite;
}

class Texture : vorrak::NonCopyable {
public:
    // Stores path and id; touches neither the disk nor the log (the registry
    // reports a missing file, outside its lock).
    Texture(std::filesystem::path const& path, uint32_t id);
    ~Texture();

    // Decodes the file and makes the SDL texture (main thread only).
    void load();
    // Loads first when there is no texture yet; null when it cannot be made.
    SDL_Texture* getSDLTexture();
    SDL_Texture* getGreyscaleTexture();
    int getWidth();
    int getHeight();
    // The image scaled to width x height the way the renderer scales it, in the
    // frame's pixel format, made once per size and kept until release (the tile
    // compositor draws it). Null when the image can't be loaded.
    vorrak::graphics::PreparedSprite const* getPreparedSprite(int width, int height) {
        return getPreparedSprite(nullptr, width, height, false);
    }
    // The same for a part of the image (null: the whole), from the greyscale
    // picture when asked. A few sizes and parts are kept (a sheet's frames, the
    // sizes of two zoom steps); the one used longest ago makes room.
    vorrak::graphics::PreparedSprite const* getPreparedSprite(SDL_Rect const* part, int width, int height,
                                                              bool greyscale);
    // Drops both textures and the surface; the next use loads again.
    void release();
    // The inline-icon text code: 0x1E and the id, lowest byte first.
    std::string toTextCode() const;

    uint32_t getID() const { return id; }
    std::string const& getPath() const { return path; }
    // True while a texture is made (for tests and the registry's release).
    bool isLoaded() const { return texture != nullptr; }

private:
    uint32_t id;
    std::string path;
    SDL_Surface* surface = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* greyscaleTexture = nullptr;
    int width = -1;
    int height = -1;
    struct Prepared {
        SDL_Rect part;  // w == 0: the whole image
        bool greyscale;
        std::unique_ptr<vorrak::graphics::PreparedSprite> sprite;
    };
    std::vector<Prepared> prepared;  // the most recently used first
};
