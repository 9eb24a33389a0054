/*
 * Changes the quick bar's entries and moves them to and from a saved game. Each function here that
 * changes the bar holds the frame lock while it does so; serialize takes no lock of its own. The
 * two record functions mirror each other field by field, so a change to the order or width of a
 * write needs the same change in the read. Items are saved as backpack positions, so the backpack
 * has to be filled before deserialize runs.
 */
#include "gui/quickbar_data.h"

#include <mutex>
#include <string>

#include "ability/spell_id.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "items/inventory.h"
#include "items/item.h"

namespace {
constexpr uint8_t KIND_EMPTY = 0;
constexpr uint8_t KIND_ITEM = 1;
constexpr uint8_t KIND_SPELL = 2;
}  // namespace

void QuickBarData::setRow(unsigned value) {
    std::lock_guard lock(vorrak::frameLock());
    // The mask keeps row a valid index, which getSlot relies on without a test: 6 becomes 2.
    row = static_cast<uint8_t>(value & 3u);
}

void QuickBarData::assign(size_t n, QuickBarSlot const& entry) {
    if (n >= SLOTS_PER_ROW) return;
    std::lock_guard lock(vorrak::frameLock());
    // Clearing comes before the write, or the new copy at n would be wiped too. An empty entry
    // matches nothing here, so assigning one just empties slot n.
    for (QuickBarSlot& slot : slots[row]) {
        if (slot == entry) slot.clear();
    }
    slots[row][n] = entry;
}

void QuickBarData::removeItem(std::shared_ptr<Item> const& item) {
    // An empty pointer would match every entry without a live item.
    if (!item) return;
    std::lock_guard lock(vorrak::frameLock());
    for (auto& entries : slots) {
        for (QuickBarSlot& slot : entries) {
            // A spell entry yields a null item, which cannot equal the non-null one, so spells
            // stay.
            if (slot.getItem() == item) slot.clear();
        }
    }
}

void QuickBarData::serialize(vorrak::serialization::FileOutputStream& stream, Inventory const* backpack) const {
    stream.writeU8(row);
    stream.writeU8(savedRow ? 1 : 0);
    if (savedRow) stream.writeU8(*savedRow);
    for (auto const& entries : slots) {
        for (QuickBarSlot const& slot : entries) {
            if (slot.isEmpty()) {
                stream.writeU8(KIND_EMPTY);
            } else if (auto item = slot.getItem()) {
                int const index = backpack ? backpack->indexOf(item) : -1;
                // The index has one byte in the record. An item that is not found, or that sits at
                // 256 and would wrap to 0, is written as empty, which keeps the following entries
                // in step for the reader.
                if (index < 0 || index > 255) {
                    stream.writeU8(KIND_EMPTY);
                    writeLogf(LogLevel::WARNING, "Failed to serialize quickbar slot item: {}", logExcerpt(item->getName()));
                } else {
                    stream.writeU8(KIND_ITEM);
                    stream.writeU8(static_cast<uint8_t>(index));
                }
            } else if (auto spell = slot.getSpell()) {
                stream.writeU8(KIND_SPELL);
                stream.writeU16(*spell);
            }
        }
    }
}

void QuickBarData::deserialize(FileInputStream& stream, Inventory const* backpack) {
    std::lock_guard lock(vorrak::frameLock());
    uint8_t const storedRow = stream.readU8();
    if (storedRow > 3) stream.corrupt("quick bar row " + std::to_string(storedRow));
    row = storedRow;
    savedRow.reset();
    if (stream.readU8() != 0) {
        uint8_t const saved = stream.readU8();
        if (saved > 3) stream.corrupt("quick bar saved row " + std::to_string(saved));
        savedRow = saved;
    }
    for (auto& entries : slots) {
        for (QuickBarSlot& slot : entries) {
            slot.clear();
            uint8_t const kind = stream.readU8();
            // Any kind other than item or spell leaves the entry as just cleared.
            if (kind == KIND_ITEM) {
                uint8_t const index = stream.readU8();
                if (!backpack) stream.corrupt("quick bar item on a character without a backpack");
                if (index >= backpack->getBackpackSize()) {
                    stream.corrupt("quick bar item at backpack slot " + std::to_string(index));
                }
                // The entry holds the item weakly, so an empty pointer stored here simply reads as
                // an empty entry.
                slot.setItem(backpack->getBackpackSlot(index));
            } else if (kind == KIND_SPELL) {
                uint16_t const spell = stream.readU16();
                if (spell >= vorrak::ability::SpellID::COUNT) stream.corrupt("quick bar spell " + std::to_string(spell));
                slot.setSpell(vorrak::ability::SpellID::Enum(spell));
            }
        }
    }
    if (stream.hasReadPastEnd()) stream.corrupt("quick bar record cut short");
}
