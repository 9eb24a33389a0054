#include "screens/enchant_weapon_screen.h"

#include <algorithm>

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_pacing.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "screens/item_choice_face.h"
#include "screens/pack_hold.h"

namespace vorrak::GameStates {

namespace {

using W = WeaponEnchantment;

constexpr FontSize enchantWeaponTitleFont = 5;
constexpr FontSize previewFont = 4;
constexpr int margin = 20;
constexpr vorrak::graphics::Colour craftedColour{255, 140, 0};

// By gem, in id order from the amber on: amber, diamond, emerald, jade, moonstone, onyx,
// opal, ruby, sapphire, tiger eye, topaz, turquoise.
constexpr WeaponEnchantment gemBrands[] = {
    W::DEADLY, W::TRUE_STRIKE, W::POISON,       W::DRAGON_SLAYER, W::GLOWING,  W::VAMPYRIC,
    W::HOLY,   W::FLAMING,     W::FREEZING,     W::DEMON_SLAYER,  W::SHOCKING, W::ARCANE,
};
static_assert(std::size(gemBrands) == 12, "one brand for each of the twelve gems");

// A weapon the dialog may brand: a melee weapon whose kind carries no brand of
// its own (a brand given earlier by a gem does not count, so it can be replaced).
bool enchantable(Item const& item) {
    return item.getType() == ItemType::MELEE_WEAPON && !item.getDefinition().hasProperty(ItemProperty::ENCHANTMENT);
}

std::string brandText(WeaponEnchantment brand) {
    std::string_view const name = weaponEnchantmentNames[size_t(brand)];
    return ResourceManager::getString(StringID(fmt::format("[{}]", name))) + "\n" +
           ResourceManager::getString(StringID(fmt::format("[{}_DESCRIPTION]", name)));
}

}  // namespace

WeaponEnchantment EnchantWeapon::brandOfGem(ItemID gem) {
    if (gem < ItemKind::GEM_AMBER || gem >= ItemKind::GEM_AMBER + ItemID(std::size(gemBrands))) {
        writeLogf(LogLevel::WARNING, "Tried to enchant weapon with invalid gem: {}", gem);
        return W::FLAMING;
    }
    return gemBrands[gem - ItemKind::GEM_AMBER];
}

EnchantWeapon::EnchantWeapon(Creatures::Player& player, std::shared_ptr<Item> gem) : GameState(true) {
    ability::SpellProfile const* profile = ability::SpellProfile::getSpellProfile(ability::SpellID::ENCHANT_WEAPON);
    ItemChoice choice;
    choice.title = std::make_shared<Label>(profile ? profile->getName() : std::string(), enchantWeaponTitleFont);
    choice.confirmText = StringID("[OK_BUTTON]");
    choice.onConfirm = [this, &player, gem] {
        if (!selectedWeapon) return;
        enchant(player, gem, selectedWeapon);
        close();
    };
    choice.listWidth = float(MouseCursor::getScreenWidth()) * 0.5f;
    // The backpack first, then the main hand, then a weapon carried in the off hand.
    choice.items = player.findItems(enchantable);
    if (auto main = player.getEquippedItem(ItemType::MELEE_WEAPON); main && enchantable(*main)) choice.items.push_back(main);
    if (auto off = player.getEquippedItem(ItemType::SHIELD); off && enchantable(*off)) choice.items.push_back(off);
    choice.onMark = [this, gem](std::shared_ptr<Item> const& weapon) {
        selectedWeapon = weapon;
        if (!weapon) {
            brandLabel->setText(std::string());
            return;
        }
        brandLabel->setText(brandText(brandOfGem(gem ? gem->getId() : 0)));
        // Half the screen, but never past its right edge.
        int const w = MouseCursor::getScreenWidth();
        brandLabel->setWrapWidth(std::min(w / 2, w - brandLabel->getX() - margin));
    };
    // The gem in the backpack, the weapon there or in a hand.
    choice.held = [&player, gem](std::shared_ptr<Item> const& weapon) {
        return packHolds(player.getInventory(), gem) && packHoldsOrWears(player.getInventory(), weapon);
    };
    choiceFace = addItemChoice(*this, choice, itemButtons);
    confirmButton = choiceFace.confirmButton;
    abortButton = choiceFace.abortButton;

    brandLabel = std::make_shared<Label>(std::string(), previewFont);
    brandLabel->setPosition(choiceFace.list->getX() + choiceFace.list->getWidth(), choiceFace.list->getY());
    addComponent(brandLabel);
}

EnchantWeapon::~EnchantWeapon() = default;

void EnchantWeapon::update() {
    if (!choiceFace.followPack()) updateChangedNothing();
}

void EnchantWeapon::enchant(Creatures::Player& player, std::shared_ptr<Item> gem, std::shared_ptr<Item> const& weapon) {
    if (!gem || !weapon) return;
    player.removeOneItem(gem);
    // Presence of the key is the brand; FLAMING is its value 0.
    weapon->setProperty(ItemProperty::ENCHANTMENT, int16_t(brandOfGem(gem->getId())));
    Creatures::logMessage(formatTranslated("[CHARACTER_CRAFTED_ITEM]", weapon->getName()), craftedColour);
    presentation().playSound(SOUND_METAL);
    player.loseRemainingEnergy(false);
}

}  // namespace vorrak::GameStates
