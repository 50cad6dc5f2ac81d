// The terminal renderer: the difference between what the terminal shows and video memory, in as
// few bytes as the terminal's description allows.
#include "platform/terminal_render.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr uint16_t style_attributes = style_blink | style_underline | style_bold | style_reverse;

// Grey level (0 black .. 3 white) of a PC colour on a black-and-white monitor.
int grey_level(int colour) {
    // Weights of blue, green and red as a monochrome monitor fed a composite signal shows them.
    static const int level[16] = {0, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 3, 2, 3, 3, 3};
    return level[colour & 15];
}

// ncurses' attribute bits, as the entry's ncv names them.
constexpr int ncv_underline = 2, ncv_reverse = 4, ncv_blink = 8, ncv_bold = 32;

// The colours of an attribute in a colour mode: mode 2 as shades of grey (black, dark grey, grey
// and white foregrounds on black or grey), any other mode as they are. hidden: text in its own
// background colour.
std::pair<int, int> mode_colours(uint8_t attribute, int mode, bool& hidden) {
    const int fg = attribute & 0x0F, bg = (attribute >> 4) & 7;
    if (mode != 2) {
        hidden = fg == bg;
        return {fg, bg};
    }
    static const int shade[4] = {0, 8, 7, 15};
    const int fl = grey_level(fg), bl = grey_level(bg);
    const int out_bg = bl >= 2 ? 7 : 0;
    int out_fg = shade[fl];
    if (fg != bg && (out_fg & 7) == out_bg && (out_fg == out_bg || out_bg == 7)) {
        out_fg = out_bg == 7 ? (fl > bl ? 15 : 0) : 15;
    }
    hidden = out_fg == out_bg;
    return {out_fg, out_bg};
}

}  // namespace

uint16_t render_style(uint8_t attribute, int mode, const TerminalDescription& t, bool monochrome) {
    const int fg = attribute & 0x0F, bg = (attribute >> 4) & 7;
    uint16_t s = 0;
    if (mode == 7) {
        // The monochrome adapter: black on black hides, 70h is reverse video, foreground 1 on
        // black underlines, the intensity bit brightens; everything else is normal text.
        if ((fg & 7) == 0 && bg == 0) return style_default | style_hidden;
        if ((fg & 7) == 0 && bg == 7) s = style_default | style_reverse;
        else s = style_default | ((fg & 8) ? style_bold : 0) | ((fg & 7) == 1 && bg == 0 ? style_underline : 0);
    } else if (monochrome || t.colours == 0) {
        // A colour screen on a monochrome display: a light background is reverse video, a
        // bright foreground bold.
        bool hidden = false;
        const auto [cfg, cbg] = mode_colours(attribute, mode, hidden);
        if (hidden) return style_default | style_hidden;
        s = style_default | (grey_level(cbg) >= 2 ? style_reverse : 0) | (grey_level(cfg) == 3 ? style_bold : 0);
    } else {
        bool hidden = false;
        auto [cfg, cbg] = mode_colours(attribute, mode, hidden);
        const int ncv = t.attributes_without_colour;
        s = static_cast<uint16_t>(cbg << 4 | ((attribute & 0x80) && !(ncv & ncv_blink) ? style_blink : 0) |
                                  (hidden ? style_hidden : 0));
        if (t.colours < 16 && (cfg & 8)) {
            if (!(ncv & ncv_bold)) s |= style_bold;
            cfg &= 7;
        }
        s = static_cast<uint16_t>(s | cfg);
    }
    // What the terminal cannot show is left out.
    if (t.bold.empty()) s &= static_cast<uint16_t>(~style_bold);
    if (t.blink.empty()) s &= static_cast<uint16_t>(~style_blink);
    if (t.underline.empty() || (!(s & style_fg_default) && (t.attributes_without_colour & ncv_underline)))
        s &= static_cast<uint16_t>(~style_underline);
    if (t.reverse.empty() || (!(s & style_fg_default) && (t.attributes_without_colour & ncv_reverse)))
        s &= static_cast<uint16_t>(~style_reverse);
    return s;
}

