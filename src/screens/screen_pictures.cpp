#include "screens/screen_pictures.h"

#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace vorrak::screens {

namespace {

Texture* picture(char const* path) { return ResourceManager::getTexture(ResourceManager::getTextureID(path)); }

void prepare(Texture* texture, int width, int height) {
    // The scaling the textures get now: read where the screens are made and the quality changes.
    SDL_ScaleMode const scaling = Texture::scalingNow();
    if (!texture || !texture->reserveKeptPicture(width, height, scaling)) return;
    // Made by the engine's workers, which stop (running what is queued) before the textures go.
    gameEngine->threadPool.enqueue([texture, width, height, scaling] { texture->makeReservedPicture(width, height, scaling); });
}

}  // namespace

SDL_Point menuLogoSize(int screenWidth) {
    return {static_cast<int>(static_cast<float>(screenWidth) * 0.66f),
            static_cast<int>(static_cast<float>(screenWidth) * 0.25f)};
}

void prepareScreenPictures() {
    if (!gameEngine || !gameRenderer) return;
    int const w = gameRenderer->getWidth();
    int const h = gameRenderer->getHeight();
    SDL_Point const logo = menuLogoSize(w);
    // The logo first: the menu comes right after start-up.
    prepare(picture("gamelogo.png"), logo.x, logo.y);
    prepare(picture("deathscreen.png"), w, h);
    prepare(picture("victoryscreen.png"), w, h);
}

void waitForMenuPicture() {
    if (!gameRenderer) return;
    SDL_Point const logo = menuLogoSize(gameRenderer->getWidth());
    if (Texture* texture = picture("gamelogo.png")) texture->waitForKeptPicture(logo.x, logo.y);
}

}  // namespace vorrak::screens
