// A playable character's quick bar: four rows of ten entries, the row shown,
// and the row to return to while a held key shows another one. Item entries
// refer to items in the owner's backpack and are saved as backpack indices.
//
// Changes come from the game thread and the widget's drawing reads (and steps
// the row); every change takes the frame lock, under which drawing runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "game/serialization.h"
#include "gui/quickbar_slot.h"

class Inventory;
class Item;

class QuickBarData {
public:
    static constexpr size_t ROWS = 4;
    static constexpr size_t SLOTS_PER_ROW = 10;
    // A new hero's bar keeps the examine-tile ability in the last entry of
    // its first row; the starting kit fills the entries before it.
    static constexpr size_t EXAMINE_TILE_SLOT = SLOTS_PER_ROW - 1;

    // Entry n (0..9) of the current row; of the given row (0..3). Not tested.
    QuickBarSlot& getSlot(size_t n) { return slots[row][n]; }
    QuickBarSlot& getSlotInRow(size_t n, unsigned inRow) { return slots[inRow][n]; }
    QuickBarSlot const& getSlotInRow(size_t n, unsigned inRow) const { return slots[inRow][n]; }

    uint8_t getRow() const { return row; }
    // Keeps the lowest two bits: 4 selects row 0, 255 row 3.
    void setRow(unsigned value);

    // Clears every entry of the current row equal to `entry`, then puts a copy
    // of it at n; n above 9 changes nothing.
    void assign(size_t n, QuickBarSlot const& entry);
    // Empties every entry of all four rows that refers to the item.
    void removeItem(std::shared_ptr<Item> const& item);

    // The record: row, saved-row flag (and row), then the 40 entries (kind 0
    // empty, 1 item with its backpack index, 2 spell). `backpack` is the
    // owner's inventory, null for a character without one.
    void serialize(vorrak::serialization::FileOutputStream& stream, Inventory const* backpack) const;
    // Reads the record into a freshly built bar (CorruptFileError on a row,
    // backpack index or spell outside what the game can hold).
    void deserialize(FileInputStream& stream, Inventory const* backpack);

    // The widget reads and writes this directly.
    std::optional<uint8_t> savedRow;

private:
    std::array<std::array<QuickBarSlot, SLOTS_PER_ROW>, ROWS> slots{};
    uint8_t row = 0;
};
