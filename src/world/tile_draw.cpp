// Drawing one tile: its background, then what the player may see of its
// foreground. Undiscovered traps, hidden treasure and secret doors must not give
// themselves away; unidentified traps and shrines show neutral sprites.
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;
}  // namespace

Texture* Tile::getBaseSprite() const {
    if ((getForegroundKind().getFlags() & TileFlag::DOOR) && (state & TileState::CONCEALED))
        return data1 < TileKind::backgroundCount ? TileKind::backgroundKinds[data1].getTexture() : nullptr;
    return background != bg::EMPTY ? getBackgroundKind().getTexture() : nullptr;
}

void Tile::draw(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light) const {
    auto const drawSprite = [&](Texture* texture) {
        // Into the renderer's tile batch when one is open, else drawn at once.
        if (texture) renderer.drawTile(texture, x, y, width, height, light);
    };
    TileKind const& foregroundKind = getForegroundKind();
    uint32_t const foregroundFlags = foregroundKind.getFlags();

    drawSprite(getBaseSprite());
    // A concealed door shows only the wall it poses as.
    if ((foregroundFlags & TileFlag::DOOR) && (state & TileState::CONCEALED)) return;
    if (foreground == fg::EMPTY) return;

    Texture* sprite = nullptr;
    if (hasFlag(TileFlag::SHRINE) && data2 == 0) {
        sprite = TileKind::foregroundKinds[fg::SHRINE_UNKNOWN].getTexture();
    } else if (foregroundFlags & TileFlag::TRAP) {
        if (state == 0)
            sprite = nullptr;  // not found yet
        else if (data1 == 0)
            sprite = ResourceManager::getTexture(ResourceManager::getTextureID("unknown_trap.png"));
        else
            sprite = foregroundKind.getTexture();
    } else if (foreground == fg::HIDDEN_TREASURE && state == 0) {
        sprite = nullptr;
    } else {
        sprite = foregroundKind.getTexture();
    }
    drawSprite(sprite);
}
