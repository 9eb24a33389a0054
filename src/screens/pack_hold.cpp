#include "screens/pack_hold.h"

#include <algorithm>

#include "items/inventory.h"
#include "items/item.h"

namespace vorrak::GameStates {

bool packHolds(Inventory const& inventory, std::shared_ptr<Item> const& item, int units) {
    // A stack counts at least one, as a count of 0 still is the thing itself.
    return item && inventory.contains(item) && std::max<int>(item->getCount(), 1) >= units;
}

bool packHoldsOrWears(Inventory const& inventory, std::shared_ptr<Item> const& item) {
    if (!item) return false;
    auto const& worn = inventory.getEquipmentSlots();
    return inventory.contains(item) || std::find(worn.begin(), worn.end(), item) != worn.end();
}

}  // namespace vorrak::GameStates
