#include "graphics/texture.h"

#include <algorithm>
#include <system_error>

#include "engine/game_engine.h"
#include "engine/log.h"
#include "graphics/kept_picture.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/tile_compositor.h"
#include "graphics/upscaler.h"

namespace {

// Sprites smaller than a tile on either side are enlarged under high quality.
constexpr int upscaleBelow = 64;

void freeSurface(SDL_Surface* surface) {
    if (!surface) return;
    // The 4x enlargement hands its pixel buffer over as the surface's user data.
    void* buffer = surface->userdata;
    surface->userdata = nullptr;
    SDL_FreeSurface(surface);
    SDL_free(buffer);
}

SDL_Texture* makeTexture(SDL_Surface* surface) {
    SDL_Renderer* target = gameRenderer ? gameRenderer->getSDLRenderer() : nullptr;
    if (!target) {
        SDL_SetError("No renderer");
        return nullptr;
    }
    return SDL_CreateTextureFromSurface(target, surface);
}

// Each pixel's colour becomes the mean of its channels (alpha stays), and a
// pixel that turns black is keyed out like the sprites' black.
void makeGreyscale(SDL_Surface* surface) {
    SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 0, 0, 0));
    if (surface->format->format != SDL_PIXELFORMAT_ABGR8888 || SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        uint8_t* p = pixels + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x, p += 4) {
            auto const grey = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = grey;
        }
    }
    SDL_UnlockSurface(surface);
}

// The file as the textures are made from it: ABGR8888, enlarged 4x when small
// under high quality (upscale), opaque pure black keyed out. A black square
// when the file can't be read. Any thread.
SDL_Surface* decodePicture(std::string const& path, bool upscale) {
    SDL_Surface* surface = loadPNG(path);
    if (!surface) {
        writeLogf(LogLevel::WARNING, "Unable to load texture {}! ({})", logExcerpt(path, logPathLimit), SDL_GetError());
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!surface) return nullptr;
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    }
    if (surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
        if (converted) {
            freeSurface(surface);
            surface = converted;
        }
    }
    if (upscale && (surface->w < upscaleBelow || surface->h < upscaleBelow)) {
        surface = upscaleSurface4x(surface);
        if (!surface) return nullptr;
    }
    // Opaque pure black is the sprites' transparent colour.
    SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 0, 0, 0));
    return surface;
}

// What SDL_CreateTextureFromSurface makes of a surface whose colour key its
// texture cannot keep: the same format, the key made alpha.
SDL_Surface* makeTextured(SDL_Surface* surface) {
    SDL_Surface* textured = SDL_ConvertSurfaceFormat(surface, surface->format->format, 0);
    if (textured) {
        SDL_SetColorKey(textured, SDL_FALSE, 0);
        SDL_SetSurfaceBlendMode(textured, SDL_BLENDMODE_BLEND);
    }
    return textured;
}

bool highQuality() { return gameEngine && gameEngine->preferences.highVideoQuality; }

}  // namespace

Texture::Texture(std::filesystem::path const& p, uint32_t textureId) : id(textureId), path(p.string()) {}

Texture::~Texture() { release(); }

vorrak::graphics::PreparedSprite const* Texture::getPreparedSprite(SDL_Rect const* part, int w, int h,
                                                                   bool greyscale) {
    SDL_Rect const wanted = part ? *part : SDL_Rect{0, 0, 0, 0};
    for (size_t i = 0; i < prepared.size(); ++i) {
        Prepared& entry = prepared[i];
        if (entry.sprite->width != w || entry.sprite->height != h || entry.greyscale != greyscale ||
            entry.part.x != wanted.x || entry.part.y != wanted.y || entry.part.w != wanted.w ||
            entry.part.h != wanted.h)
            continue;
        if (i > 0) std::rotate(prepared.begin(), prepared.begin() + long(i), prepared.begin() + long(i) + 1);
        return prepared.front().sprite.get();
    }
    if (w <= 0 || h <= 0 || (part && (part->w <= 0 || part->h <= 0))) return nullptr;
    if (!surface) load();
    if (!surface) return nullptr;
    // The greyscale picture is made from a copy: the surface keeps its colours
    // for every other sprite made from it.
    SDL_Surface* source = surface;
    if (greyscale) {
        source = SDL_DuplicateSurface(surface);
        if (!source) return nullptr;
        makeGreyscale(source);
    }
    // Scaled by SDL's own software renderer, with the scaling the render quality
    // setting chose: the picture is the one SDL would draw, and the work is done
    // once instead of in every frame.
    auto sprite = std::make_unique<vorrak::graphics::PreparedSprite>();
    sprite->width = w;
    sprite->height = h;
    sprite->pixels.assign(size_t(w) * size_t(h), 0);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(sprite->pixels.data(), w, h, 32, w * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* scaler = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* image = scaler ? SDL_CreateTextureFromSurface(scaler, source) : nullptr;
    bool const drawn = image && SDL_SetTextureBlendMode(image, SDL_BLENDMODE_NONE) == 0 &&
                       SDL_RenderCopy(scaler, image, part, nullptr) == 0 && SDL_RenderFlush(scaler) == 0;
    if (!drawn)
        writeLogf(LogLevel::WARNING, "Unable to create texture from {}! ({})", logExcerpt(path, logPathLimit), SDL_GetError());
    if (image) SDL_DestroyTexture(image);
    if (scaler) SDL_DestroyRenderer(scaler);
    if (target) SDL_FreeSurface(target);
    if (source != surface) SDL_FreeSurface(source);
    if (!drawn) return nullptr;
    sprite->classify();
    constexpr size_t kept = 12;
    if (prepared.size() >= kept) prepared.pop_back();
    prepared.insert(prepared.begin(), Prepared{wanted, greyscale, std::move(sprite)});
    return prepared.front().sprite.get();
}

void Texture::load() {
    freeSurface(surface);
    SDL_FreeSurface(textured);
    textured = nullptr;
    surface = decodePicture(path, highQuality());
    if (!surface) return;

    // The texture is made by a plain copy of what SDL would convert the keyed
    // surface into: the scaled pictures are made from the same conversion.
    SDL_Surface* converted = makeTextured(surface);
    texture = makeTexture(converted ? converted : surface);
    SDL_FreeSurface(converted);
    if (!texture) {
        writeLogf(LogLevel::WARNING, "Unable to create texture from {}! ({})", path, SDL_GetError());
        return;
    }
    if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) {
        writeLogf(LogLevel::WARNING, "Unable to get texture data: {}", SDL_GetError());
    }
}

