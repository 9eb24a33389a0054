// Sprites: every row of the sprite table is either a committed tile (with a
// few operations) or one of the generated styles below.
#include "sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace vorrak::assets {

namespace {

// Scales brightness and keeps alpha. Factors above 1 lighten, capped at 255: 200 * 1.5 stops at
// 255.
Rgba shade(Rgba c, float f) {
    auto ch = [f](int v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * f), 0, 255)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// t = 0 gives a and t = 1 gives b, alpha included; 100 to 200 at 0.25 is 125. t is not clamped, so
// callers keep it between 0 and 1.
Rgba mixColour(Rgba a, Rgba b, float t) {
    auto ch = [t](int x, int y) { return static_cast<std::uint8_t>(x + (y - x) * t); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Small deterministic noise from a position and a seed.
float noise(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 374761393u) ^ (static_cast<std::uint32_t>(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    // Both 0 and 1 can occur, so code that turns the result into an array index must allow for
    // exactly 1. The same position and seed give the same value on every run.
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// A bare word in the table is stored as "1", so the fallback applies only when the key is missing
// altogether.
std::string arg(SpriteRow const& row, std::string const& key, std::string const& fallback = {}) {
    auto it = row.args.find(key);
    return it == row.args.end() ? fallback : it->second;
}

// Initials of a sprite name: "MONSTER_LURKING_HORROR" gives "LH".
std::string initials(std::string const& label) {
    // Expects a name whose prefix parseSpriteTable has already removed; with MONSTER_ still in
    // front, the result would be "ML".
    std::string out;
    std::istringstream in(label);
    std::string word;
    while (std::getline(in, word, '_'))
        if (!word.empty() && out.size() < 2) out += word[0];
    // A single word gives its first two letters, so "ORC" becomes "OR".
    if (out.size() == 1 && label.size() > 1) out += label[1];
    return out;
}

bool insideShape(std::string const& shape, float x, float y, float w, float h) {
    // Coordinates relative to the centre, running from -1 to 1 across the picture, so the same
    // limits work for every size.
    float const nx = (x - w / 2) / (w / 2), ny = (y - h / 2) / (h / 2);
    if (shape == "circle") return nx * nx + ny * ny <= 0.92f;
    if (shape == "diamond") return std::abs(nx) + std::abs(ny) <= 1.0f;
    // Straight sides down to just below the middle, then an ellipse that closes the bottom.
    if (shape == "shield") return ny < 0.1f ? std::abs(nx) <= 0.86f && ny >= -0.9f : nx * nx + (ny + 0.1f) * (ny + 0.1f) * 1.3f <= 0.74f;
    // The sum cuts off the corners: at the top limit of 0.86, |nx| may reach only 0.64.
    if (shape == "hex") return std::abs(ny) <= 0.86f && std::abs(nx) * 0.5f + std::abs(ny) * 0.5f <= 0.75f;
    // rounded square
    float const ax = std::max(0.0f, std::abs(nx) - 0.7f), ay = std::max(0.0f, std::abs(ny) - 0.7f);
    // The corners start at 0.7 and are rounded with radius 0.2, whose square is 0.04. Unknown
    // shape names end up here too.
    return ax * ax + ay * ay <= 0.04f && std::abs(nx) <= 0.92f && std::abs(ny) <= 0.92f;
}

// The generic sprite: a coloured shape with a dark edge and a short label. uiGlyph also falls back
// to it for a glyph it does not know.
Image badge(SpriteRow const& row) {
    Rgba const base = parseColour(arg(row, "colour", "808080"));
    std::string const shape = arg(row, "shape", "round");
    Image img(row.width, row.height);
    float const w = static_cast<float>(row.width), h = static_cast<float>(row.height);
    std::uint32_t const seed = hashText(row.path);
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x) {
            if (!insideShape(shape, x + 0.5f, y + 0.5f, w, h)) continue;
            // An edge pixel is inside the shape while at least one of its four direct neighbours
            // is outside.
            bool const edge = !insideShape(shape, x - 0.5f, y + 0.5f, w, h) || !insideShape(shape, x + 1.5f, y + 0.5f, w, h) ||
                              !insideShape(shape, x + 0.5f, y - 0.5f, w, h) || !insideShape(shape, x + 0.5f, y + 1.5f, w, h);
            // Light falls from the top left: the factor drops from about 1.25 there to about 0.75
            // at the bottom right, with a little grain of up to 0.04 either way.
            float const light = 1.25f - 0.5f * (x + y) / (w + h) + 0.08f * (noise(x, y, seed) - 0.5f);
            img.at(x, y) = edge ? shade(base, 0.35f) : shade(base, light);
        }
    std::string label = arg(row, "label");
    if (label.empty()) label = initials(row.name);
    // The starting size depends on the width, then shrinks until the label leaves six pixels free
    // or scale 1 is reached. Two letters on a 32-pixel badge stay at scale 2, because 22 is within
    // 26.
    int scale = row.width >= 64 ? 3 : (row.width >= 32 && label.size() <= 2 ? 2 : 1);
    while (scale > 1 && textWidth(label, scale) > row.width - 6) --scale;
    int const tw = textWidth(label, scale);
    drawOutlinedText(img, label, (row.width - tw) / 2, (row.height - 7 * scale) / 2, scale, {255, 250, 235, 255});
    return img;
}

Image floorTile(SpriteRow const& row, bool wall) {
    Rgba const base = parseColour(arg(row, "colour", "707070"));
    // Rows that share a `seed` argument get the same grain; without one, the path makes each tile
    // its own.
    std::uint32_t const seed = hashText(arg(row, "seed", row.path));
    Image img(row.width, row.height);
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x) {
            // Coarse noise in 2x2 blocks with fainter noise per pixel on top, so the surface is
            // mottled and not merely speckled.
            float f = 0.85f + 0.25f * noise(x / 2, y / 2, seed) + 0.06f * noise(x, y, seed + 7);
            if (wall) {
                int const course = y / 8;
                // Bricks are 16 wide and 8 high, and every second course is shifted by half a
                // brick. At x = 8, y = 8 the course is 1 and bx = (8 + 8) % 16 = 0, the left end
                // of a brick.
                int const bx = (x + (course % 2) * 8) % 16;
                bool const mortar = y % 8 == 7 || bx == 15;
                bool const highlight = y % 8 == 0 || bx == 0;
                // The last noise call takes the course and the brick number instead of the pixel,
                // so a whole brick shares one brightness.
                f = mortar ? 0.45f : (highlight ? f * 1.18f : f * (0.9f + 0.15f * noise(course, (x + (course % 2) * 8) / 16, seed)));
            } else {
                // A faint checkerboard of 16-pixel squares. The next test darkens about three
                // pixels in a hundred as specks.
                int const cell = ((x / 16) + (y / 16)) % 2;
                f *= cell ? 0.95f : 1.02f;
                if (noise(x, y, seed + 3) > 0.97f) f *= 0.7f;
            }
            img.at(x, y) = shade(base, f);
            img.at(x, y).a = 255;
        }
    return img;
}

Image waterTile(SpriteRow const& row) {
    Rgba const base = parseColour(arg(row, "colour", "2050a0"));
    std::uint32_t const seed = hashText(row.path);
    Image img(row.width, row.height);
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x) {
            // The inner sine shifts each row by up to four pixels, which bends the crests. One
            // wave is about 16 pixels wide.
            float const wave = std::sin((x + 4 * std::sin(y * 0.4f)) * 0.39f + y * 0.2f);
            float f = 0.9f + 0.12f * wave + 0.05f * noise(x, y, seed);
            img.at(x, y) = shade(base, f);
            img.at(x, y).a = 255;
        }
    return img;
}

// A raised plate with light top and left borders and dark bottom and right ones. uiGlyph and the
// empty equipment slot in renderSprite draw on top of it.
Image panel(SpriteRow const& row) {
    Rgba const base = parseColour(arg(row, "colour", "3a3450"));
    Image img(row.width, row.height);
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x) {
            // The face fades from 1.1 at the top to about 0.8 at the bottom.
            float f = 1.1f - 0.3f * y / row.height;
            if (x < 2 || y < 2) f = 1.5f;
            // Tested after the light border, so the dark side wins in the two corners where they
            // meet.
            if (x >= row.width - 2 || y >= row.height - 2) f = 0.45f;
            img.at(x, y) = shade(base, f);
            img.at(x, y).a = 255;
        }
    std::string const label = arg(row, "label");
    if (!label.empty()) {
        int scale = row.height >= 64 ? 2 : 1;
        drawOutlinedText(img, label, (row.width - textWidth(label, scale)) / 2, (row.height - 7 * scale) / 2, scale,
                         {230, 220, 190, 255});
    }
    return img;
}

// One branch per shape, painted on a transparent picture. Most sizes are shares of the width and
// height, so the shapes grow with the sprite.
Image particle(SpriteRow const& row) {
    Rgba const c = parseColour(arg(row, "colour", "ffffff"));
    std::string const shape = arg(row, "shape", "glow");
    Image img(row.width, row.height);
    float const w = static_cast<float>(row.width), h = static_cast<float>(row.height), cx = w / 2, cy = h / 2;
    std::uint32_t const seed = hashText(row.path);
    // Paints a round glow whose core is partly white. With power 1, a pixel halfway out gets alpha
    // 127 and one tenth white. A higher power makes the glow fall off faster.
    auto soft = [&](float radius, Rgba colour, float power) {
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                float const d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
                // Besides limiting the circle, this keeps the base of pow above zero.
                if (d >= 1) continue;
                float const a = std::pow(1 - d, power);
                Rgba const p = mixColour(colour, {255, 255, 255, 255}, std::max(0.0f, 0.6f - d));
                img.blend(x, y, {p.r, p.g, p.b, static_cast<std::uint8_t>(255 * a)});
            }
    };
    // Must come before the shape, since it overwrites pixels while the shapes blend over them.
    if (row.args.count("backdrop")) {
        // A dark square behind the picture, as the other ability icons have.
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                bool const edge = x == 0 || y == 0 || x == row.width - 1 || y == row.height - 1;
                img.at(x, y) = edge ? Rgba{70, 64, 80, 255} : Rgba{24, 22, 30, 255};
            }
    }
    if (shape == "glow") {
        soft(w / 2, c, 1.2f);
    } else if (shape == "ring") {
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                float const d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / (w / 2);
                // Brightest at three quarters of the radius and gone one sixth to either side, so
                // the band runs from about 0.58 to 0.92.
                float const a = std::max(0.0f, 1 - std::abs(d - 0.75f) * 6);
                img.blend(x, y, {c.r, c.g, c.b, static_cast<std::uint8_t>(255 * a)});
            }
    } else if (shape == "star") {
        // Four lines through the centre, 45 degrees apart, make eight rays. The diagonal ones are
        // shorter and thinner.
        for (int k = 0; k < 4; ++k) {
            float const ang = k * 3.14159f / 4;
            float const len = (k % 2 ? 0.3f : 0.48f) * w;
            img.drawLine(cx - std::cos(ang) * len, cy - std::sin(ang) * len, cx + std::cos(ang) * len, cy + std::sin(ang) * len,
                         k % 2 ? 1.5f : 2.5f, c);
        }
        soft(w / 4, c, 1.0f);
    } else if (shape == "bolt") {
        // A projectile pointing up (the game turns it toward the target).
        for (int y = 0; y < row.height; ++y) {
            float const t = static_cast<float>(y) / h;
            // Half the width of this row. It grows towards the bottom and tapers over the last
            // quarter; the factor (1 - t) * 4 is exactly 1 at t = 0.75, so there is no step in the
            // outline.
            float const r = (0.08f + 0.3f * t) * w * (t < 0.75f ? 1.0f : (1 - t) * 4);
            for (int x = 0; x < row.width; ++x) {
                float const d = std::abs(x + 0.5f - cx);
                // d is never negative, so d < r also means that r is above zero and the division
                // is valid.
                if (d < r) img.blend(x, y, mixColour(c, {255, 255, 255, 255}, std::max(0.0f, 0.7f - d / r)));
            }
        }
    } else if (shape == "arrow") {
        Rgba const shaft = parseColour(arg(row, "shaft", "8a6a40"));
        img.drawLine(cx, h * 0.2f, cx, h * 0.92f, 2, shaft);
        // The head is a triangle of eight rows, each one pixel wider than the row above and
        // centred on the shaft.
        for (int y = 0; y < 8; ++y) img.fillRect(static_cast<int>(cx - y / 2.0f), static_cast<int>(h * 0.06f) + y, y + 1, 1, c);
        img.drawLine(cx - 3, h * 0.8f, cx, h * 0.7f, 1.5f, {220, 220, 220, 255});
        img.drawLine(cx + 3, h * 0.8f, cx, h * 0.7f, 1.5f, {220, 220, 220, 255});
    } else if (shape == "quiver" || shape == "diagonal") {
        // Arrows pointing to the upper right: one for a shot, three for a bundle.
        Rgba const shaft = parseColour(arg(row, "shaft", "a07a48"));
        int const count = shape == "quiver" ? 3 : 1;
        for (int k = 0; k < count; ++k) {
            // Spreads the arrows evenly around the middle: -0.16, 0 and 0.16 of the width for
            // three, and 0 for a single one. Adding it to both x and y moves them across the
            // direction of flight.
            float const off = (k - (count - 1) / 2.0f) * w * 0.16f;
            float const x0 = w * 0.14f + off, y0 = h * 0.86f + off, x1 = w * 0.8f + off, y1 = h * 0.2f + off;
            img.drawLine(x0, y0, x1, y1, 1.6f, shaft);
            // Head: a small filled triangle at the tip.
            float const tx = x1 + 2.5f, ty = y1 - 2.5f;
            img.drawLine(tx, ty, tx - 5.5f, ty + 0.8f, 1.8f, c);
            img.drawLine(tx, ty, tx - 0.8f, ty + 5.5f, 1.8f, c);
            img.fillCircle(tx - 1.8f, ty + 1.8f, 1.8f, c);
            // Fletching.
            img.drawLine(x0 + 1, y0 - 1, x0 - 2.5f, y0 - 4.5f, 1.3f, {235, 230, 220, 255});
            img.drawLine(x0 + 1, y0 - 1, x0 + 4.5f, y0 + 2.5f, 1.3f, {235, 230, 220, 255});
        }
    } else if (shape == "cloud") {
        // Seven faint puffs. Their alpha of at most 120 adds up where they overlap, which makes
        // the middle denser. The second noise argument keeps the random values for x, y and radius
        // apart.
        for (int k = 0; k < 7; ++k) {
            float const px = cx + (noise(k, 1, seed) - 0.5f) * w * 0.5f, py = cy + (noise(k, 2, seed) - 0.5f) * h * 0.5f;
            float const r = w * (0.18f + 0.12f * noise(k, 3, seed));
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x) {
                    float const d = std::hypot(x + 0.5f - px, y + 0.5f - py) / r;
                    if (d < 1) img.blend(x, y, {c.r, c.g, c.b, static_cast<std::uint8_t>(120 * (1 - d))});
                }
        }
    } else if (shape == "drop") {
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                float const nx = (x + 0.5f - cx) / (w * 0.3f), ny = (y + 0.5f - h * 0.62f) / (h * 0.3f);
                // Below the centre this is a round bowl. Above it the sides close in evenly: half
                // the width is 0.55 at ny = -0.5, and the tip lies near -1.11.
                bool const in = ny > 0 ? nx * nx + ny * ny <= 1 : std::abs(nx) <= 1 + ny * 0.9f && ny > -1.3f;
                // White is mixed in towards the upper left as a highlight.
                if (in) img.blend(x, y, mixColour(c, {255, 255, 255, 255}, std::max(0.0f, -nx * 0.4f - ny * 0.2f)));
            }
    } else if (shape == "skull") {
        // Cranium, then jaw, then the eye sockets, which have to come last to stay visible.
        img.fillCircle(cx, cy - h * 0.08f, w * 0.32f, c);
        img.fillRect(static_cast<int>(cx - w * 0.18f), static_cast<int>(cy + h * 0.12f), static_cast<int>(w * 0.36f),
                     static_cast<int>(h * 0.18f), c);
        img.fillCircle(cx - w * 0.12f, cy - h * 0.06f, w * 0.08f, {40, 10, 10, 255});
        img.fillCircle(cx + w * 0.12f, cy - h * 0.06f, w * 0.08f, {40, 10, 10, 255});
    } else if (shape == "swirl") {
        // Dots along a spiral of almost two turns (12 radians). They get larger outwards while
        // their alpha falls from 255 to about 102.
        for (int k = 0; k < 160; ++k) {
            float const t = k / 160.0f, ang = t * 12.0f, r = t * w * 0.46f;
            img.fillCircle(cx + std::cos(ang) * r, cy + std::sin(ang) * r, 1.2f + t * 1.5f,
                           {c.r, c.g, c.b, static_cast<std::uint8_t>(255 * (1 - t * 0.6f))});
        }
    } else if (shape == "shards") {
        for (int k = 0; k < 8; ++k) {
            // Evenly spaced directions, each turned by up to one radian, so the splinters look
            // irregular but come out the same every time.
            float const ang = k * 0.785f + noise(k, 0, seed);
            img.drawLine(cx, cy, cx + std::cos(ang) * w * 0.45f, cy + std::sin(ang) * h * 0.45f, 2, c);
        }
        soft(w / 3, c, 1.5f);
    } else {  // "number": a small backdrop for floating damage numbers
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                float const nx = (x + 0.5f - cx) / (w * 0.45f), ny = (y + 0.5f - cy) / (h * 0.3f);
                float const d = nx * nx + ny * ny;
                // d is already a squared distance, so squaring it again keeps the middle nearly
                // flat and lets the alpha drop close to the rim. Halfway out along x, d is 0.25
                // and the alpha is still 187.
                if (d < 1) img.blend(x, y, {c.r, c.g, c.b, static_cast<std::uint8_t>(200 * (1 - d * d))});
            }
    }
    return img;
}

