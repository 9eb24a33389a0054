/*
 * Feeds OpenGL renderer names to chooseAutoRenderer as plain strings and checks both halves of the
 * answer: whether software drawing is chosen, and whether the reason is fit for the log.
 */
#include "graphics/renderer_choice.h"

#include <gtest/gtest.h>

namespace {

using vorrak::graphics::chooseAutoRenderer;

TEST(RendererChoice, SoftwareRasterisersGetTheSoftwareRendererRealCardsKeepOpenGL) {
    struct Case {
        char const* glRenderer;
        bool software;
    };
    // The Radeon row holds "LLVM 15.0.6" yet must stay false, so finding "LLVM" alone cannot
    // decide; the upper-case LLVMPIPE row fails if only the lower-case spelling is matched.
    Case const cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        {"Apple Software Renderer", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"Apple M1", false},
        {"", false},  // not known: nothing is changed on a guess
    };
    for (auto const& c : cases) {
        auto const choice = chooseAutoRenderer(c.glRenderer);
        EXPECT_EQ(choice.useSoftware, c.software) << c.glRenderer;
        EXPECT_FALSE(choice.reason.empty()) << c.glRenderer;
        // An empty name is found at position 0 of any string, so this check would prove nothing
        // for it; its exact reason is compared after the loop.
        if (*c.glRenderer) {
            EXPECT_NE(choice.reason.find(c.glRenderer), std::string::npos) << choice.reason;
        }
    }
    // The log says why nothing changed.
    EXPECT_EQ(chooseAutoRenderer("").reason, "OpenGL did not name its renderer; keeping OpenGL");
}

}  // namespace