SDL_Texture* Texture::getSDLTexture() {
    if (!texture) load();
    return texture;
}

SDL_Texture* Texture::getGreyscaleTexture() {
    if (greyscaleTexture) return greyscaleTexture;
    if (!surface) load();
    if (!surface) return nullptr;
    // From a copy: greying the surface itself would turn every sprite made
    // from it later (another size, the compositor's) grey too.
    SDL_Surface* grey = SDL_DuplicateSurface(surface);
    if (!grey) return nullptr;
    makeGreyscale(grey);
    greyscaleTexture = makeTexture(grey);
    SDL_FreeSurface(grey);
    if (!greyscaleTexture) {
        writeLogf(LogLevel::WARNING, "Unable to create texture from {}! ({})", path, SDL_GetError());
    }
    return greyscaleTexture;
}

int Texture::getWidth() {
    if (!texture) load();
    return width;
}

int Texture::getHeight() {
    if (!texture) load();
    return height;
}

SDL_ScaleMode Texture::scalingNow() {
    // As SDL reads the hint when it makes a texture.
    char const* hint = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    if (!hint || SDL_strcasecmp(hint, "nearest") == 0) return SDL_ScaleModeNearest;
    if (SDL_strcasecmp(hint, "linear") == 0) return SDL_ScaleModeLinear;
    if (SDL_strcasecmp(hint, "best") == 0) return SDL_ScaleModeBest;
    return static_cast<SDL_ScaleMode>(SDL_atoi(hint));
}

bool Texture::reserveKeptPicture(int w, int h, SDL_ScaleMode scaling) {
    if (w <= 0 || h <= 0) return false;
    std::lock_guard lock(keptMutex);
    for (Kept const& entry : kept)
        if (entry.width == w && entry.height == h && entry.scaling == scaling) return false;
    kept.push_back(Kept{w, h, scaling, nullptr});
    return true;
}

void Texture::makeReservedPicture(int w, int h, SDL_ScaleMode scaling) {
    // A small picture would be enlarged by a preference only the game thread
    // reads: none is made for it (it is cheap to draw anyway).
    std::error_code missing;
    SDL_Surface* source = std::filesystem::is_regular_file(path, missing) ? decodePicture(path, false) : nullptr;
    if (source && (source->w < upscaleBelow || source->h < upscaleBelow)) {
        freeSurface(source);
        source = nullptr;
    }
    auto picture = std::make_shared<vorrak::graphics::KeptPicture>();
    picture->width = w;
    picture->height = h;
    picture->pixels.assign(size_t(w) * size_t(h), 0);
    // The steps of a kept layer's redraw, on a software renderer of our own:
    // a target of transparent black, the texture made as the game makes its
    // own (with the scaling asked for), drawn in its own
    // colours with its own blending, read back.
    SDL_Surface* target = source ? SDL_CreateRGBSurfaceWithFormatFrom(picture->pixels.data(), w, h, 32, w * 4,
                                                                       SDL_PIXELFORMAT_ARGB8888)
                                 : nullptr;
    SDL_Renderer* scaler = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* image = scaler ? SDL_CreateTextureFromSurface(scaler, source) : nullptr;
    SDL_Rect const area{0, 0, w, h};
    bool const drawn = image && SDL_SetTextureScaleMode(image, scaling) == 0 &&
                       SDL_SetTextureAlphaMod(image, 255) == 0 && SDL_SetTextureColorMod(image, 255, 255, 255) == 0 &&
                       SDL_RenderCopy(scaler, image, nullptr, &area) == 0 && SDL_RenderFlush(scaler) == 0;
    if (image) SDL_DestroyTexture(image);
    if (scaler) SDL_DestroyRenderer(scaler);
    if (target) SDL_FreeSurface(target);
    freeSurface(source);
    if (drawn) picture->findSpans();
    // What SDL kept for this thread (its error text) goes now: SDL frees it
    // only for threads it started itself, and the workers are not.
    SDL_TLSCleanup();
    std::lock_guard lock(keptMutex);
    keptMade.notify_all();
    for (auto entry = kept.begin(); entry != kept.end(); ++entry) {
        if (entry->width != w || entry->height != h || entry->scaling != scaling || entry->picture) continue;
        // A failed one is forgotten: the layer draws the picture itself.
        if (drawn)
            entry->picture = std::move(picture);
        else
            kept.erase(entry);
        return;
    }
}