Image screenPicture(SpriteRow const& row) {
    Rgba const top = parseColour(arg(row, "colour", "302040"));
    Rgba const bottom = parseColour(arg(row, "colour2", "05050a"));
    Image img(row.width, row.height);
    std::uint32_t const seed = hashText(row.path);
    bool const transparent = row.args.count("transparent") != 0;  // lettering only, laid over other pictures
    // With `transparent` set the loop does not run at all and the picture stays at alpha 0 behind
    // the lettering.
    for (int y = 0; y < row.height && !transparent; ++y)
        for (int x = 0; x < row.width; ++x) {
            Rgba p = mixColour(top, bottom, static_cast<float>(y) / row.height);
            p = shade(p, 0.92f + 0.12f * noise(x / 3, y / 3, seed));
            p.a = 255;
            img.at(x, y) = p;
        }
    std::string const label = arg(row, "label");
    if (!label.empty()) {
        // Grows while the next size still fits 90 percent of the width and 60 percent of the
        // height. Five letters on a 320x200 picture reach scale 9: they take 261 pixels, and scale
        // 10 would need 290 of the 288 allowed.
        int scale = 1;
        while (textWidth(label, scale + 1) <= row.width * 9 / 10 && 7 * (scale + 1) <= row.height * 6 / 10) ++scale;
        int const tw = textWidth(label, scale);
        // labely: where the lettering's middle lies, as a share of the height
        // (the middle by default); end-of-run screens keep theirs below their text.
        float const middle = std::stof(arg(row, "labely", "0.5"));
        int const x = (row.width - tw) / 2, y = static_cast<int>(row.height * middle) - 7 * scale / 2;
        Rgba const ink = parseColour(arg(row, "ink", "f0d890"));
        if (transparent) {
            // A thick dark outline and a shadow, so the letters read over any picture.
            int const t = std::max(2, scale / 3);
            // Reaches two pixels further to the right and downwards than to the left and up; that
            // surplus is the shadow.
            for (int dy = -t; dy <= t + 2; ++dy)
                for (int dx = -t; dx <= t + 2; ++dx) drawText(img, label, x + dx, y + dy, scale, {24, 12, 20, 255});
            // A darker copy stays in place and the bright one goes a third of a font pixel higher,
            // so a dark lower lip shows under each stroke. Below scale 3 the shift is 0 and the
            // bright copy covers it.
            drawText(img, label, x, y, scale, shade(ink, 0.7f));
            drawText(img, label, x, y - scale / 3, scale, ink);
        } else {
            drawOutlinedText(img, label, x, y, scale, ink);
        }
    }
    return img;
}

