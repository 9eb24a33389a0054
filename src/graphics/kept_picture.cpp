#include "graphics/kept_picture.h"

namespace vorrak::graphics {

void KeptPicture::findSpans() {
    spans.clear();
    int const w = width;
    for (int y = 0; y < height; ++y) {
        uint32_t const* row = pixels.data() + size_t(y) * size_t(w);
        int x = 0;
        // Long runs of opaque pixels apart, to be copied: "over" of an opaque
        // pixel is the pixel itself. Short ones (a glyph's stroke) stay in the
        // blended span around them rather than cut it into many.
        constexpr int longRun = 16;
        while (x < w) {
            while (x < w && (row[x] >> 24) == 0) ++x;
            int start = x;
            while (x < w && (row[x] >> 24) != 0) {
                int const opaqueStart = x;
                while (x < w && (row[x] >> 24) == 0xFF) ++x;
                if (x - opaqueStart >= longRun) {
                    if (opaqueStart > start) spans.push_back({start, y, opaqueStart - start, false});
                    spans.push_back({opaqueStart, y, x - opaqueStart, true});
                    start = x;
                }
                while (x < w && (row[x] >> 24) != 0 && (row[x] >> 24) != 0xFF) ++x;
            }
            if (x > start) spans.push_back({start, y, x - start, false});
        }
    }
}

}  // namespace vorrak::graphics
