/*
 * Builds a complete small game around a test and lets the test look at the result. The constructor
 * moves the process into a temporary folder, fills it with pictures, sounds and texts, and only
 * then starts the engine. A test draws through frame(), which copies the screen into a pixel
 * buffer that pixel() answers from, while an observer collects started sounds until takeSounds()
 * fetches them. The current folder, the engine and the observer belong to the whole process, so
 * only one environment may live at a time.
 */
#include "gui_environment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "engine/audio_seams.h"
#include "engine/game_engine.h"
#include "engine/sound_ids.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/mouse_cursor.h"

namespace vorrak::testing {

namespace {

// A 20 ms mono 16-bit tone: enough for the mixer to start a channel.
void writeSound(std::filesystem::path const& path) {
    std::filesystem::create_directories(path.parent_path());
    constexpr uint32_t rate = 22050;
    // A fiftieth of the rate is 441 samples, which is the 20 ms.
    constexpr uint32_t samples = rate / 50;
    std::string data;
    // WAV numbers are stored low byte first; writing them byte by byte keeps that true on any
    // machine.
    auto put16 = [&](uint16_t v) { data.push_back(static_cast<char>(v & 0xFF)), data.push_back(static_cast<char>(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(static_cast<uint16_t>(v & 0xFFFF)), put16(static_cast<uint16_t>(v >> 16)); };
    data += "RIFF";
    // This size counts everything after itself: 36 bytes of remaining header plus two per sample,
    // here 36 + 882 = 918.
    put32(36 + samples * 2);
    data += "WAVEfmt ";
    // The format block is 16 bytes long: uncompressed samples, one channel, the rate, bytes per
    // second, bytes per sample frame and bits per sample.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    data += "data";
    put32(samples * 2);
    // A square wave that flips every 20 samples between -8192 (0xE000 read as signed) and 8192,
    // about 551 Hz.
    for (uint32_t i = 0; i < samples; ++i) put16((i / 20) % 2 ? 0x2000 : 0xE000);
    writeFile(path, data);
}

}  // namespace

void writePicture(std::filesystem::path const& path, vorrak::graphics::Colour colour) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    // A failed assertion leaves only this function; the caller carries on with the test already
    // marked as failed.
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
    ASSERT_EQ(savePNG(surface, path.string()), 0) << path;
    SDL_FreeSurface(surface);
}

GuiEnvironment::GuiEnvironment(int w, int h, bool withHand) : width(w), height(h) {
    // Remembered before the change, so that the destructor can put the process back where it was.
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    std::filesystem::path const graphics = temp.path() / "graphics";
    writePicture(graphics / "button.png", buttonPicture);
    writePicture(graphics / "close_button.png", closePicture);
    writePicture(graphics / "button_up.png", {0, 200, 200});
    writePicture(graphics / "button_down.png", {200, 0, 200});
    writePicture(graphics / "gui" / "checkbox_green.png", checkedPicture);
    writePicture(graphics / "gui" / "checkbox_red.png", uncheckedPicture);
    if (withHand) writePicture(graphics / "gui" / "cursor_hand.png", handPicture);
    // Every effect: a sound a widget starts is heard, whichever it is.
    for (SoundID id = 0; id < SOUND_COUNT; ++id) writeSound(temp.path() / "sounds" / getSoundFileName(id));

    // The project's own texts, so captions show as the player sees them.
    std::error_code copyError;
    std::filesystem::copy(std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages", temp.path() / "languages",
                          std::filesystem::copy_options::recursive, copyError);

    Preferences preferences;
    preferences.fullScreen = false;
    preferences.resolutionWidth = static_cast<uint32_t>(w);
    preferences.resolutionHeight = static_cast<uint32_t>(h);
    gameEngine = std::make_unique<GameEngine>(preferences);
    EXPECT_TRUE(gameEngine->isUsable());
    MouseCursor::instance().attach(gameRenderer, gameEngine.get());
    ResourceManager::loadLanguage("english");
    // The observer holds a pointer to this object and must be taken off before the object goes.
    // The lock pairs with the one in takeSounds.
    setSoundPlayObserver([this](SoundID id, int) {
        std::lock_guard lock(soundMutex);
        sounds.push_back(id);
    });
}

// The observer goes first, since it writes into this object. The folder is restored last, so the
// process has left the temporary folder before that member is destroyed.
GuiEnvironment::~GuiEnvironment() {
    setSoundPlayObserver(nullptr);
    gameEngine.reset();
    std::filesystem::current_path(previousFolder);
}

Renderer& GuiEnvironment::renderer() { return *gameRenderer; }

void GuiEnvironment::frame(std::function<void(Renderer&)> const& draw) {
    Renderer& r = renderer();
    r.beginFrame();
    draw(r);
    // Read before the frame ends, because SDL does not promise what the back buffer holds once it
    // has been presented.
    readScreen();
    r.endFrame();
}

void GuiEnvironment::readScreen() {
    Renderer& r = renderer();
    int ow = 0;
    int oh = 0;
    // The size is asked for anew each time, because pixel() uses it to find its place in the
    // buffer.
    SDL_GetRendererOutputSize(r.getSDLRenderer(), &ow, &oh);
    width = ow;
    height = oh;
    pixels.assign(static_cast<size_t>(ow) * static_cast<size_t>(oh), 0);
    // Inside a frame that drew nothing yet, the frame's clear lands first.
    SDL_RenderReadPixels(r.getDirectDrawingRenderer(), nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), ow * 4);
}

SDL_Color GuiEnvironment::pixel(int x, int y) const {
    // A point off the screen, or a call before anything was read, gives a colour with zero alpha
    // instead of reading outside the buffer.
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return {0, 0, 0, 0};
    Uint32 p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // The packed format has red in the top byte whatever the machine's byte order: 0x1EC85AFF
    // gives 30, 200, 90, 255.
    return {static_cast<Uint8>(p >> 24), static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p)};
}

void GuiEnvironment::movePointer(int x, int y) {
    SDL_WarpMouseInWindow(renderer().getWindow(), x, y);
    // Under a real display the warp arrives as an event of the window system.
    for (int i = 0; i < 200; ++i) {
        // The reported position only changes when events are pumped. After 200 tries of a
        // millisecond each the loop gives up and returns anyway.
        SDL_PumpEvents();
        int mx = -1;
        int my = -1;
        SDL_GetMouseState(&mx, &my);
        if (mx == x && my == y) break;
        SDL_Delay(1);
    }
    SDL_FlushEvent(SDL_MOUSEMOTION);
}

std::vector<SoundID> GuiEnvironment::takeSounds() {
    std::lock_guard lock(soundMutex);
    // Hands over the list and leaves an empty one, so each call reports only what started since
    // the one before.
    return std::exchange(sounds, {});
}

void GuiEnvironment::keepScreenshot(char const* name) {
    char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
    if (!target) return;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer().getSDLRenderer(), &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // Format and pitch are those of the surface, so the rows land where the PNG writer expects
    // them.
    SDL_RenderReadPixels(renderer().getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
    savePNG(shot, (std::filesystem::path(target) / name).string());
    SDL_FreeSurface(shot);
}

}  // namespace vorrak::testing
