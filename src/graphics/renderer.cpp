#include "graphics/renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/startup.h"
#include "game/record_writer.h"
#include "graphics/font.h"
#include "graphics/png.h"
#include "graphics/renderer_choice.h"
#include "graphics/texture.h"
#include "platform/atomic_file.h"

Renderer* gameRenderer = nullptr;

namespace {

// Outputs narrower than this draw at 800 x 600; wider than the cap at 1920 x 1080.
constexpr int minimumWidth = 800;
constexpr int maximumWidth = 1920;
// How often a frame that waits for the frame lock lets its waiting work run.
constexpr std::chrono::milliseconds frameLockPoll{2};

char const* yesNo(bool value) { return value ? "Yes" : "No"; }

bool isOpenGLDriver(std::string_view name) { return name == "opengl" || name == "opengles2" || name == "opengles"; }

// The window flag the renderer will ask for: OpenGL for the OpenGL renderers,
// including the one SDL tries first when the choice is left to it.
Uint32 windowFlagsForRenderer(std::string const& renderDriver) {
    if (renderDriver != "auto") return isOpenGLDriver(renderDriver) ? Uint32(SDL_WINDOW_OPENGL) : 0u;
    SDL_RendererInfo first;
    if (SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &first) == 0 && isOpenGLDriver(first.name))
        return Uint32(SDL_WINDOW_OPENGL);
    return 0;
}

// A fill that covers the whole drawing area of a renderer without a logical
// size (so the drawing area is the whole target) can be a clear.
bool coversDrawingArea(SDL_Renderer* renderer, SDL_FRect const& rect, int width, int height) {
    if (rect.x > 0.0f || rect.y > 0.0f || rect.x + rect.w < float(width) || rect.y + rect.h < float(height))
        return false;
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
    return logicalWidth == 0 && logicalHeight == 0;
}

// The frame picture's format: the window's own where that is a 32-bit RGB
// layout (the final copy is then a plain copy), else ARGB8888.
Uint32 framePixelFormat(SDL_Window* window) {
    Uint32 const format = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
    return format == SDL_PIXELFORMAT_RGB888 ? format : Uint32(SDL_PIXELFORMAT_ARGB8888);
}

// The GL_RENDERER name of the OpenGL renderer just made (its context is the
// current one), or empty where it cannot be read.
std::string openGLRendererName() {
    using GetString = unsigned char const* (*)(unsigned int);
    constexpr unsigned int glRenderer = 0x1F01;  // GL_RENDERER
    auto const getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    auto const* name = getString(glRenderer);
    return name ? std::string(reinterpret_cast<char const*>(name)) : std::string();
}

// The index of SDL's software render driver, or -1.
int softwareDriverIndex() {
    int const count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::string_view(info.name) == "software") return i;
    }
    return -1;
}

}  // namespace

namespace vorrak::graphics {

// The memory of the pictures drawn for the disk: a save's thumbnail after every
// turn. A frame-sized block of fresh memory costs a page fault for every page
// the first time it is written, tens of milliseconds for a full-HD picture on
// some machines, so the blocks are kept: each goes back here once the writer
// stored its picture, and the first is made and written when the drawing size
// is set, before play starts.
struct DiskPictureMemory {
    ~DiskPictureMemory() {
        for (void* block : spare) SDL_free(block);
    }
    // A block of `bytes`; a kept one when there is one.
    void* take(size_t bytes) {
        {
            std::lock_guard lock(mutex);
            if (bytes == blockBytes && !spare.empty()) {
                void* block = spare.back();
                spare.pop_back();
                return block;
            }
        }
        return SDL_malloc(bytes);
    }
    // Any thread: a block is done with. Two are kept (one being drawn while
    // the writer still encodes the last); others, and those of another size, go.
    void giveBack(void* block, size_t bytes) {
        {
            std::lock_guard lock(mutex);
            if (bytes == blockBytes && spare.size() < 2) {
                spare.push_back(block);
                return;
            }
        }
        SDL_free(block);
    }
    // From now on blocks of `bytes`. True when that is a new size; one block
    // of it is then made and written.
    bool resize(size_t bytes) {
        std::vector<void*> old;
        {
            std::lock_guard lock(mutex);
            if (bytes == blockBytes) return false;
            blockBytes = bytes;
            old.swap(spare);
        }
        for (void* block : old) SDL_free(block);
        if (void* block = SDL_malloc(bytes)) {
            std::memset(block, 0, bytes);
            giveBack(block, bytes);
        }
        return true;
    }

private:
    std::mutex mutex;  // leaf: blockBytes, spare
    size_t blockBytes = 0;
    std::vector<void*> spare;
};

}  // namespace vorrak::graphics

