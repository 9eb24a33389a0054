// The one drawing object: window, SDL renderer, drawing size, camera and tile
// size, the frame protocol and every drawing operation. Frames are drawn on the
// main thread between beginFrame and endFrame, which hold the frame lock
// (engine/frame_lock.h) for the whole frame.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/concurrent_queue.h"
#include "engine/frame_lock.h"
#include "engine/non_copyable.h"
#include "engine/position.h"
#include "graphics/colour.h"
#include "graphics/tile_compositor.h"

class Texture;

// What a run of draws would put on the screen, taken instead of drawing: a hash
// of every drawing operation with its arguments (and the pictures it names) and
// the rectangle the operation may touch. Equal fingerprints draw equal pixels.
struct DrawFingerprint {
    uint64_t hash = 0;
    SDL_Rect bounds{0, 0, 0, 0};  // empty while nothing was drawn
    // The last picture stretched whole over a rectangle in its own colours
    // (drawTextureRect, white and opaque), and where: a run that drew only
    // that has the print of that one draw (see CachedLayer).
    Texture* stretched = nullptr;
    SDL_Rect stretchedArea{0, 0, 0, 0};
    bool operator==(DrawFingerprint const& other) const {
        return hash == other.hash && bounds.x == other.bounds.x && bounds.y == other.bounds.y &&
               bounds.w == other.bounds.w && bounds.h == other.bounds.h;
    }
};

class Font;
class Texture;
class Renderer;

namespace vorrak::graphics {
struct DiskPictureMemory;
}

// The mipmap filtering hint; SDL builds that do not know it simply keep it unused.
inline constexpr char renderMipmapHint[] = "SDL_RENDER_OPENGL_FILTER_MIPMAP";

// The size class of a text, 0 to 6 (factors 1, 7/12, 1/2, 2/3, 5/6, 13/12, 4/3).
using FontSize = int;

// Width and height of a text or glyph in drawing pixels.
struct TextSize {
    int width = 0;
    int height = 0;
};

// A picture drawn off-screen after a frame and stored as PNG by the thread pool.
struct RenderToDiskRequest {
    std::filesystem::path path;
    std::function<void(Renderer&)> draw;
};

class Renderer : vorrak::NonCopyable {
public:
    static constexpr int defaultTileSize = 64;

    Renderer(int width, int height, bool fullscreen, std::string const& renderDriver, bool highQuality);
    virtual ~Renderer();

    // False when the window or the SDL renderer could not be made (the errors
    // have been logged); such a renderer draws nothing.
    bool isUsable() const { return renderer != nullptr; }

    // Changes the window mode and size. On the main thread it applies at once;
    // from any other thread it is handed to the main thread and applied before
    // its next frame (window calls may wait for the main thread).
    void setVideoMode(int width, int height, bool fullscreen);
    // True from a change handed to the main thread until that thread applied it
    // (a screen laid out for the new size waits for this to clear).
    bool isVideoModePending() {
        std::lock_guard lock(videoModeMutex);
        return pendingVideoMode.has_value();
    }
    void updateLogicalSize();

    // Frame protocol (main thread only). While another thread holds the frame
    // lock, beginFrame calls `whileWaiting` every few milliseconds.
    void beginFrame(std::function<void()> const& whileWaiting = {});
    void endFrame();
    // The frame lock, for other threads that change what a frame shows.
    std::unique_lock<vorrak::FrameLock> lock() { return std::unique_lock<vorrak::FrameLock>(vorrak::frameLock()); }

    void takeScreenshot(std::filesystem::path const& path);
    void renderToDisk(std::filesystem::path const& path, std::function<void(Renderer&)> const& draw);
    // Inside a render-to-disk drawing: SDL's draws that follow stay inside
    // `area` (clipped to it), so only that part of the picture moves between the
    // stored memory and the off-screen target; null lifts it. Elsewhere nothing.
    void confineDiskDrawing(SDL_Rect const* area);
    // Producers on any thread append here; endFrame carries the requests out.
    ConcurrentQueue<RenderToDiskRequest>& getRenderToDiskQueue() { return renderToDiskQueue; }
    void queueRenderToDisk(std::filesystem::path const& path, std::function<void(Renderer&)> draw);
    bool isRenderToTextureSupported() const { return renderToTextureSupported; }