// Interface symbols, chosen by the `glyph` argument. Some scale with the picture, while others,
// such as the torch, anvil and table, use fixed coordinates up to about 30 and so suit 32-pixel
// pictures; parts that fall outside are clipped.
Image uiGlyph(SpriteRow const& row) {
    std::string const glyph = arg(row, "glyph");
    // In this function `colour` is the ink, but panel() reads it as the plate's fill. The copy
    // swaps in the `panel` colour and drops the label, which panel() would otherwise print.
    SpriteRow backing = row;
    backing.args["colour"] = arg(row, "panel", "3a3450");
    backing.args.erase("label");
    Rgba const c = parseColour(arg(row, "colour", "ffffff"));
    Image img(row.width, row.height);
    float const w = static_cast<float>(row.width), h = static_cast<float>(row.height);
    if (glyph == "frame") {
        // One loop draws all four sides, using i both as column and as row. at() does no bounds
        // check, so the picture must be at least as high as it is wide.
        for (int i = 0; i < row.width; ++i)
            for (int t = 0; t < 2; ++t) {
                // Leaves the middle third of each side open, so only corner brackets remain.
                bool const corner = i < w / 3 || i >= w * 2 / 3;
                if (!corner) continue;
                img.at(i, t) = img.at(i, row.height - 1 - t) = c;
                img.at(t, i) = img.at(row.width - 1 - t, i) = c;
            }
    } else if (glyph == "crosshair") {
        // The four strokes stop at 38 and restart at 62 percent, which keeps the aiming point
        // clear.
        img.drawLine(w / 2, 2, w / 2, h * 0.38f, 2, c);
        img.drawLine(w / 2, h * 0.62f, w / 2, h - 2, 2, c);
        img.drawLine(2, h / 2, w * 0.38f, h / 2, 2, c);
        img.drawLine(w * 0.62f, h / 2, w - 2, h / 2, 2, c);
        for (int k = 0; k < 64; ++k) {
            float const a = k * 6.2832f / 64;
            img.blend(static_cast<int>(w / 2 + std::cos(a) * w * 0.3f), static_cast<int>(h / 2 + std::sin(a) * h * 0.3f), c);
        }
    } else if (glyph == "pointer") {
        // An arrow pointer with its tip at the top left, dark outline, light body.
        static constexpr float poly[][2] = {{1, 1}, {1, 23}, {7, 17.5f}, {11.5f, 27}, {15.5f, 25}, {11, 16}, {19, 16}};
        // Even-odd test: counts the outline edges that a ray to the right crosses, and an odd
        // count means inside.
        auto inside = [&](float px, float py) {
            bool in = false;
            int const n = static_cast<int>(std::size(poly));
            for (int i = 0, j = n - 1; i < n; j = i++) {
                float const xi = poly[i][0], yi = poly[i][1], xj = poly[j][0], yj = poly[j][1];
                // The first half of the condition also rules out horizontal edges, for which the
                // division by yj - yi would fail.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
        };
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                float const px = x + 0.5f, py = y + 0.5f;
                if (inside(px, py)) {
                    bool const edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
                    img.at(x, y) = edge ? Rgba{30, 22, 16, 255} : shade(c, 1.0f - 0.25f * y / h);
                }
            }
    } else if (glyph == "up" || glyph == "down") {
        Image base = panel(backing);
        img = base;
        for (int y = 0; y < row.height / 2; ++y) {
            // y counts rows from the tip, and each row is wider than the one before. In a 32-pixel
            // picture "up" runs down from row 8 to 23, and "down" runs up from row 24 to 9.
            int const yy = glyph == "up" ? row.height / 4 + y : row.height * 3 / 4 - y;
            img.fillRect(row.width / 2 - y * 3 / 4, yy, y * 3 / 2 + 1, 1, c);
        }
    } else if (glyph == "close") {
        img = panel(backing);
        img.drawLine(w * 0.28f, h * 0.28f, w * 0.72f, h * 0.72f, w / 8, c);
        img.drawLine(w * 0.72f, h * 0.28f, w * 0.28f, h * 0.72f, w / 8, c);
    } else if (glyph == "check") {
        img = panel(backing);
        img.drawLine(w * 0.22f, h * 0.52f, w * 0.42f, h * 0.74f, w / 7, c);
        img.drawLine(w * 0.42f, h * 0.74f, w * 0.8f, h * 0.26f, w / 7, c);
    } else if (glyph == "cross") {
        img = panel(backing);
        img.drawLine(w * 0.25f, h * 0.25f, w * 0.75f, h * 0.75f, w / 7, c);
        img.drawLine(w * 0.75f, h * 0.25f, w * 0.25f, h * 0.75f, w / 7, c);
    } else if (glyph == "flag") {
        img = Image(row.width, row.height, {240, 240, 240, 255});
        img.fillRect(row.width * 2 / 5, 0, row.width / 5, row.height, {200, 16, 46, 255});
        img.fillRect(0, row.height * 2 / 5, row.width, row.height / 5, {200, 16, 46, 255});
    } else if (glyph == "compass") {
        img.fillCircle(w / 2, h / 2, w * 0.46f, {60, 50, 40, 230});
        img.fillCircle(w / 2, h / 2, w * 0.40f, {200, 180, 130, 255});
        for (int k = 0; k < 4; ++k) {
            float const a = k * 1.5708f;
            // With y growing downwards, the fourth direction (270 degrees) points up, so the red
            // needle marks the top.
            Rgba const pc = k == 3 ? Rgba{190, 30, 30, 255} : Rgba{50, 40, 30, 255};
            img.drawLine(w / 2, h / 2, w / 2 + std::cos(a) * w * 0.38f, h / 2 + std::sin(a) * h * 0.38f, w / 10, pc);
        }
        img.fillCircle(w / 2, h / 2, w * 0.06f, {250, 240, 200, 255});
    } else if (glyph == "figures") {
        // At least one figure, also when the text is not a number; n is a divisor below.
        int const n = std::max(1, std::atoi(arg(row, "count", "2").c_str()));
        // Head and shoulders keep together whatever the number: each figure is sized
        // by its share of the width (neighbours may touch), never taller than the picture.
        float const size = std::min(1.6f * w / n, h);
        float const shoulders = h * 0.5f + size * 0.28f;
        for (int k = 0; k < n; ++k) {
            float const x = w * (k + 0.5f) / n;
            // Later figures are lighter and are painted over their left neighbour, which keeps
            // touching figures apart.
            Rgba const col = shade(c, 0.7f + 0.3f * k / n);
            img.fillCircle(x, shoulders - size * 0.48f, size * 0.16f, col);
            img.fillCircle(x, shoulders, size * 0.3f, col);
        }
    } else if (glyph == "chest") {
        // A wooden chest with metal bands; open ones show their gold.
        Rgba const wood = c, band = parseColour(arg(row, "band", "b0a070")), dark = shade(wood, 0.45f);
        bool const open = row.args.count("open") != 0;
        // The sides follow the picture's width, but the top edge is fixed. An open chest starts
        // three pixels lower to make room for its raised lid.
        int const x0 = 4, x1 = row.width - 5, top = open ? 14 : 11, bottom = row.height - 6;
        // A dark box one pixel larger on each side goes first, and the wood painted over it leaves
        // the outline.
        img.fillRect(x0 - 1, top - 1, x1 - x0 + 3, bottom - top + 3, dark);
        img.fillRect(x0, top, x1 - x0 + 1, bottom - top + 1, wood);
        for (int y = top + 3; y < bottom; y += 4) img.fillRect(x0, y, x1 - x0 + 1, 1, shade(wood, 0.8f));
        img.fillRect(x0, top + 1, x1 - x0 + 1, 2, band);
        img.fillRect(x0 + 3, top, 2, bottom - top + 1, band);
        img.fillRect(x1 - 4, top, 2, bottom - top + 1, band);
        // `open` is tested before `teeth`, so a row with both gets the open chest with gold.
        if (open) {
            img.fillRect(x0, top - 8, x1 - x0 + 1, 6, shade(wood, 0.7f));
            img.fillRect(x0 - 1, top - 9, x1 - x0 + 3, 1, dark);
            for (int k = 0; k < 7; ++k) img.fillCircle(x0 + 4 + k * 3.2f, top + 1.5f, 2.2f, {240, 200, 60, 255});
        } else if (row.args.count("teeth")) {
            // A chest that bites: the lid raised on a row of teeth, eyes in the dark.
            img.fillRect(x0, top - 7, x1 - x0 + 1, 4, shade(wood, 1.15f));
            img.fillRect(x0 - 1, top - 8, x1 - x0 + 3, 1, dark);
            img.fillRect(x0, top - 3, x1 - x0 + 1, 3, {40, 10, 14, 255});
            // Upper teeth every three pixels, with the lower ones shifted by one so that the rows
            // interlock.
            for (int x = x0 + 1; x < x1; x += 3) {
                img.fillRect(x, top - 3, 2, 2, {240, 235, 220, 255});
                img.fillRect(x + 1, top - 1, 2, 1, {240, 235, 220, 255});
            }
            // The eyes are painted after the teeth because they share the same rows and would
            // otherwise be covered.
            img.fillRect(x0 + 5, top - 3, 2, 1, {255, 60, 40, 255});
            img.fillRect(x1 - 6, top - 3, 2, 1, {255, 60, 40, 255});
        } else {
            img.fillRect(x0, top - 4, x1 - x0 + 1, 4, shade(wood, 1.15f));
            img.fillRect(x0 - 1, top - 5, x1 - x0 + 3, 1, dark);
            img.fillRect(row.width / 2 - 2, top + 2, 4, 5, {200, 190, 120, 255});
            img.fillRect(row.width / 2 - 1, top + 4, 2, 2, {40, 30, 20, 255});
        }
    } else if (glyph == "torch" || glyph == "candle") {
        // A wooden torch or a wax candle; lit ones carry a flame and a glow.
        bool const lit = row.args.count("lit") != 0;
        if (glyph == "torch") {
            img.drawLine(10, 28, 19, 12, 3.2f, {110, 70, 35, 255});
            img.drawLine(10.5f, 27, 18.5f, 12.5f, 1.2f, {150, 100, 55, 255});
            img.fillCircle(19.5f, 11.5f, 3.2f, {90, 60, 40, 255});
        } else {
            img.fillRect(13, 14, 6, 14, {235, 225, 200, 255});
            img.fillRect(13, 14, 2, 14, {250, 245, 230, 255});
            img.fillRect(11, 27, 10, 2, {170, 150, 110, 255});
            img.fillRect(15, 11, 1, 3, {60, 50, 40, 255});
        }
        // The centre of the flame, placed just above the torch head or the wick.
        float const fx = glyph == "torch" ? 20.0f : 15.5f, fy = glyph == "torch" ? 7.0f : 8.0f;
        if (lit) {
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x) {
                    // The glow reaches 11 pixels and fades outwards. It is blended before the
                    // flame, whose opaque circles then stay clean.
                    float const d = std::hypot(x + 0.5f - fx, y + 0.5f - fy) / 11.0f;
                    if (d < 1) img.blend(x, y, {255, 200, 90, static_cast<std::uint8_t>(90 * (1 - d))});
                }
            // Three circles, each smaller, brighter and higher than the last, form the pointed
            // flame.
            img.fillCircle(fx, fy + 1, 3.0f, {255, 140, 30, 255});
            img.fillCircle(fx, fy - 1, 2.0f, {255, 200, 60, 255});
            img.fillCircle(fx, fy - 3, 1.0f, {255, 240, 150, 255});
        } else if (glyph == "torch") {
            // An unlit torch shows a charred tip where the flame would be.
            img.fillCircle(fx, fy + 3, 2.2f, {60, 40, 30, 255});
        }
    } else if (glyph == "anvil") {
        Rgba const iron = c, dark = shade(c, 0.5f);
        // Body, horn, waist and foot, with a light line along the top and dark ones below and at
        // the right end.
        img.fillRect(5, 9, 22, 6, iron);
        img.fillRect(2, 9, 4, 3, iron);
        img.fillRect(11, 15, 10, 7, shade(iron, 0.85f));
        img.fillRect(8, 22, 16, 5, iron);
        img.fillRect(5, 8, 22, 1, shade(iron, 1.4f));
        img.fillRect(8, 27, 16, 1, dark);
        img.fillRect(26, 9, 1, 6, dark);
    } else if (glyph == "bookcase") {
        Rgba const wood = c, dark = shade(c, 0.45f);
        img.fillRect(2, 0, row.width - 4, row.height, dark);
        img.fillRect(3, 0, row.width - 6, row.height, wood);
        static constexpr Rgba spines[] = {{150, 40, 40, 255}, {40, 70, 140, 255}, {50, 120, 60, 255}, {150, 120, 50, 255}, {100, 60, 120, 255}};
        std::uint32_t const seed = hashText(row.path);
        for (int shelf = 0; shelf < 2; ++shelf) {
            int const y0 = 2 + shelf * 15;
            int x = 5;
            // Fills the shelf from the left with books until less than a book's space is left. The
            // noise depends on the path, the shelf and the book number, so each bookcase keeps its
            // own row of books.
            for (int k = 0; x < row.width - 6; ++k) {
                // Widths are 2 to 4 pixels and heights 9 to 12. This w hides the picture width
                // declared above.
                int const w = 2 + static_cast<int>(noise(k, shelf, seed) * 2.5f);
                int const h = 9 + static_cast<int>(noise(k, shelf + 7, seed) * 3);
                // Subtracting the height makes all the books stand on the same shelf line. The
                // factor 4.99 keeps the index at 4 or less even when the noise is exactly 1.
                img.fillRect(x, y0 + 12 - h, w, h, spines[static_cast<int>(noise(k, shelf + 3, seed) * 4.99f)]);
                x += w + 1;
            }
            img.fillRect(3, y0 + 12, row.width - 6, 2, shade(wood, 0.7f));
        }
    } else if (glyph == "table") {
        Rgba const wood = c;
        img.fillRect(3, 16, 26, 4, wood);
        img.fillRect(3, 15, 26, 1, shade(wood, 1.3f));
        img.fillRect(5, 20, 3, 10, shade(wood, 0.7f));
        img.fillRect(24, 20, 3, 10, shade(wood, 0.7f));
        // Flasks of three colours.
        static constexpr Rgba fluids[] = {{200, 60, 200, 255}, {60, 200, 90, 255}, {70, 120, 230, 255}};
        for (int k = 0; k < 3; ++k) {
            float const fx = 9.0f + k * 7.0f;
            // Translucent glass first, then a smaller opaque disc of fluid, which leaves a pale
            // rim.
            img.fillCircle(fx, 11.5f, 3.2f, {220, 230, 240, 200});
            img.fillCircle(fx, 12.0f, 2.4f, fluids[k]);
            img.fillRect(static_cast<int>(fx) - 1, 5, 2, 4, {220, 230, 240, 220});
        }
    } else if (glyph == "gauge") {
        // A bag of food or a water skin: a round body with a neck.
        img.fillCircle(w / 2, h * 0.6f, w * 0.36f, shade(c, 0.4f));
        img.fillCircle(w / 2, h * 0.6f, w * 0.32f, c);
        img.fillRect(static_cast<int>(w * 0.4f), static_cast<int>(h * 0.12f), static_cast<int>(w * 0.2f), static_cast<int>(h * 0.22f), shade(c, 0.8f));
        img.fillCircle(w * 0.42f, h * 0.5f, w * 0.08f, {255, 255, 255, 120});
    } else {
        return badge(row);
    }
    return img;
}

