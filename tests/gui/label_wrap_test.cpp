// A wrapped label draws exactly the lines it measured: its text breaks at the
// width asked for, not at the narrower width of the lines that came out.
#include <gtest/gtest.h>

#include "graphics/renderer.h"
#include "gui/label.h"
#include "gui_environment.h"

using vorrak::testing::GuiEnvironment;

TEST(LabelWrap, NothingIsDrawnBelowTheMeasuredLines) {
    GuiEnvironment env(800, 600);
    std::string const text = "Thanks to the tile artists who share their work, and to every tester.";
    for (int width = 90; width <= 400; width += 7) {
        Label label(text, 4);
        label.setWrapWidth(width);
        label.setPosition(10, 10);
        EXPECT_LE(label.getWidth(), width);
        env.frame([&](Renderer& renderer) { label.draw(renderer); });
        int const bottom = label.getY() + label.getHeight();
        bool drawnBelow = false;
        for (int y = bottom + 1; y < bottom + 40 && !drawnBelow; ++y) {
            for (int x = 10; x < 10 + width; ++x) {
                if (env.pixel(x, y).r > 100) {
                    drawnBelow = true;
                    break;
                }
            }
        }
        EXPECT_FALSE(drawnBelow) << "wrapped at " << width << ", measured " << label.getWidth() << " x " << label.getHeight();
        // And the lines really break there: nothing runs on to the right of the width.
        bool drawnRight = false;
        for (int y = 10; y < bottom && !drawnRight; ++y) {
            for (int x = 10 + width + 1; x < 10 + width + 60; ++x) {
                if (env.pixel(x, y).r > 100) {
                    drawnRight = true;
                    break;
                }
            }
        }
        EXPECT_FALSE(drawnRight) << "wrapped at " << width;
    }
}
