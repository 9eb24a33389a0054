#include "creatures/damage_type.h"

#include <array>
#include <string_view>

#include "engine/resource_manager.h"

namespace {

// Sprites of the floating damage numbers, by damage kind.
constexpr std::array<std::string_view, DamageType::COUNT> particleSprites{
    "particles/damage_physical.png",   // PHYSICAL
    "particles/damage_magic.png",      // MAGIC
    "particles/damage_fire.png",       // FIRE
    "particles/damage_poison.png",     // POISON
    "particles/damage_lightning.png",  // LIGHTNING
    "particles/damage_cold.png",       // COLD
    "particles/damage_true.png",       // TRUE
};
static_assert(particleSprites.size() == 7);

}  // namespace

Texture* DamageType::getParticleTexture(uint8_t type) {
    std::string_view const sprite = type < COUNT ? particleSprites[type] : particleSprites[PHYSICAL];
    return ResourceManager::getTexture(ResourceManager::getTextureID(std::filesystem::path(sprite)));
}