Renderer::Renderer(int requestedWidth, int requestedHeight, bool fullscreen, std::string const& renderDriver,
                   bool highQuality)
    : mainThread(std::this_thread::get_id()), diskMemory(std::make_shared<vorrak::graphics::DiskPictureMemory>()) {
    std::string const title =
        fmt::format("Vorrak {}.{}.{}", vorrak::versionMajor, vorrak::versionMinor, vorrak::versionPatch);

    // The window is made the way the renderer will want it: an OpenGL renderer
    // given a window without OpenGL destroys and re-creates it, which costs a
    // large part of the start. Where OpenGL is not there at all (no display
    // driver for it) the plain window is made as before.
    Uint32 const modeFlags = fullscreen ? SDL_WINDOW_FULLSCREEN : 0;
    Uint32 const rendererFlags = windowFlagsForRenderer(renderDriver);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, requestedWidth,
                              requestedHeight, modeFlags | rendererFlags);
    if (!window && rendererFlags != 0) {
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, requestedWidth,
                                  requestedHeight, modeFlags);
    }
    if (!window) {
        writeLogf(LogLevel::ERROR, "Unable to set {}x{} video: {}", requestedWidth, requestedHeight, SDL_GetError());
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
        if (!window) {
            writeLogf(LogLevel::ERROR, "Failed to fall back to 800x600 resolution as well! ({})", SDL_GetError());
            return;
        }
    }

    icon = loadPNG("graphics/icon.png");
    if (icon) {
        SDL_SetWindowIcon(window, icon);
    } else {
        writeLogf(LogLevel::WARNING, "Unable to set window icon: {}", SDL_GetError());
    }

    SDL_WarpMouseInWindow(window, requestedWidth / 2, requestedHeight / 2);
    if (fullscreen) SDL_SetWindowGrab(window, SDL_TRUE);

    writeLogf(LogLevel::INFO, "Requested render backend: \"{}\" ({}x{})", logExcerpt(renderDriver), requestedWidth,
              requestedHeight);
    if (renderDriver != "auto") SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver.c_str());
    if (!SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, highQuality ? "best" : "nearest", SDL_HINT_OVERRIDE)) {
        logWarning("Unable to set render quality");
    }
    if (!SDL_SetHintWithPriority(renderMipmapHint, highQuality ? "1" : "0", SDL_HINT_OVERRIDE)) {
        logWarning("Unable to set mipmap");
    }

    // The software renderer draws into the window's own framebuffer; presenting
    // that through a second, OpenGL texture only adds a copy per frame.
    if (renderDriver == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        writeLogf(LogLevel::ERROR, "Unable to create renderer! ({})", SDL_GetError());
        return;
    }

    // Left to choose, SDL takes OpenGL first; where that OpenGL is drawn by the
    // processor, the software renderer with the tile compositor is much cheaper.
    SDL_RendererInfo picked;
    if (renderDriver == "auto" && SDL_GetRendererInfo(renderer, &picked) == 0 && isOpenGLDriver(picked.name)) {
        auto const choice = vorrak::graphics::chooseAutoRenderer(openGLRendererName());
        int const software = choice.useSoftware ? softwareDriverIndex() : -1;
        writeLogf(LogLevel::INFO, "Render backend for \"auto\": {} ({})", software >= 0 ? "software" : picked.name,
                  choice.reason);
        if (software >= 0) {
            SDL_DestroyRenderer(renderer);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, software, 0);
            if (!renderer) {
                writeLogf(LogLevel::WARNING, "Unable to create the software renderer ({}); keeping OpenGL",
                          SDL_GetError());
                renderer = SDL_CreateRenderer(window, -1, 0);
            }
            if (!renderer) {
                writeLogf(LogLevel::ERROR, "Unable to create renderer! ({})", SDL_GetError());
                return;
            }
        }
    }

    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        writeLogf(LogLevel::WARNING, "Unable to retrieve renderer info ({})", SDL_GetError());
    } else {
        renderToTextureSupported = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        writeLogf(LogLevel::INFO, "Renderer loaded: {}", info.name);
        writeLogf(LogLevel::INFO, "Max texture dimensions: {}x{}", info.max_texture_width, info.max_texture_height);
        writeLogf(LogLevel::INFO, "Hardware acceleration: {}", yesNo(info.flags & SDL_RENDERER_ACCELERATED));
        writeLogf(LogLevel::INFO, "Render to texture supported: {}", yesNo(renderToTextureSupported));
        writeLogf(LogLevel::INFO, "VSYNC enabled: {}", yesNo(info.flags & SDL_RENDERER_PRESENTVSYNC));
        softwareRenderer = std::string_view(info.name) == "software";
        compositorEnabled = softwareRenderer;
        softwareWindowRenderer = compositorEnabled;
    }

    updateLogicalSize();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);

    gameRenderer = this;
}

Renderer::~Renderer() {
    if (gameRenderer == this) gameRenderer = nullptr;
    destroyFont(font);
    destroyFont(replacedFont);
    font = nullptr;
    replacedFont = nullptr;
    if (icon) SDL_FreeSurface(icon);
    if (frameTexture) SDL_DestroyTexture(frameTexture);
    if (scratchTarget) SDL_DestroyTexture(scratchTarget);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    // Requests still queued are dropped unfinished; the queue goes with the object.
    renderToDiskQueue.clear();
}

void Renderer::setVideoMode(int newWidth, int newHeight, bool fullscreen) {
    if (std::this_thread::get_id() == mainThread) {
        applyVideoMode(newWidth, newHeight, fullscreen);
        return;
    }
    std::lock_guard lock(videoModeMutex);
    pendingVideoMode = VideoMode{newWidth, newHeight, fullscreen};
}

