// The terminal's description: its terminfo entry's capabilities, and how each code page 437
// character is sent in the locale's character set.
#include "platform/terminal_description.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/detail/terminfo.h"
#include "platform/terminal_render.h"
#include "platform/video.h"

namespace platform {
namespace {

// The largest counts and positions asked for: the screen's rows and columns.
constexpr int longest_screen = video_rows, longest_line = video_columns;

// The capabilities the renderer and the terminal session use.
const std::vector<const char*> string_names = {
    "clear", "el", "cr", "cud1", "cuu1", "cub1", "cuf1", "home", "bel", "sgr0", "bold", "blink",
    "rev", "smul", "rmul", "civis", "cnorm", "smcup", "rmcup", "smacs", "rmacs", "enacs", "acsc",
    "cup", "hpa", "vpa", "cuf", "cub", "cud", "cuu", "ech", "rep", "setaf", "setab", "setf", "setb",
    "Ss", "Se"};
const std::vector<const char*> number_names = {"colors", "ncv"};
const std::vector<const char*> flag_names = {"bce", "am", "xenl", "msgr"};

// The plain ANSI set, in terminfo's notation.
detail::TerminfoEntry plain_ansi_entry() {
    // The entry used when the terminal type is empty or has no description. It has no ech, rep,
    // bce or alternate character set, so load leaves those strings empty and those flags false,
    // and line drawing falls back to ASCII outside UTF-8.
    detail::TerminfoEntry e;
    e.strings = {{"clear", "\x1b[H\x1b[J"},      {"el", "\x1b[K"},
                 {"cr", "\r"},                   {"cud1", "\n"},
                 {"cuu1", "\x1b[A"},             {"cub1", "\b"},
                 {"cuf1", "\x1b[C"},             {"home", "\x1b[H"},
                 {"bel", "\a"},                  {"sgr0", "\x1b[0m"},
                 {"bold", "\x1b[1m"},            {"blink", "\x1b[5m"},
                 {"rev", "\x1b[7m"},             {"smul", "\x1b[4m"},
                 {"rmul", "\x1b[24m"},           {"civis", "\x1b[?25l"},
                 {"cnorm", "\x1b[?25h"},         {"cup", "\x1b[%i%p1%d;%p2%dH"},
                 {"hpa", "\x1b[%i%p1%dG"},       {"cuf", "\x1b[%p1%dC"},
                 {"cub", "\x1b[%p1%dD"},         {"cud", "\x1b[%p1%dB"},
                 {"cuu", "\x1b[%p1%dA"},         {"setaf", "\x1b[3%p1%dm"},
                 {"setab", "\x1b[4%p1%dm"}};
    e.numbers = {{"colors", 8}};
    e.flags = {"am", "xenl", "msgr"};
    return e;
}

// The capability without its delays ($<5>, $<2*/>): they are for real serial lines, and a
// terminal that needs none would show the padding characters.
std::string without_delays(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
            const std::size_t end = s.find('>', i + 2);
            if (end != std::string::npos) {
                const std::string inside = s.substr(i + 2, end - i - 2);
                // Only digits, dots, stars and slashes make a delay: "a$<5>b" becomes "ab", while
                // "$<x>" and a "$<" that is never closed stay as ordinary text.
                if (!inside.empty() && inside.find_first_not_of("0123456789.*/") == std::string::npos) {
                    // The loop's own step then passes the closing ">".
                    i = end;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return out;
}

// Compares without case, hyphens and underscores, so "UTF-8", "utf8" and "Utf_8" are all the same
// set.
bool is_utf8(const std::string& codeset) {
    std::string c;
    for (char ch : codeset) {
        if (ch != '-' && ch != '_') c += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return c == "utf8";
}

// A Unicode character in the character set, or "" when the set has no form of it.
std::string in_charset(iconv_t cd, char32_t code) {
    char in[4];
    std::memcpy(in, &code, 4);  // UTF-32 in the machine's byte order
    char out[16];
    char* inp = in;
    char* outp = out;
    std::size_t in_left = 4, out_left = sizeof out;
    // The second call, without input, writes whatever brings a set with shift states back to its
    // initial state, so each form can be sent on its own. After a failure the descriptor is reset,
    // since the caller goes on to use it for the next character.
    if (::iconv(cd, &inp, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1) ||
        ::iconv(cd, nullptr, nullptr, &outp, &out_left) == static_cast<std::size_t>(-1)) {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return {};
    }
    std::string s(out, static_cast<std::size_t>(outp - out));
    // A form that holds a control byte is no form a screen can show.
    for (unsigned char b : s) {
        if (b < 0x20 || b == 0x7F) return {};
    }
    return s;
}

}  // namespace

// Reads the entry once and copies out what the renderer needs. Strings without parameters become
// plain members; those with parameters go into Expansion records, whose results are worked out on
// first use by expand. The entry itself is not kept.
TerminalDescription TerminalDescription::load(const std::string& type, const std::string& codeset) {
    detail::TerminfoEntry entry;
    // An empty type skips the lookup, which is how plain_ansi gets the built-in set.
    const bool found = !type.empty() && detail::terminfo_read(type, string_names, number_names, flag_names, entry);
    TerminalDescription t;
    if (!found) entry = plain_ansi_entry();
    t.type_ = found ? type : std::string();
    t.described_ = found;
    auto str = [&](const char* name) {
        const auto it = entry.strings.find(name);
        return it == entry.strings.end() ? std::string() : without_delays(it->second);
    };
    auto flag = [&](const char* name) {
        return std::find(entry.flags.begin(), entry.flags.end(), std::string(name)) != entry.flags.end();
    };
    auto num = [&](const char* name) {
        const auto it = entry.numbers.find(name);
        // A number the entry lacks reads as -1, which fails the colour test below and which ncv
        // turns into 0.
        return it == entry.numbers.end() ? -1 : it->second;
    };
    t.clear = str("clear");
    t.clr_eol = str("el");
    t.carriage_return = str("cr");
    t.cursor_down = str("cud1");
    t.cursor_up = str("cuu1");
    t.cursor_left = str("cub1");
    t.cursor_right = str("cuf1");
    t.cursor_home = str("home");
    t.bell = str("bel");
    t.attributes_off = str("sgr0");
    t.bold = str("bold");
    t.blink = str("blink");
    t.reverse = str("rev");
    t.underline = str("smul");
    t.underline_off = str("rmul");
    t.cursor_invisible = str("civis");
    t.cursor_normal = str("cnorm");
    t.alternate_screen_on = str("smcup");
    t.alternate_screen_off = str("rmcup");
    t.charset_on = str("smacs");
    t.charset_off = str("rmacs");
    t.charset_enable = str("enacs");
    t.cursor_shape_reset = str("Se");
    t.back_colour_erase = flag("bce");
    t.auto_margins = flag("am");
    t.wrap_waits = flag("xenl");
    t.move_with_attributes = flag("msgr");
    t.attributes_without_colour = std::max(0, num("ncv"));
    // Only the ECMA-48 "underline off" leaves the other attributes alone; some entries (vt100)
    // end the underline with the sequence that ends every attribute.
    t.underline_off_alone = t.underline_off == "\x1b[24m";
    // True when sgr0 also contains rmacs, or when there is no rmacs to send. Otherwise the
    // alternate character set can outlast sgr0.
    t.attributes_off_ends_charset =
        t.charset_off.empty() || t.attributes_off.find(t.charset_off) != std::string::npos;

    t.move_.capability = str("cup");
    // Must be set before find_plain_numbers runs below: the first parameter of rep is a character,
    // not a decimal number, so rep has to stay off the plain path.
    t.repeat_.drop_first = true;
    t.column_.capability = str("hpa");
    t.row_.capability = str("vpa");
    t.right_.capability = str("cuf");
    t.left_.capability = str("cub");
    t.down_.capability = str("cud");
    t.up_.capability = str("cuu");
    t.erase_.capability = str("ech");
    // rep is usable when it sends the character first and then a count (xterm's REP).
    t.repeat_.capability = str("rep");
    if (!t.repeat_.capability.empty()) {
        // A trial with 'x' twice. xterm's rep gives "x" and then ESC [ 1 b, which passes; a rep
        // that sends "xx", or something ahead of the character, is refused. A second x would also
        // mean the tail depends on the character, and repeat_tail keeps one tail for all
        // characters.
        const std::string two = without_delays(detail::terminfo_expand(t.repeat_.capability, 'x', 2));
        t.can_repeat_ = two.size() > 1 && two[0] == 'x' && two.find('x', 1) == std::string::npos;
    }

    std::string fg = str("setaf"), bg = str("setab");
    // The two are taken as a pair: when either is missing, both come from setf and setb, so that
    // foreground and background number their colours the same way.
    if (fg.empty() || bg.empty()) {
        fg = str("setf");
        bg = str("setb");
        t.foreground_pc_order_ = !fg.empty() && !bg.empty();
    }
    const int colours = num("colors");
    if (!fg.empty() && !bg.empty() && colours >= 8) {
        // An entry with 256 colours counts as 16, one with 8 to 15 as 8. Below 8, or with no
        // colour strings, fg_ and bg_ stay empty and foreground and background return an empty
        // string.
        t.colours = colours >= 16 ? 16 : 8;
        t.fg_.capability = fg;
        t.bg_.capability = bg;
    }

    // Cursor shapes: DECSCUSR where the entry has Ss; the Linux console's own CSI ? n c, which
    // its entry uses for cnorm and civis.
    t.shape_.capability = str("Ss");
    // Looked at only when there is no Ss, so a terminal that has Ss is given its shapes through
    // shape_.
    t.linux_cursor = t.shape_.capability.empty() && t.cursor_normal.find("\x1b[?0c") != std::string::npos;

    for (Expansion* e : {&t.move_, &t.column_, &t.row_, &t.right_, &t.left_, &t.down_, &t.up_, &t.erase_,
                         &t.repeat_, &t.fg_, &t.bg_, &t.shape_}) {
        find_plain_numbers(*e);
        // One slot for each result that can be asked for: a cell of the screen for move, a
        // DECSCUSR number for the shapes, and 0 up to and including longest_line for the rest, so
        // that a count of a whole line still has a slot.
        const int size = e == &t.move_ ? longest_screen * longest_line : e == &t.shape_ ? 8 : longest_line + 1;
        e->values.assign(static_cast<std::size_t>(size), std::string());
        e->done.assign(static_cast<std::size_t>(size), false);
    }
    // Comes after charset_on and charset_off are set, since acsc is used only when both are there.
    t.set_characters(codeset, str("acsc"));
    return t;
}

TerminalDescription TerminalDescription::plain_ansi(const std::string& codeset) { return load("", codeset); }

std::string TerminalDescription::locale_codeset() {
    // The locale's name, as setlocale(LC_CTYPE, "") takes it. A name with a character set
    // ("en_US.ISO-8859-1", "C.UTF-8") says it, also for a named locale that is not installed; only a
    // name without one ("C", "de_DE") is asked of the locale itself.
    std::string name;
    // The first variable that is set and not empty decides, even when its name carries no
    // character set; the later ones are then not looked at.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        // The part between the dot and a modifier: "de_DE.ISO-8859-15@euro" gives "ISO-8859-15".
        // Without an "@" the count is huge and substr stops at the end of the name.
        const std::string codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
        if (is_utf8(codeset)) return "UTF-8";
        if (!codeset.empty()) return codeset;
    }
    // The name of plain ASCII, which stays when the locale cannot be opened.
    std::string codeset = "ANSI_X3.4-1968";
    if (locale_t loc = ::newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
        // Copied into the string before freelocale, because the text belongs to the locale.
        codeset = ::nl_langinfo_l(CODESET, loc);
        ::freelocale(loc);
    }
    return codeset;
}

void TerminalDescription::set_characters(const std::string& codeset, const std::string& acs_chars) {
    utf8_ = is_utf8(codeset);
    // The alternate character set: pairs of (VT100 code, what this terminal wants sent).
    char acs[128] = {};
    if (!charset_on.empty() && !charset_off.empty()) {
        // "q-x|" maps q to "-" and x to "|". An odd character at the end has no partner and is
        // left out.
        for (std::size_t i = 0; i + 1 < acs_chars.size(); i += 2) {
            const auto code = static_cast<unsigned char>(acs_chars[i]);
            if (code < 128) acs[code] = acs_chars[i + 1];
        }
    }
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // When the set is unknown to iconv, cd stays at -1 and only the characters below 0x7F keep
    // their own form.
    if (!utf8_) cd = ::iconv_open(codeset.c_str(), "UTF-32");
    uses_alternate_ = false;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const char32_t code = cp437_unicode(byte);
        TerminalGlyph& g = glyphs_[b];
        g = {};
        if (utf8_) {
            g.bytes = cp437_utf8(byte);
        } else if (code < 0x7F) {
            g.bytes = std::string(1, static_cast<char>(code));
        } else if (cd != reinterpret_cast<iconv_t>(-1)) {
            g.bytes = in_charset(cd, code);
        }
        texts_[b] = g.bytes.empty() ? std::string(1, cp437_ascii(byte)) : g.bytes;
        if (!g.bytes.empty()) continue;
        const char line = cp437_line_drawing(byte);
        const char sent = line ? acs[static_cast<unsigned char>(line)] : 0;
        if (sent > 0x20 && sent < 0x7F) {
            g.bytes = std::string(1, sent);
            g.alternate = true;
            uses_alternate_ = true;
        } else {
            g.bytes = texts_[b];
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
}

// Finds capabilities that are fixed text around one or two decimal numbers, so that expand can
// join pieces instead of calling terminfo_expand. For cup "ESC[%i%p1%d;%p2%dH" the pieces are
// "ESC[", ";" and "H", with increment set. Any other form returns early with plain_numbers false.
void TerminalDescription::find_plain_numbers(Expansion& e) {
    e.plain_numbers = false;
    if (e.drop_first || e.capability.empty()) return;
    std::string s = e.capability;
    const std::size_t increment = s.find("%i");
    // An %i after the first parameter is not taken out; the scan then meets its percent sign and
    // gives up.
    e.increment = increment != std::string::npos && increment < s.find("%p");
    if (e.increment) s.erase(increment, 2);
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The number looked for follows from the pieces so far, so the parameters must come in the
        // order 1, 2. A capability that starts with %p2 is not plain.
        const std::string number = "%p" + std::to_string(pieces.size()) + "%d";
        if (s.compare(i, number.size(), number) == 0) {
            pieces.emplace_back();
            i += number.size() - 1;
        } else if (s[i] == '%') {
            return;  // anything else is tiparm's
        } else {
            pieces.back() += s[i];
        }
    }
    if (pieces.size() < 2 || pieces.size() > 3) return;
    e.pieces = pieces;
    e.plain_numbers = true;
    // The same as tiparm gives, or tiparm it is.
    std::string test = pieces[0] + std::to_string(3 + e.increment) + pieces[1];
    if (pieces.size() == 3) test += std::to_string(7 + e.increment) + pieces[2];
    // For the cup above, row 3 and column 7 must give "ESC[4;8H" both ways.
    e.plain_numbers = test == detail::terminfo_expand(e.capability, 3, 7);
}

// Fills the slot at index on the first call and returns it from then on. The parameters are not
// compared again, so one index must always stand for the same p1 and p2. The reference points into
// the table, which keeps its size after load.
const std::string& TerminalDescription::expand(const Expansion& e, std::size_t index, int p1, int p2) const {
    static const std::string none;
    // A negative position or count, cast to size_t by the callers, becomes a huge index and ends
    // here too, as an empty string.
    if (e.capability.empty() || index >= e.values.size()) return none;
    if (!e.done[index] && e.plain_numbers) {
        std::string& v = e.values[index];
        v = e.pieces[0] + std::to_string(p1 + e.increment) + e.pieces[1];
        if (e.pieces.size() == 3) v += std::to_string(p2 + e.increment) + e.pieces[2];
        v = without_delays(v);
        e.done[index] = true;
    }
    if (!e.done[index]) {
        e.values[index] = without_delays(detail::terminfo_expand(e.capability, p1, p2));
        // rep: what follows the character
        if (e.drop_first && !e.values[index].empty()) e.values[index].erase(0, 1);
        e.done[index] = true;
    }
    return e.values[index];
}

const std::string& TerminalDescription::move(int row, int column) const {
    // A column outside the line would land on the slot of another row's cell: column longest_line
    // of row 0 has the index of row 1, column 0. Passing the table's size as index makes expand
    // return the empty string; a row too far down exceeds the table by itself.
    if (row < 0 || column < 0 || column >= longest_line) return expand(move_, move_.values.size(), 0);
    return expand(move_, static_cast<std::size_t>(row * longest_line + column), row, column);
}
const std::string& TerminalDescription::column_address(int column) const {
    return expand(column_, static_cast<std::size_t>(column), column);
}
const std::string& TerminalDescription::row_address(int row) const {
    return expand(row_, static_cast<std::size_t>(row), row);
}
const std::string& TerminalDescription::right(int n) const { return expand(right_, static_cast<std::size_t>(n), n); }
const std::string& TerminalDescription::left(int n) const { return expand(left_, static_cast<std::size_t>(n), n); }
const std::string& TerminalDescription::down(int n) const { return expand(down_, static_cast<std::size_t>(n), n); }
const std::string& TerminalDescription::up(int n) const { return expand(up_, static_cast<std::size_t>(n), n); }
const std::string& TerminalDescription::erase_characters(int n) const {
    return expand(erase_, static_cast<std::size_t>(n), n);
}

// What to send after the character has been sent once; n counts that first one too. With xterm's
// rep, n = 5 gives ESC [ 4 b. Empty when rep is not usable.
const std::string& TerminalDescription::repeat_tail(int n) const {
    static const std::string none;
    if (!can_repeat_) return none;
    return expand(repeat_, static_cast<std::size_t>(n), 'x', n);
}

namespace {

// setaf and setab number the colours as ANSI does: PC colour numbers with the red and blue bits
// swapped.
int ansi_colour(int pc) { return (pc & 8) | (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

}  // namespace

const std::string& TerminalDescription::foreground(int pc) const {
    // The slot goes by the PC number, the parameter by the terminal's order: light red, 12, is
    // sent as 9 to setaf but as 12 to setf.
    return expand(fg_, static_cast<std::size_t>(pc), foreground_pc_order_ ? pc : ansi_colour(pc));
}

const std::string& TerminalDescription::background(int pc) const {
    return expand(bg_, static_cast<std::size_t>(pc), foreground_pc_order_ ? pc : ansi_colour(pc));
}

const std::string& TerminalDescription::cursor_shape(bool block) const {
    static const std::string linux_block = "\x1b[?8c", linux_underline = "\x1b[?2c";
    // Both strings are fixed, so the expansion table is not used. A terminal with neither this nor
    // Ss gets the empty string from expand.
    if (linux_cursor) return block ? linux_block : linux_underline;
    // DECSCUSR 2 steady block, 4 steady underline.
    return expand(shape_, block ? 2 : 4, block ? 2 : 4);
}

}  // namespace platform
