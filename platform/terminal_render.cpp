// The terminal renderer: the difference between what the terminal shows and video memory, as
// few bytes as the usual xterm-compatible sequences allow.
#include "platform/terminal_render.h"

#include <algorithm>
#include <cstring>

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

namespace {

constexpr uint32_t cell_known = 0x80000000u;

bool is_blank_cell(uint32_t cell) { return (cell & 0xFF) == ' '; }
int cell_style(uint32_t cell) { return static_cast<int>((cell >> 8) & 0x1FF); }

// A cell as the terminal shows it: blanks (and text in its own background colour) keep only
// the background and the underline, since foreground and blink do not show on them.
uint32_t shown_cell(uint8_t character, uint8_t attribute, int mode) {
    const uint16_t style = render_style(attribute, mode);
    const int fg = style & 0x0F, bg = (style >> 4) & 7;
    if (character == 0 || character == ' ' || (fg == bg && !(style & style_underline))) {
        return cell_known | static_cast<uint32_t>(style & (0x70 | style_underline)) << 8 | ' ';
    }
    return cell_known | static_cast<uint32_t>(style) << 8 | character;
}

int ansi_colour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void append_number(std::string& s, int n) { s += std::to_string(n); }

std::string csi(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += final;
    return s;
}

class Renderer {
public:
    Renderer(const RenderInput& input, TerminalImage& image, std::string& out)
        : in_(input), img_(image), out_(out) {}

    void run() {
        if (!img_.valid) {
            out_ += "\x1b[0m\x1b[2J";
            terminal_image_invalidate(img_);
        }
        for (int r = 0; r < video_rows; ++r) row(r);
        img_.valid = 1;
        cursor();
    }

private:
    const RenderInput& in_;
    TerminalImage& img_;
    std::string& out_;
    uint32_t want_[video_columns] = {};

    uint32_t& shown(int r, int c) { return img_.cells[r * video_columns + c]; }

    void row(int r) {
        for (int c = 0; c < video_columns; ++c) {
            const uint8_t* p = in_.cells + (r * video_columns + c) * 2;
            want_[c] = shown_cell(p[0], p[1], in_.mode);
        }
        int c = next_change(r, 0);
        while (c < video_columns) {
            if (is_blank_cell(want_[c])) c = blanks(r, c);
            else c = glyph(r, c);
            c = next_change(r, c);
        }
    }

    int next_change(int r, int from) {
        while (from < video_columns && shown(r, from) == want_[from]) ++from;
        return from;
    }

    // Writes one non-blank cell; returns the next column.
    int glyph(int r, int c) {
        move_to(r, c);
        set_style(cell_style(want_[c]), false);
        out_ += cp437_utf8(static_cast<uint8_t>(want_[c] & 0xFF));
        shown(r, c) = want_[c];
        img_.column = c + 1;  // at the right edge: the terminal waits to wrap (column 80)
        return c + 1;
    }

    // A run of equal blanks from column c: spaces, erase-characters or erase-to-end-of-line,
    // whichever is shortest including the cursor movement to the next change.
    int blanks(int r, int c) {
        const uint32_t blank = want_[c];
        int end = c;
        while (end < video_columns && want_[end] == blank) ++end;
        int last = c;  // last changed cell in the run
        for (int i = c; i < end; ++i) {
            if (shown(r, i) != blank) last = i;
        }
        const int length = last + 1 - c;
        move_to(r, c);
        set_style(cell_style(blank), true);
        const bool erasable = !(cell_style(blank) & style_underline);
        const int next = next_change(r, last + 1);
        std::string spaces(length, ' ');
        if (erasable && end == video_columns && in_.terminal_columns == video_columns && length > 3) {
            out_ += "\x1b[K";
            for (int i = c; i < video_columns; ++i) shown(r, i) = blank;
            return video_columns;
        }
        if (erasable && length > 1) {
            std::string erase = "\x1b[";
            append_number(erase, length);
            erase += 'X';
            const std::size_t cost_erase = erase.size() + (next < video_columns ? move_cost(r, c, r, next) : 0);
            const std::size_t cost_spaces = spaces.size() + (next < video_columns ? move_cost(r, last + 1, r, next) : 0);
            if (cost_erase < cost_spaces) {
                out_ += erase;
                for (int i = c; i <= last; ++i) shown(r, i) = blank;
                return last + 1;
            }
        }
        out_ += spaces;
        for (int i = c; i <= last; ++i) shown(r, i) = blank;
        img_.column = last + 1;
        return last + 1;
    }

    // The style sequence from the terminal's current style to the wanted one; for a blank only
    // the background and the underline have to match.
    void set_style(int want, bool blank) {
        const int cur = img_.style;
        if (cur >= 0) {
            if (blank && (cur & 0x170) == (want & 0x170)) return;
            if (!blank && cur == want) return;
        }
        if (blank && cur >= 0) want = (cur & 0x8F) | (want & 0x170);
        std::string full = "\x1b[0;";
        append_style(full, want, -1);
        std::string part;
        if (cur >= 0) {
            part = "\x1b[";
            append_style(part, want, cur);
        }
        out_ += (cur >= 0 && part.size() <= full.size()) ? part : full;
        img_.style = want;
    }

