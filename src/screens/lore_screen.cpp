#include "screens/lore_screen.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "creatures/attribute_id.h"
#include "creatures/attribute_table.h"
#include "creatures/creature.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "game/game_object.h"
#include "game/save_game.h"
#include "graphics/light_map.h"
#include "graphics/renderer.h"
#include "gui/attribute_label.h"
#include "gui/buff_debuff_indicator.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "items/item.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::Creature;
using vorrak::graphics::Colour;

// The numbers a creature's lore shows, in this order.
constexpr std::array<AttributeID::Enum, 9> shownAttributes{
    AttributeID::MELEE_DAMAGE_BONUS, AttributeID::MELEE_HIT_CHANCE,      AttributeID::DODGE_CHANCE,
    AttributeID::SPELL_POWER,        AttributeID::POISON_RESISTANCE,     AttributeID::LIGHTNING_RESISTANCE,
    AttributeID::FIRE_RESISTANCE,    AttributeID::COLD_RESISTANCE,       AttributeID::MAGIC_RESISTANCE};

constexpr FontSize nameFont = 6;
constexpr FontSize loreHeadingFont = 5;
constexpr FontSize rowFont = 4;
constexpr Colour headingColour{255, 255, 0};
// Between the creature's list and the Back button below it, and the picture beside it.
constexpr int listGap = 16;

std::shared_ptr<Label> heading(char const* key) {
    auto label = std::make_shared<Label>(StringID(std::string_view(key)), loreHeadingFont);
    label->setColour(headingColour);
    return label;
}

}  // namespace

std::string LoreScreen::getTileName(Tile const& tile) {
    uint32_t const foregroundFlags = tile.getForegroundKind().getFlags();
    // A door-like tile not yet found is named as the wall it is drawn as; its
    // own background (the floor beneath) would give the secret away.
    if ((foregroundFlags & TileFlag::DOOR) && (tile.state & TileState::CONCEALED) &&
        tile.data1 < TileKind::backgroundCount) {
        return TileKind::backgroundKinds[tile.data1].getName();
    }
    std::string name = tile.getBackgroundKind().getName();
    if (tile.foreground == fg::EMPTY) return name;

    // A pit nobody has seen yet poses as plain floor; naming it would warn of it.
    if (foregroundFlags & TileFlag::HIDDEN_PIT) return name;

    std::string suffix;
    if (tile.isTrap()) {
        if (tile.state == 0) return name;  // not found: nothing there as far as anyone knows
        if (tile.data1 == 0) return name + " (" + ResourceManager::getString(StringID("[UNIDENTIFIED_TRAP]")) + ")";
        suffix = tile.getForegroundKind().getName();
    } else if (tile.isDoor()) {
        if (tile.state & TileState::CONCEALED) return name;
        suffix = tile.getForegroundKind().getName();
    } else if (tile.foreground == fg::HIDDEN_TREASURE) {
        if ((tile.state & 1) == 0) return name;
        suffix = tile.getForegroundKind().getName();
    } else if (tile.hasFlag(TileFlag::SHRINE) && tile.data2 == 0) {
        // As it is drawn: which god's altar this is only shows once identified.
        suffix = TileKind::foregroundKinds[fg::SHRINE_UNKNOWN].getName();
    } else {
        suffix = tile.getForegroundKind().getName();
    }
    return name + " (" + suffix + ")";
}