namespace {

constexpr uint32_t cell_known = 0x80000000u;

bool is_blank_cell(uint32_t cell) { return (cell & 0xFF) == ' '; }
uint16_t cell_style(uint32_t cell) { return static_cast<uint16_t>((cell >> 8) & 0x1FFF); }

// What of a style shows on a blank: the background, blink (the Linux console shows it as a
// bright background), underline and reverse video (with reverse, the foreground too).
uint16_t blank_mask(uint16_t style) {
    uint16_t m = 0x70 | style_bg_default | style_blink | style_underline | style_reverse;
    if (style & style_reverse) m |= 0x0F | style_fg_default;
    return m;
}

const TerminalDescription& plain_ansi() {
    static const TerminalDescription t = TerminalDescription::plain_ansi("UTF-8");
    return t;
}

class Renderer {
public:
    Renderer(const RenderInput& input, TerminalImage& image, std::string& out)
        : in_(input), t_(input.terminal ? *input.terminal : plain_ansi()), img_(image), out_(out) {
        for (int a = 0; a < 256; ++a) styles_[a] = render_style(static_cast<uint8_t>(a), in_.mode, t_, in_.monochrome);
        exact_width_ = in_.terminal_columns == video_columns;
        // A terminal that wraps at once scrolls when the bottom right cell is written.
        wraps_at_once_ = t_.auto_margins && !t_.wrap_waits && exact_width_;
        for (int i = 0; i < video_rows * video_columns; ++i) {
            want_[i] = shown_cell(in_.cells[2 * i], in_.cells[2 * i + 1]);
        }
    }

    void run() {
        if (!t_.can_address()) {
            text_frame();
            return;
        }
        if (!img_.valid) clear_for_repaint();
        if (wraps_at_once_) shown(video_rows - 1, video_columns - 1) = want(video_rows - 1, video_columns - 1);
        for (int r = 0; r < video_rows; ++r) row(r);
        img_.valid = 1;
        cursor();
    }

private:
    const RenderInput& in_;
    const TerminalDescription& t_;
    TerminalImage& img_;
    std::string& out_;
    uint16_t styles_[256];
    uint32_t want_[video_rows * video_columns];
    bool exact_width_ = true, wraps_at_once_ = false;

    // A cell as the terminal shows it: blanks (and hidden text) keep only what shows on a blank.
    uint32_t shown_cell(uint8_t character, uint8_t attribute) const {
        const uint16_t style = styles_[attribute];
        if (character == 0 || character == ' ' || (style & style_hidden)) {
            return cell_known | static_cast<uint32_t>(style & blank_mask(style)) << 8 | ' ';
        }
        return cell_known | static_cast<uint32_t>(style) << 8 | character;
    }

    uint32_t& shown(int r, int c) { return img_.cells[r * video_columns + c]; }
    uint32_t want(int r, int c) const { return want_[r * video_columns + c]; }

    // A blank in this style can be made by erasing: the terminal erases in the current
    // background colour (bce) or the blank has the terminal's own background.
    bool erasable(uint16_t style) const {
        return !(style & (style_underline | style_reverse)) && (t_.back_colour_erase || (style & style_bg_default));
    }