    SDL_Renderer* getSDLRenderer() const { return renderer; }
    // Whether SDL's software renderer draws (no graphics card): a texture
    // drawn at another size is then scaled in the draw itself, so the small
    // ones are scaled ahead (Texture::getScaledTexture).
    bool scalesInSoftware() const { return softwareRenderer; }
    // The SDL renderer to draw into directly (main thread, inside a frame): the
    // frame's clear, where it still waits, lands first.
    // An open tile batch is closed first, so what it drew lies underneath.
    SDL_Renderer* getDirectDrawingRenderer() {
        endTiles();
        settleClear();
        return renderer;
    }
    SDL_Window* getWindow() const { return window; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Drawing: all draw nothing when the texture's image can't be loaded.
    void drawTexture(Texture* texture, float x, float y, float w, float h, vorrak::graphics::Colour const& colour,
                     uint8_t alpha, float angle = 0.0f);
    void drawTextureRect(Texture* texture, SDL_Rect const* destination, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha);
    void drawTextureRect(Texture* texture, SDL_Rect const& destination, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
        drawTextureRect(texture, &destination, r, g, b, alpha);
    }
    void drawTexturePart(Texture* texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                         vorrak::graphics::Colour const& colour, uint8_t alpha);
    void fillRect(SDL_Rect const* rect, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha);
    void fillRect(SDL_Rect const& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) { fillRect(&rect, r, g, b, alpha); }
    void fillRectF(SDL_FRect const* rect, vorrak::graphics::Colour const& colour, uint8_t alpha);
    void fillRectF(SDL_FRect const& rect, vorrak::graphics::Colour const& colour, uint8_t alpha) { fillRectF(&rect, colour, alpha); }
    void fillRectF(float x, float y, float w, float h, vorrak::graphics::Colour const& colour, uint8_t alpha) {
        SDL_FRect rect{x, y, w, h};
        fillRectF(&rect, colour, alpha);
    }
    // Tile batches: the level view (tiles, items, creatures and their bars) and
    // the menu's maze. While a batch is open and the compositor is on, drawTile,
    // drawTexture, drawTexturePart, drawTextureRect and the fills go into the
    // compositor: straight into the window's picture where the software renderer
    // draws there unscaled, else into a picture of its own that endTiles copies
    // into the frame in one piece. A draw the compositor does not make (text, a
    // turned sprite, the tile cursor, SDL called directly) must not happen inside
    // a batch, or it closes the batch first (the renderer's own operations do),
    // so the order of the picture stays. A batch comes first in a frame: what was
    // drawn before it may be covered; everything drawn after it goes on top.
    //
    // A view that paints every pixel of the drawing area itself (opaque tiles,
    // and black where it shows none) passes paintsEverything: where the batch
    // draws straight into the window's picture the frame's clear is then
    // skipped, and the answer is true: the caller owes every pixel. Otherwise
    // the answer is false and the frame was cleared as usual.
    bool beginTiles(bool paintsEverything = false);
    // A batch over what the frame already shows (the particles over the level),
    // opened only where the compositor draws straight into the window's
    // picture: true then (and when such a batch is already open). Elsewhere
    // false, no batch is opened, and the draws go through SDL as before.
    bool beginTilesOver();
    void drawTile(Texture* texture, int x, int y, int w, int h, vorrak::graphics::Colour const& light,
                  uint8_t alpha = 255);
    void endTiles();
    // The number of the frame being drawn (beginFrame counts from 1).
    uint64_t getFrameNumber() const { return frameNumber; }
    // For a view that repaints only what changed: where the frame is drawn
    // straight into the window's picture, nothing was drawn yet in this frame,
    // and that picture is still the one frame `previous` (the frame just
    // before this one) was drawn into, the frame's clear is skipped and true
    // is returned. The picture then holds frame `previous` as presented, the
    // pointer (getLastCursorBounds) included, and the caller owes every pixel
    // that is to change. Else false, and the frame is drawn as usual.
    bool keepPreviousFrame(uint64_t previous);
    // Where the pointer was drawn at the end of the last frame; empty when it was not.
    SDL_Rect getLastCursorBounds() const { return lastCursorBounds; }
    // On by default with the software renderer, where it is several times
    // faster than SDL's blitter; GPU renderers draw tiles faster themselves.
    void setTileCompositorEnabled(bool on);
    bool isTileCompositorEnabled() const { return compositorEnabled; }
    vorrak::graphics::TileCompositor& getTileCompositor() { return compositor; }

    void drawTileCursor(Position2D<short> const& tile, vorrak::graphics::Colour const& colour, uint8_t alpha);
    void setGreyscale(bool on) { greyscale = on; }
    bool isGreyscale() const { return greyscale; }

    // While a fingerprint is taken (main thread, inside a frame), the drawing
    // operations above and below draw nothing and fold into it instead; the
    // texts are laid out as if drawn, so their answers stay the same.
    void beginFingerprint(DrawFingerprint& into);
    void endFingerprint();
    bool isTakingFingerprint() const { return fingerprint != nullptr; }
    // Changes whenever equal draws may start to look different: a new font, the
    // pictures released for a reload, a new drawing size.
    uint64_t getPictureGeneration() const { return pictureGeneration; }
    // The window's own picture for direct writes, with what SDL queued drawn
    // first; null where the frame is not drawn there unscaled (a GPU renderer, a
    // logical size, a render target). Valid until the next SDL call.
    SDL_Surface* getWindowPicture() { return windowPictureForTiles(); }
    // A render target of the drawing size with per-pixel alpha, kept for
    // pictures drawn off-screen and read back; null where none can be made.
    SDL_Texture* getScratchTarget();

    // Camera and view, in tile units.
    void setCamera(float x, float y);
    void setCameraPosition(Position2D<float> const& position) { setCamera(position.x, position.y); }
    Position2D<float> getCamera() const { return {cameraX, cameraY}; }
    float getViewLeft() const;
    float getViewTop() const;
    Position2D<float> getViewOrigin() const { return {getViewLeft(), getViewTop()}; }
    float getViewWidthInTiles() const;
    float getViewHeightInTiles() const;
    void setTileSize(int size);
    int getTileSize() const { return tileSize; }
    int getTileWidth() const { return tileSize; }
    int getTileHeight() const { return tileSize; }
    bool isInView(int x, int y) const;

    // Text (layout and drawing of texts with colour and icon codes).
    int drawText(std::string const& text, int x, int y, FontSize size, vorrak::graphics::Colour const& colour,
                 uint8_t alpha, int maxWidth = 0);
    int drawTextCentered(std::string const& text, int x, int y, FontSize size, vorrak::graphics::Colour const& colour,
                         uint8_t alpha);
    TextSize measureText(std::string const& text, FontSize size, int maxWidth = 0);
    int getTextSize(std::string const& text, int* width, int* height, FontSize size, int maxWidth = 0);
    std::string wrapText(std::string text, FontSize size, int maxWidth);
    int getFontHeight(FontSize size);
    TextSize getGlyphSize(FontSize size, uint32_t code);
    TextSize renderText(bool measureOnly, std::string const& text, int x, int y, FontSize size,
                        vorrak::graphics::Colour const& colour, uint8_t alpha);

    // Font: makes the language's font current (the first ".ttf" in its folder,
    // else the built-in one). The displaced font lives until the next present.
    void loadFont(std::string const& language);
    Font* getFont() const { return font; }

    // Set by the engine when the video quality changes; the next frame releases
    // every texture so each loads again with the new scaling.
    void setReloadTextures() { reloadTextures = true; }

    // Hook: the mouse cursor draws itself last in every frame. Screenshot and
    // render-to-disk files are stored by the active record writer (inline when
    // none is installed).
    void setCursorDrawer(std::function<void(Renderer&)> drawer) { cursorDrawer = std::move(drawer); }

private:
    void applyPendingVideoMode();
    // Queues the frame's clear if it still waits. Every draw that does not go
    // into the compositor calls it first, so the clear always comes before them.
    // Off-screen (renderToDisk) the same hook brings the picture into the
    // target before SDL draws on it.
    void settleClear() {
        if (!clearPending) return;
        clearPending = false;
        if (diskPicture != DiskPicture::NONE) {
            diskPictureToTarget();
            return;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    void diskPictureToTarget();
    void applyVideoMode(int width, int height, bool fullscreen);
    // opaque: the surface is ARGB8888 and its file is to be fully opaque.
    void storeSurface(SDL_Surface* surface, std::string path, bool opaque = false);
    void storeSurface(std::shared_ptr<SDL_Surface> owned, std::string path, bool opaque);
    // Main thread: the memory of pictures drawn for the disk and the off-screen
    // target, made and written once for the drawing size (see renderToDisk).
    void prepareDiskPictures();

    void fold(uint64_t value);
    void widen(int left, int top, int right, int bottom);
    void widenF(float x, float y, float w, float h);
    void foldTexture(Texture* texture, SDL_Texture* image);

    DrawFingerprint* fingerprint = nullptr;
    uint64_t frameNumber = 0;
    // The window's picture the last frame was drawn into, and where its pointer went.
    void const* lastFramePixels = nullptr;
    int lastFrameWidth = 0;
    int lastFrameHeight = 0;
    SDL_Rect lastCursorBounds{0, 0, 0, 0};
    uint64_t pictureGeneration = 0;

    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    SDL_Surface* icon = nullptr;
    int width = 0;
    int height = 0;
    bool renderToTextureSupported = false;
    SDL_Rect destinationRect{0, 0, 32, 32};
    SDL_Rect sourceRect{0, 0, 32, 32};
    Font* font = nullptr;
    Font* replacedFont = nullptr;
    float cameraX = 0.0f;
    float cameraY = 0.0f;
    uint8_t tileSize = defaultTileSize;
    bool greyscale = false;
    std::string pendingScreenshot;
    std::atomic<bool> reloadTextures{false};
    ConcurrentQueue<RenderToDiskRequest> renderToDiskQueue;

    std::thread::id mainThread;
    struct VideoMode {
        int width;
        int height;
        bool fullscreen;
    };
    std::mutex videoModeMutex;  // leaf: guards pendingVideoMode only
    std::optional<VideoMode> pendingVideoMode;
    std::function<void(Renderer&)> cursorDrawer;

    // The window's own picture when the compositor can draw into it directly
    // (flushes what SDL has queued); null otherwise.
    SDL_Surface* windowPictureForTiles();
    // The same test without flushing or settling the clear.
    bool windowPictureUsable();
    // Whether the frame is drawn straight into the window's picture.
    bool drawsIntoWindowPicture();

    // The texture scaled ahead for a draw of it whole into `area` where SDL's
    // software renderer would scale it in the draw (Texture::getScaledTexture:
    // the same pixels, scaled once); null where SDL would draw it otherwise
    // (another renderer, a scale or viewport of its own, a draw that the clip
    // rectangle or the target's edge cuts, no scaling at all).
    SDL_Texture* scaledAhead(Texture* texture, SDL_Texture* image, SDL_Rect const& area);
    // Draws that one with the tint and translucency given; false (nothing
    // drawn) where there is none.
    bool copyScaledAhead(Texture* texture, SDL_Texture* image, SDL_Rect const& area, uint8_t r, uint8_t g, uint8_t b,
                         uint8_t alpha);

    vorrak::graphics::TileCompositor compositor;
    bool softwareRenderer = false;  // SDL's software renderer, whichever its target
    bool compositorEnabled = false;
    bool softwareWindowRenderer = false;  // the software renderer draws into the window's surface
    // From beginFrame until the frame's first draw on the software renderer:
    // nothing is drawn yet, and the clear is put off so that a view that paints
    // the whole window itself can skip it (main thread only).
    bool clearPending = false;
    SDL_Surface* tileSurface = nullptr;   // the window's picture while a batch draws into it
    SDL_Texture* scratchTarget = nullptr;  // target, the drawing size, ARGB8888
    // Blocks of memory for the pictures drawn for the disk, kept from one to the
    // next; shared with the writer's jobs that still hold one.
    std::shared_ptr<vorrak::graphics::DiskPictureMemory> diskMemory;
    int scratchFailedWidth = 0;            // the size at which making it failed
    int scratchFailedHeight = 0;
    SDL_Texture* frameTexture = nullptr;  // streaming, the drawing size; the compositor's picture
    int frameTextureWidth = 0;
    int frameTextureHeight = 0;
    // A picture drawn for the disk lives where it was last drawn: tile batches
    // draw straight into the memory that is stored, SDL into the kept
    // off-screen target; it moves only when the other kind of drawing comes
    // (main thread, inside renderToDisk only). clearPending stays set while it
    // is not in the target, so SDL's draws move it there first.
    enum class DiskPicture : uint8_t {
        NONE,    // not drawing for the disk
        BLANK,   // nothing drawn yet: black
        MEMORY,  // in diskPixels
        TARGET,  // in the scratch target
    };
    DiskPicture diskPicture = DiskPicture::NONE;
    uint32_t* diskPixels = nullptr;  // the stored surface's, the drawing size, ARGB8888
    int diskPitch = 0;
    bool diskBatch = false;  // the open batch draws into diskPixels
    SDL_Rect diskArea{0, 0, 0, 0};  // where SDL may draw; empty: everywhere
    // The part of the picture SDL may change (the whole, or diskArea) and
    // its first pixel in diskPixels.
    SDL_Rect const* diskRegion() const { return SDL_RectEmpty(&diskArea) ? nullptr : &diskArea; }
    uint32_t* diskRegionPixels() const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(diskPixels) + size_t(diskArea.y) * size_t(diskPitch) +
                                           size_t(diskArea.x) * 4);
    }
};

// The one renderer, set when its construction completes.
extern Renderer* gameRenderer;