LoreScreen::LoreScreen(Level& level, Position2D<short> const& position) : GameState(true) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    SaveGame* game = SaveGame::getCurrent();

    auto back = std::make_shared<Button>(StringID("[BUTTON_BACK]"), SDLK_c);
    back->setSize(200, 50);
    back->centerOn(w - 200 - 20, h - 50 - 20, true);
    back->setOnClick([this] { close(); });
    addComponent(back);

    // The tile in the light it had when the screen opened.
    Tile const* tile = &level.getTileConst(position);
    Colour const light = game ? game->getLightMap().getLight(position) : Colour(255, 255, 255);
    auto picture = std::make_shared<Image>([tile, light](Renderer& renderer, SDL_Rect const& r) {
        tile->draw(renderer, r.x, r.y, r.w, r.h, light);
    });
    picture->setSize(128, 128);
    picture->setPosition(60, 60);
    addComponent(picture);

    auto tileName = std::make_shared<Label>(getTileName(*tile), nameFont);
    tileName->setPosition(5, 5);
    addComponent(tileName);

    auto const items = level.getItemsAt(position);
    if (!items.empty()) {
        auto caption = std::make_shared<Label>(StringID("[ITEMS]"), nameFont);
        caption->setPosition(5, 200);
        addComponent(caption);
        auto list = std::make_shared<ScrollableComponentList>();
        int const top = caption->getY() + caption->getHeight();
        list->setPosition(5, top);
        list->setSize(float(w / 3), float(h - top - 64));
        for (auto const& item : items) list->addComponent(std::make_shared<vorrak::GUI::ItemButton>(item));
        addComponent(list);
    }

    auto const creatures = level.getCreaturesAt(position);
    if (creatures.empty()) return;
    std::shared_ptr<Creature> const creature = creatures.front();

    int const nameX = w / 2 - 50;
    auto name = std::make_shared<Label>(creature->getName(), nameFont);
    name->setPosition(nameX, 5);
    addComponent(name);

    auto sprite = std::make_shared<Image>([creature](Renderer& renderer, SDL_Rect const& r) {
        creature->drawSprite(renderer, r.x, r.y, r.w, r.h, Colour(255, 255, 255), 255);
    });
    sprite->setSize(96, 96);
    sprite->centerOn(nameX + w / 4, name->getY() + name->getHeight(), true);
    addComponent(sprite);
    int const spriteBottom = sprite->getY() + sprite->getHeight();

    bool known = true;
    if (creature->getType() == GameObject::MONSTER) {
        auto const player = game ? game->getCurrentPlayer() : nullptr;
        known = player && player->knowsCreature(*creature);
    }
    if (!known) {
        name->setText("???");
        auto hint = std::make_shared<Label>(StringID("[NEED_MORE_LORE]"), rowFont);
        hint->setPosition(nameX + 16, spriteBottom + 64);
        addComponent(hint);
        auto icon = std::make_shared<Image>(attributeDefinitions[AttributeID::LORE_GAIN].icon);
        icon->setSize(96, 96);
        icon->centerOn(sprite->getX(), hint->getY() + hint->getHeight(), true);
        addComponent(icon);
    } else {
        // The rows first: where the list goes depends on how tall they are.
        std::vector<std::shared_ptr<GUIComponent>> rows;
        std::vector<bool> fullWidth;
        auto const addRow = [&](std::shared_ptr<GUIComponent> row, bool wide) {
            rows.push_back(std::move(row));
            fullWidth.push_back(wide);
        };
        addRow(heading("[CHARACTER_ATTRIBUTES]"), false);
        addRow(std::make_shared<vorrak::GUI::DamageRangeLabel>(true, creature.get(), rowFont), true);
        for (AttributeID::Enum attribute : shownAttributes)
            addRow(std::make_shared<AttributeLabel>(attribute, creature.get(), rowFont), true);
        addRow(std::make_shared<Label>(" ", loreHeadingFont), false);
        addRow(heading("[TRAITS]"), false);
        size_t const traitsHeading = rows.size() - 1;
        for (uint8_t id = 0; id < TraitID::COUNT; ++id) {
            if (creature->getTraitLevel(TraitID::Enum(id)) == 0) continue;
            addRow(std::make_shared<Label>(traitDefinitions[id].getName(), rowFont), true);
        }

        // The list shows a row while the rows down to it fit its height, and
        // draws each row one row lower than that sum; so the list ends a tallest
        // row above the Back button, and shows the traits' first row (or their
        // heading alone) only when its height passes the rows down to that one.
        int tallest = 0;
        int throughFirstTrait = 0;
        size_t const firstTrait = std::min(traitsHeading + 1, rows.size() - 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            tallest = std::max(tallest, rows[i]->getHeight());
            if (i <= firstTrait) throughFirstTrait += rows[i]->getHeight();
        }
        int const listEnd = back->getY() - listGap - tallest;
        int top = spriteBottom;
        if (listEnd - top <= throughFirstTrait) {
            // A low window: the picture stands left of the list instead of over
            // it, and the list starts under the name.
            top = name->getY() + name->getHeight();
            sprite->setPosition(nameX - listGap - sprite->getWidth(), top);
        }
        auto list = std::make_shared<ScrollableComponentList>();
        list->setPosition(nameX, top);
        list->setSize(float(w / 2 - 64), float(std::max(listEnd - top, 0)));
        for (size_t i = 0; i < rows.size(); ++i) {
            if (fullWidth[i]) rows[i]->setWidth(list->getWidth());
            list->addComponent(rows[i]);
        }
        addComponent(list);
    }

    auto effects = std::make_shared<vorrak::GUI::BuffDebuffIndicator>();
    effects->setSize(64, float(h));
    effects->setPosition(w - 64 - 5, 40);
    effects->setCreature(creature);
    addComponent(effects);
}

LoreScreen::~LoreScreen() = default;

namespace vorrak::GameStates {

void openLoreScreen(Level& level, Position2D<short> const& position) {
    if (!gameEngine || level.getSize() <= 0) return;
    gameEngine->pushState(std::make_shared<LoreScreen>(level, level.wrap(position)));
}

}  // namespace vorrak::GameStates