void Texture::waitForKeptPicture(int w, int h) {
    std::unique_lock lock(keptMutex);
    keptMade.wait(lock, [&] {
        for (Kept const& entry : kept)
            if (entry.width == w && entry.height == h && !entry.picture) return false;
        return true;
    });
}

std::shared_ptr<vorrak::graphics::KeptPicture const> Texture::getKeptPicture(int w, int h) {
    SDL_ScaleMode const scaling = scalingNow();
    std::lock_guard lock(keptMutex);
    for (Kept const& entry : kept)
        if (entry.width == w && entry.height == h && entry.scaling == scaling) return entry.picture;
    return nullptr;
}

size_t Texture::getScaledCount() const {
    return size_t(std::count_if(scaled.begin(), scaled.end(), [](Scaled const& entry) { return entry.texture; }));
}

SDL_Texture* Texture::getScaledTexture(int w, int h, bool atOnce) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* image = getSDLTexture();
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (!image || SDL_GetTextureScaleMode(image, &mode) != 0 || mode == SDL_ScaleModeNearest) return nullptr;
    bool askedBefore = false;
    for (size_t i = 0; i < scaled.size(); ++i) {
        if (scaled[i].width != w || scaled[i].height != h) continue;
        if (scaled[i].texture) {
            if (i > 0) std::rotate(scaled.begin(), scaled.begin() + long(i), scaled.begin() + long(i) + 1);
            return scaled.front().texture;
        }
        askedBefore = true;
        scaled.erase(scaled.begin() + long(i));
        break;
    }
    constexpr size_t keptSizes = 4;
    auto const keep = [this](Scaled entry) {
        if (scaled.size() >= keptSizes) {
            if (scaled.back().texture) SDL_DestroyTexture(scaled.back().texture);
            scaled.pop_back();
        }
        scaled.insert(scaled.begin(), entry);
    };
    if (!atOnce && !askedBefore) {
        keep(Scaled{w, h, nullptr});
        return nullptr;
    }
    Uint32 format = 0;
    SDL_BlendMode blending = SDL_BLENDMODE_NONE;
    if (!surface || SDL_QueryTexture(image, &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_GetTextureBlendMode(image, &blending) != 0)
        return nullptr;
    if (!textured) textured = makeTextured(surface);
    // The texture holds the pixels of `textured` as they are when it has their format.
    if (!textured || format != textured->format->format) return nullptr;
    // The steps of SDL's own scaled copy: stretched into a picture of the
    // same format (here the new texture's own pixels), which the draw then blends.
    SDL_Renderer* target = gameRenderer ? gameRenderer->getSDLRenderer() : nullptr;
    SDL_Texture* made = target ? SDL_CreateTexture(target, format, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool drawn = false;
    if (made && SDL_SetTextureBlendMode(made, blending) == 0 && SDL_LockTexture(made, nullptr, &pixels, &pitch) == 0) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
        drawn = picture && SDL_SoftStretchLinear(textured, nullptr, picture, nullptr) == 0;
        SDL_FreeSurface(picture);
        SDL_UnlockTexture(made);
    }
    if (!drawn) {
        if (made) SDL_DestroyTexture(made);
        return nullptr;
    }
    keep(Scaled{w, h, made});
    return made;
}

void Texture::release() {
    ++generation;
    if (texture) SDL_DestroyTexture(texture);
    if (greyscaleTexture) SDL_DestroyTexture(greyscaleTexture);
    for (Scaled const& entry : scaled)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    scaled.clear();
    SDL_FreeSurface(textured);
    textured = nullptr;
    freeSurface(surface);
    texture = nullptr;
    greyscaleTexture = nullptr;
    surface = nullptr;
    prepared.clear();
}

std::string Texture::toTextCode() const {
    return std::string{'\x1E', static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                       static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF)};
}
