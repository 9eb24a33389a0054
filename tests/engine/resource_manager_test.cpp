// The texture registry: one id per path, dense ids, one warning per missing file.
#include "engine/resource_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "graphics/texture.h"
#include "support/test_support.h"

namespace vorrak::testing {
namespace {

class TextureRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        writeFile(dir / "graphics" / "icons" / "a.png", "not decoded here");
        writeFile(dir / "graphics" / "b.png", "not decoded here");
        ResourceManager::cleanUp();
    }
    void TearDown() override {
        ResourceManager::cleanUp();
        std::filesystem::current_path(previous);
    }
    TempDir dir;
    std::filesystem::path previous;
};

TEST_F(TextureRegistry, OneDenseIdPerPath) {
    uint32_t const a = ResourceManager::getTextureID("icons/a.png");
    uint32_t const b = ResourceManager::getTextureID("b.png");
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(ResourceManager::getTextureID("icons/a.png"), a);
    EXPECT_EQ(ResourceManager::getTextureID(std::filesystem::current_path() / "graphics" / "icons" / "a.png"), a);
    EXPECT_EQ(ResourceManager::textureCount(), 2u);

    EXPECT_EQ(ResourceManager::getTexture(2), nullptr);
    ASSERT_NE(ResourceManager::getTexture(1), nullptr);
    EXPECT_EQ(ResourceManager::getTexture(1)->getID(), 1u);
    EXPECT_EQ(ResourceManager::getTexture(1)->getPath(), (dir.path() / "graphics" / "b.png").string());

    ResourceManager::cleanUp();
    EXPECT_EQ(ResourceManager::textureCount(), 0u);
    EXPECT_EQ(ResourceManager::getTexture(0), nullptr);
    EXPECT_EQ(ResourceManager::getTextureID("b.png"), 0u) << "ids start again after the clean-up";
}

// What keeps a picture's record apart from the registry (the icons made
// ahead) asks whether the registry still holds it before using it.
TEST_F(TextureRegistry, HoldsOnlyTheRecordsItMade) {
    Texture* const a = ResourceManager::getTexture(ResourceManager::getTextureID("icons/a.png"));
    Texture* const b = ResourceManager::getTexture(ResourceManager::getTextureID("b.png"));
    EXPECT_TRUE(ResourceManager::holdsTexture(a));
    EXPECT_TRUE(ResourceManager::holdsTexture(b));
    Texture const stranger(dir / "graphics" / "b.png", 1);
    EXPECT_FALSE(ResourceManager::holdsTexture(&stranger)) << "a record of the same path and id, not the registry's";
    EXPECT_FALSE(ResourceManager::holdsTexture(nullptr));
}

TEST_F(TextureRegistry, MissingFileGetsAnIdAndOneWarning) {
    LogCapture log;
    uint32_t const id = ResourceManager::getTextureID("missing.png");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ResourceManager::getTextureID("missing.png"), id);
    EXPECT_NE(ResourceManager::getTexture(id), nullptr);
    auto const warnings = log.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "File does not exist: " + (dir.path() / "graphics" / "missing.png").string());
}

// The mouse cursor asks for its texture every frame: a working folder removed
// while the game runs gives the missing texture and one warning, not a recursion
// without end. An absolute path needs no working folder and is found as usual.
TEST_F(TextureRegistry, AnUnreadableWorkingFolderGivesTheMissingTextureOnce) {
    std::filesystem::create_directory(dir / "gone");
    std::filesystem::current_path(dir / "gone");
    std::filesystem::remove(dir / "gone");
    LogCapture log;
    uint32_t const id = ResourceManager::getTextureID("gui/cursor_hand.png");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ResourceManager::getTextureID("gui/cursor_hand.png"), id);
    ASSERT_NE(ResourceManager::getTexture(id), nullptr);
    std::filesystem::path const absolute = dir / "graphics" / "b.png";
    Texture* const b = ResourceManager::getTexture(ResourceManager::getTextureID(absolute));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPath(), absolute.string());
    auto const warnings = log.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("Unable to resolve texture path: graphics/gui/cursor_hand.png (")) << warnings[0];
}

// Every draw takes the registry's lock shared: registering a texture asks the
// disk and writes its warning outside the exclusive lock.
TEST_F(TextureRegistry, RegistrationLogsOutsideTheLock) {
    std::atomic<bool> readerWaited{false};
    vorrak::testing::setLogObserver([&](LogLevel, std::string const&) {
        auto reader = std::async(std::launch::async, [] { return ResourceManager::textureCount(); });
        if (reader.wait_for(std::chrono::seconds(2)) != std::future_status::ready) readerWaited = true;
    });
    uint32_t const id = ResourceManager::getTextureID("missing.png");
    vorrak::testing::setLogObserver({});
    EXPECT_EQ(ResourceManager::getTextureID("missing.png"), id);
    EXPECT_FALSE(readerWaited);
}

TEST_F(TextureRegistry, ConcurrentRegistrationGivesEachPathOneId) {
    std::vector<std::thread> threads;
    std::vector<std::vector<uint32_t>> seen(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) seen[static_cast<size_t>(t)].push_back(ResourceManager::getTextureID("p" + std::to_string(i) + ".png"));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ResourceManager::textureCount(), 50u);
    for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]);
}

}  // namespace
}  // namespace vorrak::testing
