/*
 * Judges the OpenGL renderer by its reported name alone: the name is lower-cased, searched for
 * known software rasterisers, and the verdict goes back with a sentence saying why.
 */
#include "graphics/renderer_choice.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

namespace vorrak::graphics {

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F would be as plain char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

}  // namespace

bool isSoftwareRasteriser(std::string_view glRendererName) {
    // Names as the drivers report them (lower-cased here): Mesa's rasterisers,
    // Google's SwiftShader, and the fallbacks of Windows and macOS.
    static constexpr std::array<std::string_view, 8> markers{
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic",
        "microsoft basic render", "apple software renderer"};
    std::string const name = lowered(glRendererName);
    // A marker may sit anywhere in the name, so "llvmpipe (LLVM, 256 bits)" matches. Markers must
    // be lower case to match.
    return std::any_of(markers.begin(), markers.end(),
                       [&](std::string_view marker) { return name.find(marker) != std::string::npos; });
}

RendererChoice chooseAutoRenderer(std::string_view glRendererName) {
    // An empty name contains no marker, so this test changes only the reason given.
    if (glRendererName.empty()) return {false, "OpenGL did not name its renderer; keeping OpenGL"};
    if (isSoftwareRasteriser(glRendererName))
        return {true, fmt::format("OpenGL runs on the software rasteriser \"{}\"", glRendererName)};
    return {false, fmt::format("OpenGL runs on \"{}\"", glRendererName)};
}

}  // namespace vorrak::graphics