void Renderer::applyPendingVideoMode() {
    std::optional<VideoMode> mode;
    {
        std::lock_guard lock(videoModeMutex);
        mode = pendingVideoMode;
    }
    if (!mode) return;
    applyVideoMode(mode->width, mode->height, mode->fullscreen);
    // Cleared only once applied, so whoever waits for it sees the new size; a
    // newer request that came meanwhile stays for the next frame.
    std::lock_guard lock(videoModeMutex);
    if (pendingVideoMode && pendingVideoMode->width == mode->width && pendingVideoMode->height == mode->height &&
        pendingVideoMode->fullscreen == mode->fullscreen) {
        pendingVideoMode.reset();
    }
}

void Renderer::applyVideoMode(int newWidth, int newHeight, bool fullscreen) {
    if (!window) return;
    // The drawing size changes here: no frame and no game logic may see it half-way.
    std::lock_guard frame(vorrak::frameLock());
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_SetWindowSize(window, newWidth, newHeight);
    SDL_SetWindowDisplayMode(window, nullptr);
    SDL_SetWindowGrab(window, fullscreen ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    updateLogicalSize();
    SDL_WarpMouseInWindow(window, width / 2, height / 2);
}

void Renderer::updateLogicalSize() {
    if (!renderer) return;
    ++pictureGeneration;
    // From the window as it is now: the renderer's output can lag behind a
    // window that changed size until the window's events are handled.
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (window) SDL_GetWindowSizeInPixels(window, &windowWidth, &windowHeight);
    if (windowWidth > 0 && windowHeight > 0 && (windowWidth != width || windowHeight != height)) {
        width = windowWidth;
        height = windowHeight;
    }
    if (width < minimumWidth) {
        SDL_RenderSetLogicalSize(renderer, 800, 600);
        SDL_RenderGetLogicalSize(renderer, &width, &height);
    } else if (width <= maximumWidth) {
        SDL_RenderSetLogicalSize(renderer, 0, 0);
    } else {
        SDL_RenderSetLogicalSize(renderer, 1920, 1080);
        SDL_RenderGetLogicalSize(renderer, &width, &height);
    }
    prepareDiskPictures();
}

void Renderer::prepareDiskPictures() {
    if (!renderer || !renderToTextureSupported || width <= 0 || height <= 0) return;
    size_t const bytes = size_t(width) * size_t(height) * 4;
    if (!diskMemory->resize(bytes)) return;
    // The off-screen target too: SDL's memory for it is written the first
    // time a picture's band is drawn there. The block just made is all zero.
    SDL_Texture* target = getScratchTarget();
    void* zeros = diskMemory->take(bytes);
    if (target && zeros) SDL_UpdateTexture(target, nullptr, zeros, width * 4);
    if (zeros) diskMemory->giveBack(zeros, bytes);
}

void Renderer::beginFrame(std::function<void()> const& whileWaiting) {
    applyPendingVideoMode();
    if (whileWaiting) {
        vorrak::frameLock().lockMeanwhile(frameLockPoll, whileWaiting);
    } else {
        vorrak::frameLock().lock();
    }
    if (reloadTextures.exchange(false)) {
        ResourceManager::releaseAllTextures();
        ++pictureGeneration;
    }
    ++frameNumber;
    if (!renderer) return;
    // Where the tile batch can draw into the window's picture, the clear waits
    // for the frame's first draw (a full 1920 x 1080 clear costs most of a
    // millisecond without a GPU, and the level view covers it anyway).
    clearPending = true;
    if (!softwareWindowRenderer) settleClear();
}

void Renderer::endFrame() {
    lastCursorBounds = SDL_Rect{0, 0, 0, 0};
    if (cursorDrawer) {
        // Where it lands, for a next frame that repaints only what changed.
        DrawFingerprint print;
        beginFingerprint(print);
        cursorDrawer(*this);
        endFingerprint();
        lastCursorBounds = print.bounds;
        cursorDrawer(*this);
    }
    if (renderer) settleClear();  // a frame that drew nothing still shows black
    SDL_Surface* shown = softwareWindowRenderer && window ? SDL_GetWindowSurface(window) : nullptr;
    lastFramePixels = shown ? shown->pixels : nullptr;
    lastFrameWidth = shown ? shown->w : 0;
    lastFrameHeight = shown ? shown->h : 0;
    std::string screenshot;
    screenshot.swap(pendingScreenshot);
    Font* oldFont = replacedFont;
    replacedFont = nullptr;
    vorrak::frameLock().unlock();

    if (renderer) SDL_RenderPresent(renderer);

    if (!screenshot.empty() && renderer) {
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
        SDL_Surface* shot = SDL_CreateRGBSurface(0, outputWidth, outputHeight, 32, 0, 0, 0, 0);
        if (!shot) {
            writeLogf(LogLevel::WARNING, "Failed to create screenshot: {}", SDL_GetError());
        } else {
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
            storeSurface(shot, std::move(screenshot));
        }
    }

    destroyFont(oldFont);

    RenderToDiskRequest request;
    while (renderToDiskQueue.tryPop(request)) {
        renderToDisk(request.path, request.draw);
        request = {};
    }
}

void Renderer::storeSurface(SDL_Surface* surface, std::string path, bool opaque) {
    storeSurface(std::shared_ptr<SDL_Surface>(surface, SDL_FreeSurface), std::move(path), opaque);
}

void Renderer::storeSurface(std::shared_ptr<SDL_Surface> owned, std::string path, bool opaque) {
    // The picture is encoded and written by the player's file writer, in the
    // order of the requests: a later screenshot or thumbnail of one path always
    // wins, and nothing of the game is touched off the main thread (the job owns
    // the surface and the path). A failure is logged with the file's name.
    auto produce = [owned, path, opaque](std::string& bytes) {
        if (encodePNG(owned.get(), bytes, opaque) == 0) return true;
        writeLogf(LogLevel::WARNING, "Unable to store texture: {} ({})", logExcerpt(path, logPathLimit), SDL_GetError());
        return false;
    };
    if (auto* writer = vorrak::serialization::RecordWriter::getActive()) {
        writer->write(std::filesystem::path(path), std::move(produce));
        return;
    }
    // No writer (tools and tests): written at once, so still in request order.
    std::string bytes;
    if (!produce(bytes)) return;
    std::string error;
    if (!vorrak::platform::writeFileAtomically(std::filesystem::path(path), bytes, &error)) {
        writeLogf(LogLevel::WARNING, "Unable to create file: {}", error);
    }
}

void Renderer::takeScreenshot(std::filesystem::path const& path) {
    std::lock_guard frame(vorrak::frameLock());
    pendingScreenshot = path.string();
}

void Renderer::queueRenderToDisk(std::filesystem::path const& path, std::function<void(Renderer&)> draw) {
    renderToDiskQueue.push(RenderToDiskRequest{path, std::move(draw)});
}

void Renderer::renderToDisk(std::filesystem::path const& path, std::function<void(Renderer&)> const& draw) {
    if (!renderer) return;
    // Tile batches draw straight into the memory that is stored, and SDL's
    // draws into the kept off-screen picture (no target of a whole frame made
    // and dropped per picture), in the frame's own format; the picture moves
    // between the two only when the other kind of drawing comes, so a
    // thumbnail whose SDL draws all come before or after its batches is copied
    // once at most, and not at all when a batch draws last. The file is opaque:
    // the record writer's pool makes every pixel so before encoding. Not
    // cleared first (as SDL clears a surface it allocates): every pixel is
    // drawn, cleared or read back. The memory is a kept block (see
    // DiskPictureMemory), given back when the writer is done with the picture.
    size_t const bytes = size_t(width) * size_t(height) * 4;
    void* pixels = diskMemory->take(bytes);
    SDL_Surface* surface =
        pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888)
               : nullptr;
    if (!surface) {
        if (pixels) diskMemory->giveBack(pixels, bytes);
        writeLogf(LogLevel::WARNING, "Unable to store texture: {} ({})", logExcerpt(path.string(), logPathLimit),
                  SDL_GetError());
        return;
    }
    std::shared_ptr<SDL_Surface> owned(surface, [memory = diskMemory, bytes](SDL_Surface* picture) {
        void* const block = picture->pixels;
        SDL_FreeSurface(picture);  // not its pixels: the surface was made over them
        memory->giveBack(block, bytes);
    });
    std::unique_lock frame(vorrak::frameLock());
    SDL_Texture* target = getScratchTarget();
    if (!target || SDL_SetRenderTarget(renderer, target) != 0) {
        frame.unlock();
        writeLogf(LogLevel::WARNING, "Unable to renderTarget texture: {}", SDL_GetError());
        return;
    }
    diskPicture = DiskPicture::BLANK;
    diskPixels = static_cast<uint32_t*>(surface->pixels);
    diskPitch = surface->pitch;
    clearPending = true;
    if (draw) draw(*this);
    endTiles();
    if (diskPicture == DiskPicture::TARGET)
        SDL_RenderReadPixels(renderer, diskRegion(), SDL_PIXELFORMAT_ARGB8888, diskRegionPixels(), diskPitch);
    else if (diskPicture == DiskPicture::BLANK)
        SDL_FillRect(surface, nullptr, 0xFF000000u);
    diskArea = SDL_Rect{0, 0, 0, 0};  // the window's clip comes back with the window as the target
    diskPicture = DiskPicture::NONE;
    diskPixels = nullptr;
    clearPending = false;
    SDL_SetRenderTarget(renderer, nullptr);
    frame.unlock();
    storeSurface(std::move(owned), path.string(), true);
}