// Frees the figure of an icon from its square: the thin frame near the edge and
// the dark ground around the figure become transparent, so the picture is a shape
// that can be drawn as a silhouette (perk pictures show black on a coloured face).
void cutOut(Image& img) {
    // A picture no more than six pixels wide or high lies entirely within this margin and is
    // cleared completely.
    int const ring = 3;  // the icons' outer margin and their one-pixel frame
    // Marks pixels that have been taken, so each enters the work list at most once and the fill
    // comes to an end.
    std::vector<char> seen(img.pixels.size(), 0);
    std::vector<std::pair<int, int>> open;
    auto take = [&](int x, int y) {
        char& mark = seen[static_cast<std::size_t>(y) * img.width + x];
        if (mark) return;
        mark = 1;
        img.at(x, y) = {0, 0, 0, 0};
        open.emplace_back(x, y);
    };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (x < ring || y < ring || x >= img.width - ring || y >= img.height - ring) take(x, y);
    // The ground: dark or transparent pixels reachable from the edge.
    while (!open.empty()) {
        auto const [x, y] = open.back();
        open.pop_back();
        // Spreads to the four direct neighbours only, so the fill does not slip through a diagonal
        // gap in an outline.
        for (auto const& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            int const nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
            Rgba const& p = img.at(nx, ny);
            // The brightest channel decides, so a dark but saturated colour can survive: (60, 0,
            // 0) stays and (40, 40, 40) goes. Dark areas enclosed by brighter pixels are not
            // reached and stay as well.
            if (p.a < 128 || std::max({p.r, p.g, p.b}) <= 40) take(nx, ny);
        }
    }
}

