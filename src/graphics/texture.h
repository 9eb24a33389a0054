// The record of one registered image: identifier, path, and the SDL surface and
// textures made from the file on first use. Records live in the texture
// registry (ResourceManager) and are never copied or moved.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/non_copyable.h"

namespace vorrak::graphics {
struct KeptPicture;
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
    // The image stretched whole to width x height as a kept layer holds it
    // (CachedLayer: drawn in its own colours over transparent black, as SDL's
    // software renderer draws it with that scaling, read back premultiplied).
    // Any thread: decodes the file on its
    // own, touches nothing the main thread draws with, and may take tens of
    // milliseconds. Nothing happens when one of that size and scaling is kept
    // or being made. Kept for the record's life: it depends only on the file
    // and the scaling, not on the textures let go for a reload.
    void makeKeptPicture(int width, int height, SDL_ScaleMode scaling) {
        if (reserveKeptPicture(width, height, scaling)) makeReservedPicture(width, height, scaling);
    }
    // The same in two steps, for a picture made on another thread: the place
    // is taken at once (false when one is kept or being made already), and
    // the picture made into it later, once.
    bool reserveKeptPicture(int width, int height, SDL_ScaleMode scaling);
    void makeReservedPicture(int width, int height, SDL_ScaleMode scaling);
    // The scaling a texture made now gets (the render quality hint).
    static SDL_ScaleMode scalingNow();
    // Until the one of that size being made is done; at once when none is.
    void waitForKeptPicture(int width, int height);
    // The kept picture of that size with the scaling a texture made now gets;
    // null while there is none.
    std::shared_ptr<vorrak::graphics::KeptPicture const> getKeptPicture(int width, int height);
    // For SDL's software renderer: the picture it makes of the whole texture
    // for a draw at width x height with linear scaling before it blends it
    // there (scaled into a picture of the texture's own format, without
    // blending nor modulation), as a texture of that size. Drawn unscaled with
    // the draw's blending and modulation it gives the draw's pixels, without
    // scaling them again in every frame. A few sizes are kept until release.
    // Made when `atOnce`, else the second time that size is asked for (a size
    // drawn once costs that draw less as SDL scales it there); null while
    // there is none, when it can't be made or the texture is not scaled
    // linearly. Main thread.
    SDL_Texture* getScaledTexture(int width, int height, bool atOnce);
    // How many scaled pictures are kept now.
    size_t getScaledCount() const;
    // Drops both textures and the surface; the next use loads again.
    void release();
    // Counts the releases: a draw of this record may look different once it changed.
    uint64_t getGeneration() const { return generation.load(); }
    // The inline-icon text code: 0x1E and the id, lowest byte first.
    std::string toTextCode() const;

    uint32_t getID() const { return id; }
    std::string const& getPath() const { return path; }
    // True while a texture is made (for tests, the registry's release and the
    // icons loaded ahead).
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
    struct Scaled {
        int width;
        int height;
        SDL_Texture* texture;  // null: asked for once, not made yet
    };
    std::vector<Scaled> scaled;  // the most recently used first
    // The surface's pixels with the colour key made alpha, as the texture was
    // made from them: the source of the scaled pictures, made for the first.
    SDL_Surface* textured = nullptr;

    std::atomic<uint64_t> generation{0};
    struct Kept {
        int width;
        int height;
        SDL_ScaleMode scaling;
        std::shared_ptr<vorrak::graphics::KeptPicture const> picture;  // null while being made
    };
    // Leaf lock: guards kept only, held for no drawing nor decoding.
    std::mutex keptMutex;
    std::vector<Kept> kept;
    std::condition_variable keptMade;
};