void Renderer::diskPictureToTarget() {
    if (diskPicture == DiskPicture::BLANK && !diskRegion()) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    } else if (diskPicture != DiskPicture::TARGET) {
        // Only the part SDL may change goes up; the rest stays in memory.
        if (diskPicture == DiskPicture::BLANK) {
            SDL_Surface* memory = SDL_CreateRGBSurfaceWithFormatFrom(diskPixels, width, height, 32, diskPitch,
                                                                     SDL_PIXELFORMAT_ARGB8888);
            if (memory) SDL_FillRect(memory, nullptr, 0xFF000000u);
            SDL_FreeSurface(memory);
        }
        SDL_UpdateTexture(scratchTarget, diskRegion(), diskRegionPixels(), diskPitch);
    }
    diskPicture = DiskPicture::TARGET;
}

void Renderer::confineDiskDrawing(SDL_Rect const* area) {
    if (diskPicture == DiskPicture::NONE) return;
    endTiles();
    // What SDL drew so far comes back into memory first: the next move goes by
    // the new area.
    if (diskPicture == DiskPicture::TARGET) {
        SDL_RenderReadPixels(renderer, diskRegion(), SDL_PIXELFORMAT_ARGB8888, diskRegionPixels(), diskPitch);
        diskPicture = DiskPicture::MEMORY;
        clearPending = true;
    }
    SDL_Rect const picture{0, 0, width, height};
    diskArea = SDL_Rect{0, 0, 0, 0};
    if (!area) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    // An area off the picture lets SDL draw nothing (one pixel still moves,
    // as an empty area would mean the whole picture).
    SDL_Rect clip{0, 0, 0, 0};
    if (SDL_IntersectRect(area, &picture, &clip))
        diskArea = clip;
    else
        diskArea = SDL_Rect{0, 0, 1, 1};
    SDL_RenderSetClipRect(renderer, &clip);
}

