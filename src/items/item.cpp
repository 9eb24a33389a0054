#include "items/item.h"

Item::Item(ItemID id) : GameObject(GameObject::ITEM), id(id) {}

Item::Item(FileInputStream& stream) : GameObject(GameObject::ITEM) { deserialize(stream); }

void Item::serialize(vorrak::serialization::FileOutputStream& stream) const {
    GameObject::serialize(stream);
    stream.writeU16(id);
}

void Item::deserialize(FileInputStream& stream) {
    GameObject::deserialize(stream);
    id = stream.readU16();
}
