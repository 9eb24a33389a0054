/*
 * Removes and returns the last cell; the empty test comes first because back() needs an element.
 */
#include "world/position_stack.h"

#include "engine/log.h"

Position2D<short> PositionStack::pop() {
    if (cells.empty()) {
        writeLog(LogLevel::WARNING, "Trying to pop() an empty PositionStack!");
        return {0, 0};
    }
    Position2D<short> const top = cells.back();
    cells.pop_back();
    return top;
}