Image makeSheet(Image const& frame, int w, int h) {
    // A row of square frames: facing up, right, down, left, each as a step and a
    // standing frame. Right and left mirror each other; steps bob one pixel.
    int const side = h;
    // The frame is stretched to a square, whatever its proportions were.
    Image const standing = scaleNearest(frame, side, side);
    Image const mirrored = flipHorizontal(standing);
    Image sheet(w, h);
    for (int f = 0; f < w / side; ++f) {
        // Two frames per facing: 0 and 1 face up, 2 and 3 right, 4 and 5 down, 6 and 7 left. Only
        // the left pair is mirrored; up and down reuse the standing picture.
        int const facing = f / 2;
        bool const step = f % 2 == 0;
        // Moving up by one pixel cuts off the top row, which paste drops as it lies outside the
        // sheet.
        sheet.paste(facing == 3 ? mirrored : standing, f * side, step ? -1 : 0);
    }
    return sheet;
}

}  // namespace

// Reads tab-separated rows of path, width, height and source, and stops at the first bad one. Rows
// are appended to `rows`, so those read before an error remain in it.
bool parseSpriteTable(std::filesystem::path const& path, std::vector<SpriteRow>& rows, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::istringstream fields(line);
        std::string col;
        while (std::getline(fields, col, '\t')) cols.push_back(col);
        if (cols.size() < 4) {
            error = path.string() + ":" + std::to_string(lineNumber) + ": expected path, width, height, source";
            return false;
        }
        SpriteRow row;
        row.path = cols[0];
        row.width = std::atoi(cols[1].c_str());
        row.height = std::atoi(cols[2].c_str());
        // Text that is not a number reads as 0 and is caught here. The renderers divide by these
        // sizes and depend on their being positive.
        if (row.width <= 0 || row.height <= 0 || row.width > 2048 || row.height > 2048) {
            error = path.string() + ":" + std::to_string(lineNumber) + ": bad size";
            return false;
        }
        std::istringstream words(cols[3]);
        // The first word of the fourth column is the source, and the remaining words are its
        // arguments.
        words >> row.source;
        std::string word;
        while (words >> word) {
            // "hflip" is stored as "1" and "tint=ff0000" as key and value. Only the first '='
            // splits, and a repeated key keeps its last value.
            auto const eq = word.find('=');
            if (eq == std::string::npos)
                row.args[word] = "1";
            else
                row.args[word.substr(0, eq)] = word.substr(eq + 1);
        }
        // Labels may carry spaces as underscores in the table.
        if (row.args.count("label")) std::replace(row.args["label"].begin(), row.args["label"].end(), '_', ' ');
        std::string stem = std::filesystem::path(row.path).stem().string();
        // The first match ends the search, so SPELL_SCHOOL_ must stand before SPELL_; the other
        // way round, SPELL_SCHOOL_FIRE would become SCHOOL_FIRE.
        for (char const* prefix : {"MONSTER_", "SPELL_SCHOOL_", "SPELL_", "TRAIT_", "PERK_", "ATTRIBUTE_", "FOREGROUND_", "BACKGROUND_", "ITEM_"})
            if (stem.rfind(prefix, 0) == 0) {
                stem = stem.substr(std::char_traits<char>::length(prefix));
                break;
            }
        row.name = stem;
        rows.push_back(std::move(row));
    }
    return true;
}