void Renderer::drawTexture(Texture* texture, float x, float y, float w, float h, vorrak::graphics::Colour const& colour,
                           uint8_t alpha, float angle) {
    if (!texture || !renderer) return;
    if (fingerprint) {
        fold(1);
        foldTexture(texture, texture->getSDLTexture());
        for (float v : {x, y, w, h, angle}) fold(std::bit_cast<uint32_t>(v));
        fold(colour.r | colour.g << 8 | colour.b << 16 | uint32_t(alpha) << 24);
        if (angle == 0.0f) {
            widenF(x, y, w, h);
        } else {
            // Turned about its centre: within the circle through its corners.
            float const reach = 0.5f * std::sqrt(w * w + h * h);
            widenF(x + 0.5f * w - reach, y + 0.5f * h - reach, 2.0f * reach, 2.0f * reach);
        }
        return;
    }
    if (compositor.isDrawing()) {
        if (angle == 0.0f) {
            // SDL's software renderer truncates the rectangle to whole pixels too.
            if (auto const* sprite = texture->getPreparedSprite(nullptr, int(w), int(h), false))
                compositor.draw(*sprite, int(x), int(y), colour, alpha);
            return;
        }
        endTiles();
    }
    settleClear();
    SDL_Texture* image = texture->getSDLTexture();
    if (!image) return;
    SDL_SetTextureAlphaMod(image, alpha);
    SDL_SetTextureColorMod(image, colour.r, colour.g, colour.b);
    SDL_FRect const destination{x, y, w, h};
    if (angle == 0.0f) {
        // SDL's software renderer truncates the rectangle to whole pixels.
        SDL_Rect const area{int(x), int(y), int(w), int(h)};
        if (copyScaledAhead(texture, image, area, colour.r, colour.g, colour.b, alpha)) return;
        // The same picture; the plain copy skips the rotation path, which the
        // software renderer takes at a large cost even for no rotation.
        SDL_RenderCopyF(renderer, image, nullptr, &destination);
        return;
    }
    SDL_RenderCopyExF(renderer, image, nullptr, &destination, static_cast<double>(angle), nullptr, SDL_FLIP_NONE);
}

void Renderer::drawTextureRect(Texture* texture, SDL_Rect const* destination, uint8_t r, uint8_t g, uint8_t b,
                               uint8_t alpha) {
    if (!texture || !renderer) return;
    if (fingerprint) {
        fold(2);
        // The record and how often it let its pictures go, not its SDL texture:
        // the print does not decode the file (a picture made ahead may stand in
        // for the draw, see CachedLayer).
        fold(reinterpret_cast<uintptr_t>(texture));
        fold(texture->getGeneration());
        if (destination) {
            for (int v : {destination->x, destination->y, destination->w, destination->h}) fold(uint32_t(v));
            widen(destination->x, destination->y, destination->x + destination->w, destination->y + destination->h);
        } else {
            widen(0, 0, width, height);
        }
        fold(r | g << 8 | b << 16 | uint32_t(alpha) << 24);
        bool const plain = destination && (r & g & b & alpha) == 255;
        fingerprint->stretched = plain ? texture : nullptr;
        fingerprint->stretchedArea = plain ? *destination : SDL_Rect{0, 0, 0, 0};
        return;
    }
    if (compositor.isDrawing()) {
        if (destination) {
            if (auto const* sprite = texture->getPreparedSprite(nullptr, destination->w, destination->h, false))
                compositor.draw(*sprite, destination->x, destination->y, {r, g, b}, alpha);
            return;
        }
        endTiles();
    }
    settleClear();
    SDL_Texture* image = texture->getSDLTexture();
    if (!image) return;
    SDL_SetTextureAlphaMod(image, alpha);
    SDL_SetTextureColorMod(image, r, g, b);
    if (destination && copyScaledAhead(texture, image, *destination, r, g, b, alpha)) return;
    SDL_RenderCopy(renderer, image, nullptr, destination);
}

bool Renderer::copyScaledAhead(Texture* texture, SDL_Texture* image, SDL_Rect const& area, uint8_t r, uint8_t g,
                               uint8_t b, uint8_t alpha) {
    SDL_Texture* scaled = scaledAhead(texture, image, area);
    if (!scaled) return false;
    SDL_SetTextureAlphaMod(scaled, alpha);
    SDL_SetTextureColorMod(scaled, r, g, b);
    SDL_RenderCopy(renderer, scaled, nullptr, &area);
    return true;
}

