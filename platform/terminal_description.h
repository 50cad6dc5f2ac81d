// What may be sent to one terminal: the capabilities of its terminfo entry (named by TERM, read
// through the ncurses library's terminfo calls) and the characters its locale can show. The
// renderer and the terminal session send nothing the description lacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// How a code page 437 character is sent.
struct TerminalGlyph {
    std::string bytes;       // in the locale's character set, or a code of the alternate set
    bool alternate = false;  // sent between smacs and rmacs (box drawing without a form of its own)
};

class TerminalDescription {
public:
    // The description of a terminal type for a locale's character set (as nl_langinfo(CODESET)
    // names it: "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", ...). A type the terminfo database does not
    // know, or "", gives the plain ANSI set (described() false).
    static TerminalDescription load(const std::string& type, const std::string& codeset);
    // The plain ANSI set: cursor addressing, erase to end of line, 8 colours, bold, blink,
    // underline, reverse and cursor visibility; no alternate screen, character set or cursor shape.
    static TerminalDescription plain_ansi(const std::string& codeset);
    // The character set of the process's locale (from LC_ALL, LC_CTYPE, LANG).
    static std::string locale_codeset();

    const std::string& type() const { return type_; }
    bool described() const { return described_; }
    bool utf8() const { return utf8_; }

    // Colours: 0 none (bold, underline and reverse only), 8, or 16 (also for 256 and more).
    int colours = 0;
    bool back_colour_erase = false;   // bce: erasing fills with the current background colour
    bool auto_margins = false;        // am: writing the last column moves to the next line
    bool wrap_waits = false;          // xenl: ... only when the next character comes
    bool move_with_attributes = false;  // msgr: cursor moves are safe with attributes on
    int attributes_without_colour = 0;  // ncv: attributes (A_ bits) not shown with colours
    bool linux_cursor = false;        // the Linux console's own cursor shapes, CSI ? n c
    bool underline_off_alone = false;  // rmul ends the underline and nothing else
    // rep also repeats a character beyond ASCII. The terminal session turns it off inside tmux,
    // which repeats only ASCII characters whatever TERM says.
    bool repeats_any_character = true;

    // Plain capabilities, "" where the entry lacks one; delays ($<n>) are left out.
    std::string clear, clr_eol, carriage_return, cursor_down, cursor_up, cursor_left, cursor_right,
        cursor_home, bell, attributes_off, bold, blink, reverse, underline, underline_off,
        cursor_invisible, cursor_normal, alternate_screen_on, alternate_screen_off, charset_on, charset_off,
        charset_enable, cursor_shape_reset;
    bool attributes_off_ends_charset = false;  // sgr0 also leaves the alternate character set

    // Parameterised capabilities, expanded on first use; "" where the entry lacks one.
    const std::string& move(int row, int column) const;      // cup
    const std::string& column_address(int column) const;     // hpa
    const std::string& row_address(int row) const;           // vpa
    const std::string& right(int n) const;                   // cuf
    const std::string& left(int n) const;                    // cub
    const std::string& down(int n) const;                    // cud
    const std::string& up(int n) const;                      // cuu
    const std::string& erase_characters(int n) const;        // ech
    // What follows a character to show it n times in all (the rest of rep after the character).
    const std::string& repeat_tail(int n) const;
    bool can_address() const { return !move_.capability.empty(); }
    bool can_repeat() const { return can_repeat_; }
    // The colour sequences for PC colour numbers (0-15 foreground, 0-7 background).
    const std::string& foreground(int pc_colour) const;
    const std::string& background(int pc_colour) const;
    // The cursor shape: a block or an underline; "" where the terminal has no shapes.
    const std::string& cursor_shape(bool block) const;
    bool has_cursor_shapes() const { return linux_cursor || !shape_.capability.empty(); }

    const TerminalGlyph& glyph(uint8_t character) const { return glyphs_[character]; }
    // The character as plain text, outside the alternate set (for text written in line mode).
    const std::string& text(uint8_t character) const { return texts_[character]; }
    bool uses_alternate_charset() const { return uses_alternate_; }

private:
    struct Expansion {
        std::string capability;
        bool drop_first = false;  // rep: only what follows the character
        // A capability that is text around %p1%d (and %p2%d), with or without %i, is expanded
        // here rather than by tiparm (checked against tiparm when the description is made).
        bool plain_numbers = false, increment = false;
        std::vector<std::string> pieces;  // the text before, between and after the numbers
        mutable std::vector<std::string> values;
        mutable std::vector<bool> done;
    };
    const std::string& expand(const Expansion& e, std::size_t index, int p1, int p2 = 0) const;
    void set_characters(const std::string& codeset, const std::string& acs_chars);
    static void find_plain_numbers(Expansion& e);

    std::string type_;
    bool described_ = false;
    bool utf8_ = true;
    bool uses_alternate_ = false;
    bool foreground_pc_order_ = false;  // setf/setb (PC numbers) instead of setaf/setab
    bool can_repeat_ = false;
    Expansion move_, column_, row_, right_, left_, down_, up_, erase_, repeat_, fg_, bg_, shape_;
    TerminalGlyph glyphs_[256];
    std::string texts_[256];
};

}  // namespace platform