// Loads a tile or runs a generator, then brings the result to the size of the row. Tile operations
// run in the order of the code below, not in the order written in the table. A failure returns an
// empty image with `error` set.
Image renderSprite(SpriteRow const& row, std::filesystem::path const& assetDir, std::string& error) {
    Image img;
    std::string const& src = row.source;
    if (src.rfind("tile:", 0) == 0) {
        img = readPng(assetDir / "tiles" / src.substr(5), error);
        if (img.empty()) return img;
        // Comes before the tint, which adds 40 to each channel and could lift the dark ground
        // above the limit cutOut looks for.
        if (row.args.count("cutout")) cutOut(img);
        if (row.args.count("hflip")) img = flipHorizontal(img);
        // Only the base tile is tinted; the layers added next keep their own colours.
        if (row.args.count("tint")) tint(img, parseColour(row.args.at("tint")));
        if (row.args.count("over")) {
            // Layers stacked in the order given, e.g. a body, then armour, then a weapon.
            std::istringstream layers(row.args.at("over"));
            for (std::string layer; std::getline(layers, layer, ',');) {
                Image const top = readPng(assetDir / "tiles" / layer, error);
                // One layer that cannot be read fails the whole sprite.
                if (top.empty()) return {};
                img.paste(scaleNearest(top, img.width, img.height), 0, 0);
            }
        }
        if (row.args.count("part")) {
            // One quarter of a tree two tiles wide and high; four tiles make it whole.
            std::string const part = row.args.at("part");
            // The tile is doubled and then cut into quarters, so each part has the tile's own size
            // again.
            Image const big = scaleNearest(img, img.width * 2, img.height * 2);
            // E picks the right half and S the lower one. Anything else means left and top, so
            // "NW" starts at (0, 0).
            int const ox = part.find('E') != std::string::npos ? img.width : 0;
            int const oy = part.find('S') != std::string::npos ? img.height : 0;
            Image quarter(img.width, img.height);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) quarter.at(x, y) = big.at(ox + x, oy + y);
            img = quarter;
        }
        if (row.args.count("frame")) {
            // Icons share one look: a dark square with a coloured edge behind the
            // picture (pictures with their own background simply cover it).
            Rgba const edge = parseColour(row.args.at("frame"));
            // The edge is drawn before the picture is pasted, so opaque picture pixels at the
            // border cover it.
            Image framed(img.width, img.height, {26, 24, 32, 255});
            for (int i = 0; i < img.width; ++i) framed.at(i, 0) = framed.at(i, img.height - 1) = edge;
            for (int j = 0; j < img.height; ++j) framed.at(0, j) = framed.at(img.width - 1, j) = edge;
            framed.paste(img, 0, 0);
            img = framed;
        }
        if (row.args.count("grey")) {
            // Pictures the game tints (trait icons take their trait's colour): light
            // greys keep the figure readable under any tint, dark ground stays dark.
            for (Rgba& p : img.pixels) {
                float const l = 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
                // Black becomes 20, a brightness of 100 becomes 160, and from about 168 upwards
                // everything is white.
                auto const v = static_cast<std::uint8_t>(std::min(255.0f, l * 1.4f + 20.0f));
                p.r = p.g = p.b = v;
            }
        }
        if (row.args.count("slot")) {
            // An empty equipment slot: the item's outline, faint, on a dark panel.
            SpriteRow backing = row;
            // Replaces all the arguments, so panel() sees the slot colour and none of the item's
            // own, such as a label.
            backing.args = {{"colour", "2e2a3a"}};
            Image slot = panel(backing);
            // Brought to the final size here, which leaves nothing for the resize at the end of
            // this branch to do.
            Image const shape = scaleNearest(img, row.width, row.height);
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x)
                    if (shape.at(x, y).a > 128) slot.blend(x, y, {120, 116, 140, 150});
            img = slot;
        }
        if (row.args.count("tiled")) {
            // A scene: the tile repeated over the picture, the named sprites large in
            // the middle, and darkened edges.
            Image scene(row.width, row.height);
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x) scene.at(x, y) = img.at(x % img.width, y % img.height);
            std::vector<Image> figures;
            if (row.args.count("centre")) {
                std::istringstream names(row.args.at("centre"));
                for (std::string name; std::getline(names, name, ',');) {
                    Image const fig = readPng(assetDir / "tiles" / name, error);
                    if (fig.empty()) return {};
                    figures.push_back(scaleNearest(fig, fig.width * 2, fig.height * 2));
                }
            }
            // The starting position counts 64 pixels per figure, which centres the group when the
            // tiles are 32 wide and doubled. The loop then advances by each figure's real width.
            int x = (row.width - 64 * static_cast<int>(figures.size())) / 2;
            for (Image const& fig : figures) {
                scene.paste(fig, x, (row.height - fig.height) / 2);
                x += fig.width;
            }
            for (int y = 0; y < row.height; ++y)
                for (int x2 = 0; x2 < row.width; ++x2) {
                    float const dx = std::abs(x2 + 0.5f - row.width / 2.0f) / (row.width / 2.0f);
                    float const dy = std::abs(y + 0.5f - row.height / 2.0f) / (row.height / 2.0f);
                    // Taking the larger of the two distances makes the darkening follow the
                    // rectangular border instead of a circle.
                    float const d = std::max(dx, dy);
                    // Begins at 70 percent of the way out and reaches a factor of about 0.52 at
                    // the border.
                    if (d > 0.7f) scene.at(x2, y) = shade(scene.at(x2, y), 1.0f - (d - 0.7f) * 1.6f);
                    scene.at(x2, y).a = 255;
                }
            img = scene;
        }
        // A row eight times as wide as it is high is an animation strip. A picture that already
        // has the full width, such as a finished scene, is not turned into frames.
        if (row.width == 8 * row.height && img.width != row.width)
            img = makeSheet(img, row.width, row.height);
        else if (img.width != row.width || img.height != row.height)
            img = scaleNearest(img, row.width, row.height);
    } else if (src == "gen:badge") {
        img = badge(row);
    } else if (src == "gen:floor") {
        img = floorTile(row, false);
    } else if (src == "gen:wall") {
        img = floorTile(row, true);
    } else if (src == "gen:water") {
        img = waterTile(row);
    } else if (src == "gen:panel") {
        img = panel(row);
    } else if (src == "gen:particle") {
        img = particle(row);
    } else if (src == "gen:screen") {
        img = screenPicture(row);
    } else if (src == "gen:ui") {
        img = uiGlyph(row);
    } else {
        error = "unknown source '" + src + "'";
        return {};
    }
    // The generators know nothing of strips, so a single square frame is rendered by a second call
    // and replaces the wide picture. That call does not recurse again, because its width equals
    // its height.
    if (row.width == 8 * row.height && src.rfind("gen:", 0) == 0) {
        SpriteRow one = row;
        one.width = row.height;
        img = makeSheet(renderSprite(one, assetDir, error), row.width, row.height);
    }
    // Kept as the last step because shading, blending and tinting can all produce pure black.
    nudgeBlack(img);
    return img;
}