SDL_Texture* Renderer::scaledAhead(Texture* texture, SDL_Texture* image, SDL_Rect const& area) {
    if (!softwareRenderer || area.w <= 0 || area.h <= 0) return nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    if (SDL_QueryTexture(image, nullptr, nullptr, &textureWidth, &textureHeight) != 0 ||
        (textureWidth == area.w && textureHeight == area.h))
        return nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    int outputWidth = 0;
    int outputHeight = 0;
    if (scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0 ||
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0)
        return nullptr;
    // A draw that an edge cuts is scaled by SDL from the part that shows,
    // which may round otherwise: it is left to SDL.
    SDL_Rect bounds{0, 0, std::min(outputWidth, viewport.w), std::min(outputHeight, viewport.h)};
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return nullptr;
    }
    if (area.x < bounds.x || area.y < bounds.y || area.x + area.w > bounds.x + bounds.w ||
        area.y + area.h > bounds.y + bounds.h)
        return nullptr;
    return texture->getScaledTexture(area.w, area.h, false);
}

void Renderer::drawTexturePart(Texture* texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                               vorrak::graphics::Colour const& colour, uint8_t alpha) {
    if (!texture || !renderer) return;
    if (fingerprint) {
        fold(3);
        foldTexture(texture, greyscale ? texture->getGreyscaleTexture() : texture->getSDLTexture());
        for (int v : {sx, sy, sw, sh, dx, dy, dw, dh}) fold(uint32_t(v));
        fold(colour.r | colour.g << 8 | colour.b << 16 | uint32_t(alpha) << 24);
        widen(dx, dy, dx + dw, dy + dh);
        return;
    }
    if (compositor.isDrawing()) {
        SDL_Rect const part{sx, sy, sw, sh};
        if (auto const* sprite = texture->getPreparedSprite(&part, dw, dh, greyscale))
            compositor.draw(*sprite, dx, dy, colour, alpha);
        return;
    }
    settleClear();
    SDL_Texture* image = greyscale ? texture->getGreyscaleTexture() : texture->getSDLTexture();
    if (!image) return;
    sourceRect = {sx, sy, sw, sh};
    destinationRect = {dx, dy, dw, dh};
    SDL_SetTextureAlphaMod(image, alpha);
    SDL_SetTextureColorMod(image, colour.r, colour.g, colour.b);
    SDL_RenderCopy(renderer, image, &sourceRect, &destinationRect);
}

// An opaque fill looks the same blended or not; unblended it is a plain store,
// and one that covers the whole drawing area is a clear.
void Renderer::fillRect(SDL_Rect const* rect, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
    if (!renderer) return;
    if (fingerprint) {
        SDL_FRect const area = rect ? SDL_FRect{float(rect->x), float(rect->y), float(rect->w), float(rect->h)}
                                    : SDL_FRect{0.0f, 0.0f, float(width), float(height)};
        fillRectF(&area, {r, g, b}, alpha);
        return;
    }
    if (compositor.isDrawing()) {
        // As SDL's software renderer fills: at least one pixel each way.
        if (rect)
            compositor.fill(rect->x, rect->y, std::max(rect->w, 1), std::max(rect->h, 1), {r, g, b}, alpha);
        else
            compositor.fill(0, 0, width, height, {r, g, b}, alpha);
        return;
    }
    settleClear();
    SDL_SetRenderDrawBlendMode(renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, r, g, b, alpha);
    if (alpha == 255 && coversDrawingArea(renderer, rect ? SDL_FRect{float(rect->x), float(rect->y), float(rect->w),
                                                                      float(rect->h)}
                                                         : SDL_FRect{0, 0, float(width), float(height)},
                                          width, height)) {
        SDL_RenderClear(renderer);
        return;
    }
    SDL_RenderFillRect(renderer, rect);
}

void Renderer::fillRectF(SDL_FRect const* rect, vorrak::graphics::Colour const& colour, uint8_t alpha) {
    if (!renderer) return;
    if (fingerprint) {
        SDL_FRect const area = rect ? *rect : SDL_FRect{0.0f, 0.0f, float(width), float(height)};
        fold(4);
        for (float v : {area.x, area.y, area.w, area.h}) fold(std::bit_cast<uint32_t>(v));
        fold(colour.r | colour.g << 8 | colour.b << 16 | uint32_t(alpha) << 24);
        // At least one pixel each way, as SDL fills.
        widenF(area.x, area.y, std::max(area.w, 1.0f), std::max(area.h, 1.0f));
        return;
    }
    if (compositor.isDrawing()) {
        // SDL's software renderer truncates to whole pixels, at least one each way.
        if (rect)
            compositor.fill(int(rect->x), int(rect->y), std::max(int(rect->w), 1), std::max(int(rect->h), 1), colour,
                            alpha);
        else
            compositor.fill(0, 0, width, height, colour, alpha);
        return;
    }
    settleClear();
    SDL_SetRenderDrawBlendMode(renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, alpha);
    if (alpha == 255 && coversDrawingArea(renderer, rect ? *rect : SDL_FRect{0, 0, float(width), float(height)},
                                          width, height)) {
        SDL_RenderClear(renderer);
        return;
    }
    SDL_RenderFillRectF(renderer, rect);
}

void Renderer::setTileCompositorEnabled(bool on) {
    if (compositor.isDrawing()) endTiles();
    compositorEnabled = on;
}

