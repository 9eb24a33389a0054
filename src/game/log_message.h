// One line of the message log: its final text and colour. A line never changes
// after it is made and is held by shared pointer, so a reader may keep it while
// the log grows.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/colour.h"

class LogMessage {
public:
    LogMessage(std::string const& text, vorrak::graphics::Colour const& colour) : text(text), colour(colour) {}
    LogMessage(std::string const& text, uint8_t r, uint8_t g, uint8_t b) : text(text), colour(r, g, b) {}

    std::string const& getText() const { return text; }
    vorrak::graphics::Colour const& getColour() const { return colour; }

private:
    std::string const text;
    vorrak::graphics::Colour const colour;
};