// Lays out all sprites in a grid of labelled cells for viewing.
Image contactSheet(std::vector<std::pair<std::string, Image>> const& sprites) {
    int const cellW = 100, cellH = 62, columns = 12;
    // Rounds up, so 13 sprites need (13 + 11) / 12 = 2 rows. With no sprites, the sheet below
    // still gets one empty row.
    int const rows = static_cast<int>((sprites.size() + columns - 1) / columns);
    Image sheet(cellW * columns, std::max(1, rows) * cellH, {36, 34, 44, 255});
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        int const x = static_cast<int>(i % columns) * cellW, y = static_cast<int>(i / columns) * cellH;
        Image const& s = sprites[i].second;
        // Checkered backdrop shows transparency.
        for (int j = 0; j < 32; ++j)
            for (int k = 0; k < 32; ++k) sheet.at(x + 34 + k, y + 2 + j) = ((j / 4 + k / 4) % 2) ? Rgba{90, 90, 100, 255} : Rgba{70, 70, 80, 255};
        // Animation strips are shown at 96x12 and everything else is stretched to 32x32, whatever
        // its proportions. The strip is wider than the checkered square and starts further left.
        Image const fitted = s.width == 8 * s.height ? scaleNearest(s, 96, 12) : scaleNearest(s, 32, 32);
        sheet.paste(fitted, fitted.width == 96 ? x + 2 : x + 34, y + 2);
        std::string name = sprites[i].first;
        // Splits the name into at most three lines of 16 characters, and the rest is left out.
        // Sixteen characters take 95 pixels, which fits the 100-pixel cell.
        for (int line = 0; line < 3 && !name.empty(); ++line) {
            drawText(sheet, name.substr(0, 16), x + 2, y + 37 + line * 8, 1, {230, 230, 210, 255});
            name = name.size() > 16 ? name.substr(16) : std::string();
        }
    }
    return sheet;
}

}  // namespace vorrak::assets