    static void append_style(std::string& s, int want, int cur) {
        bool first = true;
        auto param = [&](int n) {
            if (!first) s += ';';
            append_number(s, n);
            first = false;
        };
        const int fg = want & 0x0F, bg = (want >> 4) & 7;
        if (cur < 0 || (cur & 0x0F) != fg) param(fg < 8 ? 30 + ansi_colour(fg) : 90 + ansi_colour(fg - 8));
        if (cur < 0 || ((cur >> 4) & 7) != bg) param(40 + ansi_colour(bg));
        if (cur < 0 ? (want & style_blink) : (cur & style_blink) != (want & style_blink)) {
            param(want & style_blink ? 5 : 25);
        }
        if (cur < 0 ? (want & style_underline) : (cur & style_underline) != (want & style_underline)) {
            param(want & style_underline ? 4 : 24);
        }
        s += 'm';
    }

    // The cheapest bytes that take the cursor from (r0, c0) to (r, c). r0 -1: unknown; c0 -1
    // unknown, 80: waiting to wrap at the right edge.
    std::string movement(int r0, int c0, int r, int c) const {
        std::string best = "\x1b[";
        if (r != 0 || c != 0) {
            append_number(best, r + 1);
            if (c != 0) {
                best += ';';
                append_number(best, c + 1);
            }
        }
        best += 'H';
        if (r0 < 0 || c0 < 0) return best;
        auto consider = [&](const std::string& s) {
            if (s.size() < best.size()) best = s;
        };
        // Vertical part first, then horizontal, from each starting column we can rely on.
        std::string prefixes[2];
        int columns[2];
        int n = 0;
        if (c0 < video_columns) {
            prefixes[n] = "";
            columns[n++] = c0;
        }
        prefixes[n] = "\r";
        columns[n++] = 0;
        for (int k = 0; k < n; ++k) {
            std::string v = prefixes[k];
            if (r > r0) {
                const std::string down = r - r0 <= 4 ? std::string(r - r0, '\n') : csi(r - r0, 'B');
                v += down.size() <= csi(r - r0, 'B').size() ? down : csi(r - r0, 'B');
            } else if (r < r0) {
                v += csi(r0 - r, 'A');
            }
            const int from = columns[k];
            if (c == from) {
                consider(v);
            } else {
                std::string h;
                if (c > from) h = csi(c - from, 'C');
                else h = c - from >= -3 ? std::string(from - c, '\b') : csi(from - c, 'D');
                std::string absolute = "\x1b[";
                append_number(absolute, c + 1);
                absolute += 'G';
                if (absolute.size() < h.size()) h = absolute;
                consider(v + h);
                if (c == 0) consider(v + "\r");
            }
        }
        return best;
    }

    std::size_t move_cost(int r0, int c0, int r, int c) const { return movement(r0, c0, r, c).size(); }

    void move_to(int r, int c) {
        if (img_.row == r && img_.column == c) return;
        std::string m = movement(img_.row, img_.column, r, c);
        // Rewriting the unchanged cells in between is cheaper for a short gap in the same style.
        if (img_.row == r && img_.column >= 0 && img_.column < c && img_.style >= 0) {
            std::string gap;
            bool ok = true;
            for (int i = img_.column; i < c && ok; ++i) {
                const uint32_t cell = shown(r, i);
                if (!(cell & cell_known)) ok = false;
                else if (is_blank_cell(cell)) ok = (cell_style(cell) & 0x170) == (img_.style & 0x170);
                else ok = cell_style(cell) == img_.style;
                if (ok) gap += cp437_utf8(static_cast<uint8_t>(cell & 0xFF));
            }
            if (ok && gap.size() <= m.size()) m = gap;
        }
        out_ += m;
        img_.row = r;
        img_.column = c;
    }

    void cursor() {
        const uint16_t shape = in_.cursor_shape;
        const int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
        const bool visible = !(shape & cursor_hidden) && start <= end && in_.cursor_row >= 0 &&
                             in_.cursor_row < video_rows && in_.cursor_column >= 0 &&
                             in_.cursor_column < video_columns;
        if (!visible) {
            if (img_.cursor_visible != 0) out_ += "\x1b[?25l";
            img_.cursor_visible = 0;
            return;
        }
        move_to(in_.cursor_row, in_.cursor_column);
        // A cursor starting in the top half or three quarters of the cell is a block: the insert
        // shapes are taller than the normal underline.
        const int block = start < (in_.mode == 7 ? 10 : 6) ? 1 : 0;
        if (img_.cursor_block != block) out_ += block ? "\x1b[2 q" : "\x1b[4 q";
        img_.cursor_block = block;
        if (img_.cursor_visible != 1) out_ += "\x1b[?25h";
        img_.cursor_visible = 1;
    }
};

}  // namespace

void terminal_render(const RenderInput& input, TerminalImage& image, std::string& out) {
    Renderer(input, image, out).run();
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
