// Start-up's last loading step decodes the pictures that screens stretch over
// the window, so that the first frame of those screens does not.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/loading_steps.h"
#include "engine/resource_manager.h"
#include "graphics/texture.h"
#include "screen_support.h"

namespace {

class ScreenPictures : public vorrak::testing::RealAssetsTest {};

TEST_P(ScreenPictures, TheLastLoadingStepDecodesTheMenuAndEndOfRunPictures) {
    auto const steps = vorrak::loadingSteps();
    auto const last = std::find_if(steps.begin(), steps.end(), [](auto const& step) { return step.percent == 100; });
    ASSERT_NE(last, steps.end());
    ASSERT_NE(last->run, nullptr);
    ResourceManager::releaseAllTextures();
    last->run();
    for (char const* path : {"gamelogo.png", "deathscreen.png", "victoryscreen.png"}) {
        Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID(path));
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_TRUE(picture->isLoaded()) << path;
        EXPECT_EQ(picture->getWidth() > 64, true) << path << " is the real picture, not the stand-in";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenPictures, ::testing::Values(std::pair{1024, 768}));

}  // namespace
