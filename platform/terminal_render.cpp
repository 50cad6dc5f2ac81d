// The terminal renderer: the difference between what the terminal shows and video memory, as
// few bytes as the usual xterm-compatible sequences allow.
#include "platform/terminal_render.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint16_t style_blink = 0x80, style_underline = 0x100;

// Grey level (0 black .. 3 white) of a PC colour on a black-and-white monitor.
int grey_level(int colour) {
    // Weights of blue, green and red as a monochrome monitor fed a composite signal shows them.
    static const int level[16] = {0, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 3, 2, 3, 3, 3};
    return level[colour & 15];
}

}  // namespace

uint16_t render_style(uint8_t attribute, int mode) {
    const int fg = attribute & 0x0F, bg = (attribute >> 4) & 7;
    const uint16_t blink = (attribute & 0x80) ? style_blink : 0;
    if (mode == 7) {
        // The monochrome adapter: black on black hides, 70h is reverse video, foreground 1 on
        // black underlines, the intensity bit brightens; everything else is normal text.
        if ((fg & 7) == 0 && bg == 0) return 0x00;
        if ((fg & 7) == 0 && bg == 7) return static_cast<uint16_t>(0x70 | blink);
        const uint16_t underline = (fg & 7) == 1 && bg == 0 ? style_underline : 0;
        return static_cast<uint16_t>(((fg & 8) ? 15 : 7) | blink | underline);
    }
    if (mode == 2) {
        // Shades of grey: black, dark grey, grey and white foregrounds on black or grey.
        static const int shade[4] = {0, 8, 7, 15};
        const int fl = grey_level(fg), bl = grey_level(bg);
        int out_bg = bl >= 2 ? 7 : 0;
        int out_fg = shade[fl];
        if (fg != bg && (out_fg & 7) == out_bg && (out_fg == out_bg || out_bg == 7)) {
            out_fg = out_bg == 7 ? (fl > bl ? 15 : 0) : 15;
        }
        return static_cast<uint16_t>(out_fg | out_bg << 4 | blink);
    }
    return static_cast<uint16_t>(fg | bg << 4 | blink);
}

void terminal_image_invalidate(TerminalImage& image) {
    std::fill(std::begin(image.cells), std::end(image.cells), 0u);
    image.valid = 0;
    image.style = -1;
    image.row = -1;
    image.column = -1;
    image.cursor_visible = -1;
    image.cursor_block = -1;
}

}  // namespace platform
