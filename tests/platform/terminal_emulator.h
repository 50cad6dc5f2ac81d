// A small terminal emulator for tests: interprets the sequences the renderer sends (cursor moves,
// erases, colours and attributes, repeats, the alternate character set, UTF-8 or single-byte text)
// into a grid, so a test can compare what a terminal would show with video memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EmulatedCell {
    char32_t glyph = ' ';
    int fg = -1, bg = -1;  // ANSI colour numbers 0-15 / 0-7; -1 the terminal's default
    bool blink = false, underline = false, bold = false, reverse = false;
};

class TerminalEmulator {
public:
    // bce: erasing fills with the current background colour (else the default one); utf8: text is
    // UTF-8 (else one byte a character, taken as Latin-1).
    TerminalEmulator(int rows = 25, int columns = 80, bool bce = true, bool utf8 = true)
        : rows_(rows), columns_(columns), bce_(bce), utf8_(utf8), grid_(static_cast<std::size_t>(rows * columns)) {}

    void feed(const std::string& bytes);

    const EmulatedCell& at(int row, int column) const { return grid_[static_cast<std::size_t>(row * columns_ + column)]; }
    int row() const { return row_; }
    int column() const { return column_; }
    bool cursor_visible() const { return cursor_visible_; }
    // DECSCUSR's number (2 block, 4 underline; the Linux console's shapes counted the same), 0 the
    // terminal's default.
    int cursor_style() const { return cursor_style_; }
    // Things a renderer must never cause: a wrap or scroll, an unknown sequence.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void put(char32_t c);
    void csi(const std::string& params, char final);
    void erase(int from, int to);  // cells [from, to) of the cursor row

    int rows_, columns_;
    bool bce_, utf8_;
    std::vector<EmulatedCell> grid_;
    int row_ = 0, column_ = 0;
    bool pending_wrap_ = false;
    EmulatedCell pen_;
    char32_t last_ = 0;  // the last character written, for REP
    bool g0_graphics_ = false, g1_graphics_ = false, shifted_ = false;
    bool cursor_visible_ = true;
    int cursor_style_ = 0;
    std::vector<std::string> problems_;
};
