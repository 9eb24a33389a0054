// A picture kept from one frame to the next for drawing straight into the
// window's picture: premultiplied ARGB, with the runs of pixels that are not
// fully transparent (CachedLayer puts them into the frame). Made once, then
// only read, so it may be shared between layers and made on another thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vorrak::graphics {

struct KeptPicture {
    struct Span {
        int x = 0;
        int y = 0;
        int length = 0;
        bool opaque = false;  // every pixel fully opaque: copied, not blended
    };

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width x height
    std::vector<Span> spans;

    // Finds the spans from the pixels.
    void findSpans();
};

}  // namespace vorrak::graphics
