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

// Keys of the kinds' shown names, by damage kind.
constexpr std::array<char const*, DamageType::COUNT> nameKeys{
    "[DAMAGE_TYPE_PHYSICAL]", "[DAMAGE_TYPE_MAGIC]",     "[DAMAGE_TYPE_FIRE]", "[DAMAGE_TYPE_POISON]",
    "[DAMAGE_TYPE_LIGHTNING]", "[DAMAGE_TYPE_COLD]", "[DAMAGE_TYPE_TRUE]",
};

}  // namespace

Texture* DamageType::getParticleTexture(uint8_t type) {
    std::string_view const sprite = type < COUNT ? particleSprites[type] : particleSprites[PHYSICAL];
    return ResourceManager::getTexture(ResourceManager::getTextureID(std::filesystem::path(sprite)));
}

char const* DamageType::getNameKey(uint8_t type) { return nameKeys[type < COUNT ? type : uint8_t(PHYSICAL)]; }

std::string const& DamageType::getName(uint8_t type) { return ResourceManager::getString(StringID(getNameKey(type))); }
