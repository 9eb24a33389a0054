#pragma once

#include <string>
#include <string_view>

namespace vorrak::graphics {

// What "auto" makes of the OpenGL the machine offers. OpenGL drawn by the
// processor (Mesa's llvmpipe or softpipe, swrast and their kin, as on a virtual
// machine or a remote desktop) is several times slower than SDL's software
// renderer with our tile compositor, so there the software renderer is used;
// a real graphics card keeps OpenGL.
struct RendererChoice {
    bool useSoftware = false;
    std::string reason;  // for the start-up log
};

// True when the OpenGL renderer name (GL_RENDERER) names a software rasteriser.
bool isSoftwareRasteriser(std::string_view glRendererName);

// The choice for "auto" given the GL_RENDERER name of the OpenGL renderer SDL
// picked; an empty name (not known) keeps OpenGL.
RendererChoice chooseAutoRenderer(std::string_view glRendererName);

}  // namespace vorrak::graphics