    // Before a whole repaint: clear the terminal to the blank most of the screen has, so that
    // only the other cells are sent.
    void clear_for_repaint() {
        terminal_image_invalidate(img_);
        const uint32_t plain = cell_known | static_cast<uint32_t>(style_bg_default) << 8 | ' ';
        std::vector<std::pair<uint32_t, int>> counts;
        for (uint32_t cell : want_) {
            if (!is_blank_cell(cell) || !erasable(cell_style(cell))) continue;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == cell; });
            if (it == counts.end()) counts.emplace_back(cell, 1);
            else ++it->second;
        }
        uint32_t blank = plain;
        int most = 0;
        for (const auto& [cell, n] : counts) {
            if (n > most) {
                most = n;
                blank = cell;
            }
        }
        if (t_.clear.empty()) return;  // every cell is painted
        set_pen(cell_style(blank), true);
        out_ += t_.clear;
        std::fill(std::begin(img_.cells), std::end(img_.cells), blank);
        img_.row = 0;
        img_.column = 0;
    }

    void row(int r) {
        int c = next_change(r, 0);
        while (c < video_columns) c = next_change(r, run(r, c));
    }

    int next_change(int r, int from) {
        while (from < video_columns && shown(r, from) == want(r, from)) ++from;
        return from;
    }

    // Sends a character outside or inside the alternate character set.
    void glyph_bytes(uint8_t character) {
        if (character == ' ') {
            set_charset(false);
            out_ += ' ';
            return;
        }
        const TerminalGlyph& g = t_.glyph(character);
        set_charset(g.alternate);
        out_ += g.bytes;
    }

    void set_charset(bool alternate) {
        if (!t_.uses_alternate_charset()) return;
        const int want_set = alternate ? 1 : 0;
        if (img_.charset == want_set) return;
        out_ += alternate ? t_.charset_on : t_.charset_off;
        img_.charset = want_set;
    }

    std::size_t glyph_cost(uint32_t cell) const {
        const uint8_t character = static_cast<uint8_t>(cell & 0xFF);
        if (character == ' ') return 1;
        return t_.glyph(character).bytes.size();
    }

    // The cells from column c that want the same cell value, up to the last of them that
    // changes: written one by one, as one character and a repeat, or (blanks) erased; whichever is
    // shortest with the cursor movement to the next change. Returns the column after them.
    int run(int r, int c) {
        const uint32_t cell = want(r, c);
        int end = c + 1;
        while (end < video_columns && want(r, end) == cell) ++end;
        if (wraps_at_once_ && r == video_rows - 1) end = std::min(end, video_columns - 1);
        int last = c;
        for (int i = c; i < end; ++i) {
            if (shown(r, i) != cell) last = i;
        }
        const int length = last + 1 - c;
        const bool blank = is_blank_cell(cell);
        move_to(r, c);
        set_pen(cell_style(cell), blank);
        const int next = next_change(r, last + 1);
        auto then_to_next = [&](int from) { return next < video_columns ? move_cost(r, from, r, next) : 0; };

        if (blank && erasable(cell_style(cell)) && end == video_columns && exact_width_ && length > 3 &&
            !t_.clr_eol.empty()) {
            out_ += t_.clr_eol;
            for (int i = c; i < video_columns; ++i) shown(r, i) = cell;
            return video_columns;
        }
        const uint8_t character = static_cast<uint8_t>(cell & 0xFF);
        const std::size_t one = glyph_cost(cell), after = then_to_next(last + 1);
        enum { by_writing, by_repeat, by_erasing } way = by_writing;
        std::size_t cost = one * static_cast<std::size_t>(length) + after;
        static const std::string none;
        const bool repeatable = length > 1 && (character == ' ' || t_.repeats_any_character ||
                                               static_cast<unsigned char>(t_.glyph(character).bytes[0]) < 0x80);
        const std::string& tail = repeatable ? t_.repeat_tail(length) : none;
        if (!tail.empty() && one + tail.size() + after < cost) {
            way = by_repeat;
            cost = one + tail.size() + after;
        }
        const std::string& erase_bytes = t_.erase_characters(length);
        if (blank && length > 1 && erasable(cell_style(cell)) && !erase_bytes.empty() &&
            erase_bytes.size() + then_to_next(c) < cost) {
            way = by_erasing;
        }
        if (way == by_erasing) {
            out_ += erase_bytes;
        } else if (way == by_repeat) {
            glyph_bytes(character);
            out_ += tail;
        } else {
            for (int i = 0; i < length; ++i) glyph_bytes(character);
        }
        for (int i = c; i <= last; ++i) shown(r, i) = cell;
        if (way != by_erasing) written_to(last + 1);
        return last + 1;
    }

    // The cursor after writing up to column c (exclusive) of its row.
    void written_to(int c) {
        if (c < video_columns) {
            img_.column = c;
        } else if (t_.wrap_waits) {
            img_.column = video_columns;  // at the right edge: the terminal waits to wrap
        } else {
            img_.row = -1;
            img_.column = -1;
        }
    }

    // The pen from the terminal's current style to the wanted one; for a blank only what shows
    // on a blank has to match.
    void set_pen(uint16_t want, bool blank) {
        const int cur = img_.style;
        if (blank) {
            const uint16_t m = blank_mask(want);
            if (cur >= 0) {
                if ((cur & m) == (want & m)) return;
                want = static_cast<uint16_t>((cur & ~m) | (want & m));
            } else {
                want = static_cast<uint16_t>((want & m) | ((want & style_reverse) ? 0 : style_fg_default));
            }
        }
        if (cur == want) return;
        // Attributes that have no sequence of their own to end them, and a return to the
        // terminal's own colours, start from sgr0.
        bool reset = cur < 0;
        if (!reset) {
            const int removed = cur & ~want;
            if (removed & (style_bold | style_blink | style_reverse)) reset = true;
            if ((removed & style_underline) && !t_.underline_off_alone) reset = true;
            if ((want & style_fg_default) && !(cur & style_fg_default)) reset = true;
            if ((want & style_bg_default) && !(cur & style_bg_default)) reset = true;
        }
        int now = cur;
        if (reset) {
            attributes_off();
            now = style_default;
        }
        if ((now & style_underline) && !(want & style_underline)) out_ += t_.underline_off;
        const int added = want & ~now;
        if (added & style_bold) out_ += t_.bold;
        if (added & style_blink) out_ += t_.blink;
        if (added & style_reverse) out_ += t_.reverse;
        if (added & style_underline) out_ += t_.underline;
        if (!(want & style_fg_default) && ((now & style_fg_default) || (now & 0x0F) != (want & 0x0F)))
            out_ += t_.foreground(want & 0x0F);
        if (!(want & style_bg_default) && ((now & style_bg_default) || (now & 0x70) != (want & 0x70)))
            out_ += t_.background((want >> 4) & 7);
        img_.style = want;
    }

    void attributes_off() {
        out_ += t_.attributes_off;
        img_.style = style_default;
        if (t_.attributes_off_ends_charset) img_.charset = 0;
        else if (img_.charset != 0) img_.charset = -1;
    }

    // A piece of a cursor move: one sequence of the description, sent some times.
    struct Piece {
        const std::string* bytes = nullptr;
        int times = 0;
        std::size_t size() const { return bytes ? bytes->size() * static_cast<std::size_t>(times) : 0; }
        bool missing() const { return times > 0 && (!bytes || bytes->empty()); }
    };
    // A cursor move: up to three pieces (a CR, a vertical, a horizontal move).
    struct Move {
        Piece pieces[3];
        std::size_t size() const { return pieces[0].size() + pieces[1].size() + pieces[2].size(); }
        void append_to(std::string& out) const {
            for (const Piece& p : pieces) {
                for (int i = 0; i < p.times; ++i) out += *p.bytes;
            }
        }
    };

    // The shorter of a one-step sequence sent n times (for a few steps) and the sequence of n
    // steps; missing when the description has neither.
    static Piece steps(const std::string& one, const std::string& many, int n) {
        Piece a{&one, n}, b{&many, 1};
        if (n > 4 || one.empty()) return b;
        if (many.empty()) return a;
        return b.size() < a.size() ? b : a;
    }

    // The cheapest bytes that take the cursor from (r0, c0) to (r, c). r0 -1: unknown; c0 -1
    // unknown, 80: waiting to wrap at the right edge.
    Move movement(int r0, int c0, int r, int c) const {
        Move best;
        best.pieces[0] = {&t_.move(r, c), 1};
        if (r == 0 && c == 0 && !t_.cursor_home.empty() && t_.cursor_home.size() < best.size())
            best.pieces[0] = {&t_.cursor_home, 1};
        if (r0 < 0 || c0 < 0) return best;
        std::size_t best_size = best.size();
        // From the column we are in (unless waiting to wrap) or, after a CR, from column 0:
        // a vertical move, then a horizontal one; or an absolute row, then a horizontal move.
        Piece vertical;
        if (r > r0) vertical = steps(t_.cursor_down, t_.down(r - r0), r - r0);
        else if (r < r0) vertical = steps(t_.cursor_up, t_.up(r0 - r), r0 - r);
        const Piece row_address = r != r0 ? Piece{&t_.row_address(r), 1} : Piece{};
        for (int k = 0; k < 2; ++k) {
            const int from = k == 0 ? c0 : 0;
            const Piece prefix = k == 0 ? Piece{} : Piece{&t_.carriage_return, 1};
            if (k == 0 && c0 >= video_columns) continue;
            if (prefix.missing()) continue;
            Piece horizontal;
            if (c != from) {
                horizontal = c > from ? steps(t_.cursor_right, t_.right(c - from), c - from)
                                      : steps(t_.cursor_left, t_.left(from - c), from - c);
                const Piece absolute{&t_.column_address(c), 1};
                if (horizontal.missing() || (!absolute.missing() && absolute.size() < horizontal.size())) horizontal = absolute;
                if (horizontal.missing()) continue;
            }
            for (const Piece& down_or_up : {vertical, row_address}) {
                if (down_or_up.missing() || (r != r0 && down_or_up.times == 0)) continue;
                const Move m{{prefix, down_or_up, horizontal}};
                if (m.size() < best_size) {
                    best = m;
                    best_size = m.size();
                }
            }
        }
        return best;
    }

    std::size_t move_cost(int r0, int c0, int r, int c) const { return movement(r0, c0, r, c).size(); }

    void move_to(int r, int c) {
        if (img_.row == r && img_.column == c) return;
        // Some terminals must not move with attributes on.
        if (!t_.move_with_attributes && img_.style >= 0 && (img_.style & style_attributes)) attributes_off();
        const Move m = movement(img_.row, img_.column, r, c);
        const std::size_t cost = m.size();
        // Rewriting the unchanged cells in between is cheaper for a short gap in the same style.
        bool rewrite = false;
        if (img_.row == r && img_.column >= 0 && img_.column < c && img_.style >= 0) {
            std::size_t gap = 0;
            rewrite = true;
            for (int i = img_.column; i < c && rewrite; ++i) {
                const uint32_t cell = shown(r, i);
                const uint8_t character = static_cast<uint8_t>(cell & 0xFF);
                if (!(cell & cell_known)) rewrite = false;
                else if (is_blank_cell(cell)) rewrite = (cell_style(cell) & blank_mask(cell_style(cell))) == (img_.style & blank_mask(cell_style(cell)));
                else rewrite = cell_style(cell) == img_.style;
                if (rewrite && t_.uses_alternate_charset()) rewrite = img_.charset == (character != ' ' && t_.glyph(character).alternate ? 1 : 0);
                gap += glyph_cost(cell);
                if (gap > cost) rewrite = false;
            }
        }
        if (rewrite) {
            for (int i = img_.column; i < c; ++i) {
                const uint8_t character = static_cast<uint8_t>(shown(r, i) & 0xFF);
                out_ += character == ' ' ? std::string(" ") : t_.glyph(character).bytes;
            }
        } else {
            m.append_to(out_);
        }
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
            if (img_.cursor_visible != 0) out_ += t_.cursor_invisible;
            img_.cursor_visible = 0;
            return;
        }
        move_to(in_.cursor_row, in_.cursor_column);
        if (img_.cursor_visible != 1) {
            out_ += t_.cursor_normal;
            img_.cursor_visible = 1;
            if (t_.linux_cursor) img_.cursor_block = -1;  // its cnorm sets the default shape
        }
        // A cursor starting in the top half or three quarters of the cell is a block: the insert
        // shapes are taller than the normal underline.
        const int block = start < (in_.mode == 7 ? 10 : 6) ? 1 : 0;
        if (t_.has_cursor_shapes() && img_.cursor_block != block) out_ += t_.cursor_shape(block != 0);
        img_.cursor_block = block;
    }

    // A terminal that cannot move its cursor gets the whole screen as lines of text whenever
    // anything changed, each screen below the last one.
    void text_frame() {
        bool same = img_.valid != 0;
        for (int i = 0; same && i < video_rows * video_columns; ++i) same = img_.cells[i] == want_[i];
        if (same) return;
        const uint32_t plain = cell_known | static_cast<uint32_t>(style_bg_default) << 8 | ' ';
        auto new_line = [&] {
            if (img_.style >= 0 && img_.style != style_default && !t_.attributes_off.empty()) attributes_off();
            out_ += t_.carriage_return;
            out_ += t_.cursor_down;
        };
        new_line();
        bool previous_full = false;
        for (int r = 0; r < video_rows; ++r) {
            int length = video_columns;
            while (length > 0 && want(r, length - 1) == plain) --length;
            if (wraps_at_once_ && r == video_rows - 1) length = std::min(length, video_columns - 1);
            // After a full line the terminal has moved on by itself; something must be written on
            // the next line before its line end, or a terminal that waits to wrap ends it twice.
            if (wraps_at_once_ && previous_full && length == 0) length = 1;
            for (int c = 0; c < length; ++c) {
                const uint32_t cell = want(r, c);
                set_pen(cell_style(cell), is_blank_cell(cell));
                glyph_bytes(static_cast<uint8_t>(cell & 0xFF));
            }
            const bool full = length == video_columns;
            if (r < video_rows - 1 && !(wraps_at_once_ && full)) new_line();
            previous_full = full;
        }
        std::copy(std::begin(want_), std::end(want_), std::begin(img_.cells));
        img_.valid = 1;
        img_.row = -1;
        img_.column = -1;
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
    image.charset = -1;
}

}  // namespace platform
