// An item lying on a level or carried (object kind 1). The world model needs
// its record and its place; the item subsystem gives it its kind, properties
// and drawing.
#pragma once

#include <cstdint>

#include "game/game_object.h"
#include "graphics/game_view.h"

using ItemID = uint16_t;

// The light map and the level view read items through ViewedItem; the defaults
// below stand until the item subsystem fills them in.
class Item : public GameObject, public vorrak::graphics::ViewedItem {
public:
    explicit Item(ItemID id);
    // An item read from its record.
    explicit Item(FileInputStream& stream);

    // The record: the object part, then the ItemID.
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;
    void render(Renderer&, int, int, int, int, vorrak::graphics::Colour const&, uint8_t) override {}

    ItemID getId() const override { return id; }
    uint8_t getItemType() const override { return 18; }  // OTHER
    int16_t getAttributeBonus(uint8_t) const override { return 0; }

private:
    ItemID id = 0;
};