bool Renderer::windowPictureUsable() {
    if (!softwareWindowRenderer || !window || !renderer || SDL_GetRenderTarget(renderer)) return false;
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (logicalWidth != 0 || logicalHeight != 0 || scaleX != 1.0f || scaleY != 1.0f || SDL_RenderIsClipEnabled(renderer) ||
        viewport.x != 0 || viewport.y != 0 || viewport.w != width || viewport.h != height)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != width || surface->h != height || !surface->pixels) return false;
    Uint32 const format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

bool Renderer::drawsIntoWindowPicture() {
    return !fingerprint && diskPicture == DiskPicture::NONE && windowPictureUsable();
}

bool Renderer::keepPreviousFrame(uint64_t previous) {
    if (previous == 0 || previous + 1 != frameNumber || !clearPending || !drawsIntoWindowPicture()) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->pixels != lastFramePixels || lastFrameWidth != width || lastFrameHeight != height)
        return false;
    clearPending = false;
    return true;
}

SDL_Surface* Renderer::windowPictureForTiles() {
    if (!windowPictureUsable()) return nullptr;
    settleClear();
    // What SDL has queued (the frame's clear) lands before the compositor draws.
    if (SDL_RenderFlush(renderer) != 0) return nullptr;
    return SDL_GetWindowSurface(window);
}

bool Renderer::beginTiles(bool paintsEverything) {
    if (!renderer) return false;
    // Every batch settles the frame's clear one way or the other: skipped for a
    // caller that paints everything into the window's picture, queued otherwise.
    if (fingerprint || !compositorEnabled || compositor.isDrawing() || width <= 0 || height <= 0) {
        settleClear();  // the tiles go through SDL (or fold into the fingerprint)
        return false;
    }
    if (diskPicture != DiskPicture::NONE) {
        // Off-screen: into the memory that is stored, over what SDL drew there.
        bool const blank = diskPicture == DiskPicture::BLANK;
        if (diskPicture == DiskPicture::TARGET)
            SDL_RenderReadPixels(renderer, diskRegion(), SDL_PIXELFORMAT_ARGB8888, diskRegionPixels(), diskPitch);
        diskPicture = DiskPicture::MEMORY;
        clearPending = true;
        diskBatch = true;
        compositor.begin(diskPixels, diskPitch, width, height, blank && !paintsEverything);
        return blank && paintsEverything;
    }
    // Straight into the window's picture, which the frame's clear blackened (or
    // which the caller paints whole): no second clear and no copy of a frame.
    bool const skipClear = paintsEverything && clearPending;
    if (skipClear) clearPending = false;
    if (SDL_Surface* surface = windowPictureForTiles()) {
        if (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {
            tileSurface = surface;
            compositor.begin(static_cast<uint32_t*>(surface->pixels), surface->pitch, width, height, false);
            return skipClear;
        }
    }
    // Not into the window's picture after all: the window is cleared as usual
    // (beyond a logical size the batch's picture does not reach), and the
    // batch's picture only where the caller does not paint every pixel of it.
    if (skipClear) clearPending = true;
    settleClear();
    if (!frameTexture || frameTextureWidth != width || frameTextureHeight != height) {
        if (frameTexture) SDL_DestroyTexture(frameTexture);
        frameTexture =
            SDL_CreateTexture(renderer, framePixelFormat(window), SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!frameTexture) {
            writeLogf(LogLevel::WARNING, "Unable to create the tile frame: {}", SDL_GetError());
            compositorEnabled = false;  // tiles go through SDL from now on
            return false;
        }
        SDL_SetTextureBlendMode(frameTexture, SDL_BLENDMODE_NONE);
        frameTextureWidth = width;
        frameTextureHeight = height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frameTexture, nullptr, &pixels, &pitch) != 0) {
        writeLogf(LogLevel::WARNING, "Unable to create the tile frame: {}", SDL_GetError());
        return false;
    }
    compositor.begin(static_cast<uint32_t*>(pixels), pitch, width, height, !paintsEverything);
    return paintsEverything;
}

bool Renderer::beginTilesOver() {
    if (compositor.isDrawing()) return tileSurface != nullptr;
    if (!renderer || fingerprint || !compositorEnabled || width <= 0 || height <= 0) return false;
    SDL_Surface* surface = windowPictureForTiles();
    if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) return false;
    tileSurface = surface;
    compositor.begin(static_cast<uint32_t*>(surface->pixels), surface->pitch, width, height, false);
    return true;
}

void Renderer::drawTile(Texture* texture, int x, int y, int w, int h, vorrak::graphics::Colour const& light,
                        uint8_t alpha) {
    if (!texture) return;
    if (!compositor.isDrawing()) {
        drawTexture(texture, float(x), float(y), float(w), float(h), light, alpha, 0.0f);
        return;
    }
    if (auto const* sprite = texture->getPreparedSprite(w, h)) compositor.draw(*sprite, x, y, light, alpha);
}

void Renderer::endTiles() {
    if (!compositor.isDrawing()) return;
    compositor.end();
    if (diskBatch) {
        diskBatch = false;
        return;
    }
    if (tileSurface) {
        if (SDL_MUSTLOCK(tileSurface)) SDL_UnlockSurface(tileSurface);
        tileSurface = nullptr;
        return;
    }
    SDL_UnlockTexture(frameTexture);
    SDL_RenderCopy(renderer, frameTexture, nullptr, nullptr);
}

