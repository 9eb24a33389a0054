// The main of every test program: GoogleTest's, once the program has the
// headless SDL drivers it is tested with (no display, no sound device), unless
// whoever runs it chose others. Set here and not only in ctest's environment,
// so a test program run by hand, or by any other runner, needs no variables.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
