// A small headless game for the GUI tests: a temporary asset folder (plain
// coloured pictures, short sounds), the one engine with its window and renderer
// under the dummy video driver, a recorder of the sounds that start, and frames
// whose pixels are read back.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/resource_manager.h"
#include "graphics/colour.h"
#include "support/test_support.h"

class Renderer;

namespace vorrak::testing {

// The colours of the pictures the environment writes.
inline constexpr vorrak::graphics::Colour buttonPicture{255, 255, 255};     // "button.png"
inline constexpr vorrak::graphics::Colour closePicture{250, 0, 0};          // "close_button.png"
inline constexpr vorrak::graphics::Colour checkedPicture{0, 250, 0};        // "gui/checkbox_green.png"
inline constexpr vorrak::graphics::Colour uncheckedPicture{0, 0, 250};      // "gui/checkbox_red.png"
inline constexpr vorrak::graphics::Colour handPicture{250, 250, 0};         // "gui/cursor_hand.png"

// Writes an 8 x 8 PNG of one colour.
void writePicture(std::filesystem::path const& path, vorrak::graphics::Colour colour);

class GuiEnvironment {
public:
    explicit GuiEnvironment(int width = 800, int height = 600, bool withHand = false);
    ~GuiEnvironment();
    GuiEnvironment(GuiEnvironment const&) = delete;
    GuiEnvironment& operator=(GuiEnvironment const&) = delete;

    Renderer& renderer();
    std::filesystem::path const& folder() const { return temp.path(); }

    // One frame: begin, draw, read every pixel back, end (the cursor comes last).
    void frame(std::function<void(Renderer&)> const& draw);
    // Reads back what the last presented frame left on the screen (the cursor included).
    void readScreen();
    // A pixel of the last frame read back.
    SDL_Color pixel(int x, int y) const;
    // Moves the pointer (and drops the motion event SDL makes of it).
    void movePointer(int x, int y);

    std::vector<SoundID> takeSounds();

    // Under a real display (VORRAK_SCREENSHOT_DIR set), keeps what the window showed.
    void keepScreenshot(char const* name);

private:
    TempDir temp;
    std::filesystem::path previousFolder;
    int width;
    int height;
    std::vector<Uint32> pixels;
    mutable std::mutex soundMutex;
    std::vector<SoundID> sounds;
};

}  // namespace vorrak::testing
