#include "graphics/renderer.h"

Renderer* gameRenderer = nullptr;

Renderer::Renderer(int, int, bool, std::string const&, bool) {}
Renderer::~Renderer() = default;
void Renderer::setVideoMode(int, int, bool) {}
void Renderer::updateLogicalSize() {}
void Renderer::beginFrame() {}
void Renderer::endFrame() {}
void Renderer::takeScreenshot(std::filesystem::path const&) {}
void Renderer::renderToDisk(std::filesystem::path const&, std::function<void(Renderer&)> const&) {}
void Renderer::queueRenderToDisk(std::filesystem::path const&, std::function<void(Renderer&)>) {}
void Renderer::drawTexture(Texture*, float, float, float, float, vorrak::graphics::Colour const&, uint8_t, float) {}
void Renderer::drawTextureRect(Texture*, SDL_Rect const*, uint8_t, uint8_t, uint8_t, uint8_t) {}
void Renderer::drawTexturePart(Texture*, int, int, int, int, int, int, int, int, vorrak::graphics::Colour const&, uint8_t) {}
void Renderer::fillRect(SDL_Rect const*, uint8_t, uint8_t, uint8_t, uint8_t) {}
void Renderer::fillRectF(SDL_FRect const*, vorrak::graphics::Colour const&, uint8_t) {}
void Renderer::drawTileCursor(Position2D<short> const&, vorrak::graphics::Colour const&, uint8_t) {}
void Renderer::setCamera(float x, float y) { cameraX = x + 0.5f; cameraY = y + 0.5f; }
float Renderer::getViewLeft() const { return cameraX - getViewWidthInTiles() * 0.5f; }
float Renderer::getViewTop() const { return cameraY - getViewHeightInTiles() * 0.5f; }
float Renderer::getViewWidthInTiles() const { return static_cast<float>(width) / static_cast<float>(tileSize); }
float Renderer::getViewHeightInTiles() const { return static_cast<float>(height) / static_cast<float>(tileSize); }
void Renderer::setTileSize(int size) { tileSize = static_cast<uint8_t>(size); }
bool Renderer::isInView(int, int) const { return false; }