void Renderer::drawTileCursor(Position2D<short> const& tile, vorrak::graphics::Colour const& colour, uint8_t alpha) {
    if (!renderer) return;
    if (fingerprint) {
        fold(5);
        fold(uint32_t(uint16_t(tile.x)) | uint32_t(uint16_t(tile.y)) << 16);
        for (float v : {cameraX, cameraY}) fold(std::bit_cast<uint32_t>(v));
        fold(colour.r | colour.g << 8 | colour.b << 16 | uint32_t(alpha) << 24 | uint64_t(tileSize) << 32);
        widen(0, 0, width, height);
        return;
    }
    endTiles();  // drawn by SDL, over everything so far
    settleClear();
    Texture* cursor = ResourceManager::getTexture(ResourceManager::getTextureID("cursor.png"));
    if (!cursor) return;
    SDL_Texture* image = cursor->getSDLTexture();
    if (!image) return;
    auto const size = static_cast<float>(tileSize);
    SDL_FRect const destination{std::round((static_cast<float>(tile.x) - getViewLeft()) * size),
                                std::round((static_cast<float>(tile.y) - getViewTop()) * size), size, size};
    SDL_SetTextureAlphaMod(image, alpha);
    SDL_SetTextureColorMod(image, colour.r, colour.g, colour.b);
    // The plain copy: the picture of the unturned copy, without the software
    // renderer's rotation path.
    SDL_RenderCopyF(renderer, image, nullptr, &destination);
}

SDL_Texture* Renderer::getScratchTarget() {
    if (!renderer || !renderToTextureSupported || width <= 0 || height <= 0) return nullptr;
    settleClear();  // its users draw and copy with SDL directly
    int w = 0;
    int h = 0;
    if (scratchTarget && SDL_QueryTexture(scratchTarget, nullptr, nullptr, &w, &h) == 0 && w == width && h == height)
        return scratchTarget;
    if (scratchTarget) SDL_DestroyTexture(scratchTarget);
    scratchTarget = nullptr;
    // A size that failed is not tried again every frame (nor logged again).
    if (scratchFailedWidth == width && scratchFailedHeight == height) return nullptr;
    scratchTarget = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scratchTarget) {
        scratchFailedWidth = width;
        scratchFailedHeight = height;
        writeLogf(LogLevel::WARNING, "Unable to create an off-screen picture: {}", SDL_GetError());
    }
    return scratchTarget;
}

void Renderer::beginFingerprint(DrawFingerprint& into) {
    endTiles();
    into = DrawFingerprint{};
    fingerprint = &into;
    fold(pictureGeneration);
    fold(uint32_t(width) | uint64_t(uint32_t(height)) << 32);
    fold(greyscale);
}

void Renderer::endFingerprint() {
    if (!fingerprint) return;
    SDL_Rect const screen{0, 0, width, height};
    SDL_Rect clipped{0, 0, 0, 0};
    if (!SDL_RectEmpty(&fingerprint->bounds) && !SDL_IntersectRect(&fingerprint->bounds, &screen, &clipped))
        clipped = {0, 0, 0, 0};
    fingerprint->bounds = clipped;
    fingerprint = nullptr;
}

void Renderer::fold(uint64_t value) {
    // A multiply-rotate mix: every bit of every value reaches the whole hash.
    uint64_t h = (fingerprint->hash ^ value) * 0x9E3779B97F4A7C15ull;
    fingerprint->hash = (h ^ (h >> 29)) + 0x632BE59BD9B4E019ull;
}

void Renderer::widen(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    SDL_Rect const added{left, top, right - left, bottom - top};
    SDL_Rect& bounds = fingerprint->bounds;
    if (SDL_RectEmpty(&bounds))
        bounds = added;
    else
        SDL_UnionRect(&bounds, &added, &bounds);
}

void Renderer::widenF(float x, float y, float w, float h) {
    // Whole pixels around the rectangle, with one to spare for SDL's rounding.
    widen(int(std::floor(x)) - 1, int(std::floor(y)) - 1, int(std::ceil(x + w)) + 1, int(std::ceil(y + h)) + 1);
}

void Renderer::foldTexture(Texture* texture, SDL_Texture* image) {
    fold(reinterpret_cast<uintptr_t>(texture));
    fold(reinterpret_cast<uintptr_t>(image));
}

void Renderer::setCamera(float x, float y) {
    cameraX = x + 0.5f;
    cameraY = y + 0.5f;
}

float Renderer::getViewWidthInTiles() const { return static_cast<float>(width) / static_cast<float>(tileSize); }
float Renderer::getViewHeightInTiles() const { return static_cast<float>(height) / static_cast<float>(tileSize); }
float Renderer::getViewLeft() const { return cameraX - getViewWidthInTiles() * 0.5f; }
float Renderer::getViewTop() const { return cameraY - getViewHeightInTiles() * 0.5f; }

void Renderer::setTileSize(int size) {
    std::lock_guard frame(vorrak::frameLock());
    // A byte, and never 0: the view sizes divide by it.
    tileSize = static_cast<uint8_t>(std::clamp(size, 1, 255));
}

bool Renderer::isInView(int x, int y) const {
    float const left = getViewLeft();
    float const top = getViewTop();
    auto const fx = static_cast<float>(x);
    auto const fy = static_cast<float>(y);
    return left <= fx && fx <= left + getViewWidthInTiles() && top <= fy && fy <= top + getViewHeightInTiles();
}
