// Terminal bytes to BIOS keys. Each form is recognised by hand (not through terminfo), since
// tmux, screen, rxvt and the Linux console differ in what they send for the same key.
#include "platform/key_decoder.h"

#include <cctype>
#include <vector>

#include "platform/dos_case.h"
#include "platform/terminal_render.h"

namespace platform {

uint8_t scan_code_of(uint8_t c) {
    static const char* const rows[] = {
        "1234567890-=",  // scan 2..13
        "qwertyuiop[]",  // 16..27
        "asdfghjkl;'`",  // 30..41
        "zxcvbnm,./",    // 44..53
    };
    static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
    static const uint8_t first[] = {2, 16, 30, 44};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            if (c == static_cast<uint8_t>(rows[r][i]) || c == static_cast<uint8_t>(shifted[r][i])) {
                return static_cast<uint8_t>(first[r] + i);
            }
        }
    }
    switch (c) {
    case '\\': case '|': return 43;
    case ' ': return scan::space;
    case 8: case 127: return scan::backspace;
    case 9: return scan::tab;
    case 10: case 13: return scan::enter;
    case 27: return scan::esc;
    case 0: return 3;    // Ctrl-2
    case 28: return 43;  // Ctrl-Backslash
    case 29: return 27;  // Ctrl-]
    case 30: return 7;   // Ctrl-6
    case 31: return 12;  // Ctrl-minus
    default: break;
    }
    if (c >= 1 && c <= 26) return scan_code_of(static_cast<uint8_t>('a' + c - 1));
    return 0;
}

namespace {

constexpr char esc = '\x1b';
constexpr int mod_shift = 1, mod_alt = 2, mod_ctrl = 4;
// Longest sequence kept while waiting for its end; anything longer is garbage and dropped.
constexpr std::size_t longest_sequence = 64;

enum class Named { none, up, down, left, right, home, end, page_up, page_down, insert, del,
                   f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, back_tab };

struct EditingKey { Named key; uint8_t plain, ctrl, alt; };
constexpr EditingKey editing_keys[] = {
    {Named::home, 71, 119, 151},      {Named::up, 72, 141, 152},    {Named::page_up, 73, 132, 153},
    {Named::left, 75, 115, 155},      {Named::right, 77, 116, 157}, {Named::end, 79, 117, 159},
    {Named::down, 80, 145, 160},      {Named::page_down, 81, 118, 161},
    {Named::insert, 82, 146, 162},    {Named::del, 83, 147, 163},
};

// Alt with a typing key: the BIOS gives character 0 and a scan code. Alt+1 .. Alt+9 and Alt+0 are
// F1 .. F10, for terminals that keep some function keys for themselves (F1 help, F10 menu); no
// screen uses Alt with a digit.
bool alt_key(uint8_t c, Key& key) {
    uint8_t s = 0;
    if (c >= '1' && c <= '9') s = static_cast<uint8_t>(scan::f1 + c - '1');
    else if (c == '0') s = scan::f10;
    else if (c == '-') s = 130;
    else if (c == '=') s = 131;
    else if (c == '\r') s = scan::enter;
    else if (c == 127 || c == 8) s = scan::backspace;
    else if (c == '\t') s = 165;
    else if (c >= 0x20 && c < 0x7f) s = scan_code_of(c);
    if (s == 0) return false;
    key = Key{0, s};
    return true;
}

bool named_key(Named n, int mods, Key& key) {
    if (n == Named::none) return false;
    if (n == Named::back_tab) {
        key = Key{0, scan::tab};
        return true;
    }
    for (const auto& e : editing_keys) {
        if (e.key == n) {
            key = Key{0, (mods & mod_ctrl) ? e.ctrl : (mods & mod_alt) ? e.alt : e.plain};
            return true;
        }
    }
    const int f = static_cast<int>(n) - static_cast<int>(Named::f1);  // 0..11
    if (f < 10) {
        const int base = (mods & mod_ctrl) ? 94 : (mods & mod_alt) ? 104 : (mods & mod_shift) ? 84 : 59;
        key = Key{0, static_cast<uint8_t>(base + f)};
    } else {
        const int base = (mods & mod_ctrl) ? 137 : (mods & mod_alt) ? 139 : (mods & mod_shift) ? 135 : 133;
        key = Key{0, static_cast<uint8_t>(base + f - 10)};
    }
    return true;
}

// A key reported by its character code (CSI code;m u and CSI 27;m;code ~).
bool code_key(long code, int mods, Key& key) {
    switch (code) {
    case 13:
        key = (mods & mod_ctrl) ? Key{10, scan::enter} : (mods & mod_alt) ? Key{0, scan::enter} : Key{13, scan::enter};
        return true;
    case 27: key = Key{27, scan::esc}; return true;
    case 9:
        key = (mods & mod_shift) ? Key{0, scan::tab} : (mods & mod_ctrl) ? Key{0, 148}
              : (mods & mod_alt) ? Key{0, 165} : Key{9, scan::tab};
        return true;
    case 8: case 127:
        key = (mods & mod_ctrl) ? Key{127, scan::backspace} : (mods & mod_alt) ? Key{0, scan::backspace}
                                                            : Key{8, scan::backspace};
        return true;
    default: break;
    }
    if (code >= 0x20 && code < 0x7f) {
        auto c = static_cast<uint8_t>(code);
        if (mods & mod_alt) return alt_key(c, key);
        if (mods & mod_ctrl) {
            if (std::isalpha(c)) {
                c = static_cast<uint8_t>(std::tolower(c) & 0x1f);
            } else {
                switch (c) {
                case '2': case '@': case ' ': key = Key{0, 3}; return true;
                case '6': case '^': c = 30; break;
                case '-': case '_': c = 31; break;
                case '[': c = 27; break;
                case '\\': c = 28; break;
                case ']': c = 29; break;
                default: return false;
                }
            }
            key = Key{c, scan_code_of(c)};
            return true;
        }
        if (mods & mod_shift) c = static_cast<uint8_t>(dos_upper(static_cast<char>(c)));
        key = Key{c, scan_code_of(c)};
        return true;
    }
    if (mods != 0 || code < 0x80) return false;
    const int b = cp437_from_unicode(static_cast<char32_t>(code));
    if (b < 0x80) return false;
    key = Key{static_cast<uint8_t>(b), 0};
    return true;
}

Named letter_key(char final) {
    switch (final) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    case 'Z': return Named::back_tab;
    default: return Named::none;
    }
}

Named tilde_key(long n) {
    switch (n) {
    case 1: case 7: return Named::home;
    case 2: return Named::insert;
    case 3: return Named::del;
    case 4: case 8: return Named::end;
    case 5: return Named::page_up;
    case 6: return Named::page_down;
    case 11: return Named::f1;
    case 12: return Named::f2;
    case 13: return Named::f3;
    case 14: return Named::f4;
    case 15: return Named::f5;
    case 17: return Named::f6;
    case 18: return Named::f7;
    case 19: return Named::f8;
    case 20: return Named::f9;
    case 21: return Named::f10;
    case 23: return Named::f11;
    case 24: return Named::f12;
    default: return Named::none;
    }
}

// The modifier bits of a modifier parameter m = 1 + Shift + 2 Alt + 4 Ctrl (Meta counts as Alt).
int modifiers(long m) {
    if (m < 2) return 0;
    const long bits = m - 1;
    return static_cast<int>((bits & 7) | ((bits & 8) ? mod_alt : 0));
}

// The parameters of a CSI or SS3 sequence: numbers separated by ';', -1 where one is left out.
// Sub-parameters after ':' (kitty's alternate keys, event types) are skipped. False for private
// sequences ('?', '<', '=', '>': terminal replies and mouse reports) and for a number above the
// last Unicode code point, so no number can overflow.
bool parse_params(const std::string& params, std::vector<long>& p) {
    long value = -1;
    bool sub = false;
    for (char ch : params) {
        if (ch >= '0' && ch <= '9') {
            if (sub) continue;
            value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            if (value > 0x10ffff) return false;
        } else if (ch == ';') {
            p.push_back(value);
            value = -1;
            sub = false;
        } else if (ch == ':') {
            sub = true;
        } else {
            return false;
        }
    }
    p.push_back(value);
    return true;
}

long param(const std::vector<long>& p, std::size_t i, long fallback) {
    return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

// A complete CSI sequence: parameters and final byte.
bool csi_key(const std::vector<long>& p, char final, int extra_mods, Key& key) {
    const int mods = modifiers(param(p, 1, 1)) | extra_mods;
    switch (final) {
    case '~': {
        const long n = param(p, 0, 0);
        if (n == 27) return code_key(param(p, 2, -1), mods, key);
        return named_key(tilde_key(n), mods, key);
    }
    case '^': case '@': return named_key(tilde_key(param(p, 0, 0)), mods | mod_ctrl, key);  // rxvt Ctrl
    case '$': return named_key(tilde_key(param(p, 0, 0)), mods | mod_shift, key);           // rxvt Shift
    case 'u': return code_key(param(p, 0, -1), mods, key);
    case 'a': return named_key(Named::up, mods | mod_shift, key);  // rxvt Shift-arrows
    case 'b': return named_key(Named::down, mods | mod_shift, key);
    case 'c': return named_key(Named::right, mods | mod_shift, key);
    case 'd': return named_key(Named::left, mods | mod_shift, key);
    default: return named_key(letter_key(final), mods, key);
    }
}

// ESC O final, with an optional modifier before the final ("ESC O 5 D", "ESC O 1;2 P").
bool ss3_key(const std::vector<long>& p, char final, int extra_mods, Key& key) {
    const int mods = modifiers(param(p, p.size() - 1, 1)) | extra_mods;
    switch (final) {
    case 'a': return named_key(Named::up, mods | mod_ctrl, key);  // rxvt Ctrl-arrows
    case 'b': return named_key(Named::down, mods | mod_ctrl, key);
    case 'c': return named_key(Named::right, mods | mod_ctrl, key);
    case 'd': return named_key(Named::left, mods | mod_ctrl, key);
    case 'M': key = Key{13, scan::enter}; return true;  // keypad Enter
    default: break;
    }
    // The application keypad.
    static const std::string keypad_finals = "jklmnopqrstuvwxyX";
    static const std::string keypad_chars = "*+,-./0123456789=";
    const auto at = keypad_finals.find(final);
    if (at != std::string::npos && mods == 0) {
        const auto c = static_cast<uint8_t>(keypad_chars[at]);
        key = Key{c, scan_code_of(c)};
        return true;
    }
    return named_key(letter_key(final), mods, key);
}

std::size_t utf8_length(uint8_t lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

bool parameter_byte(uint8_t b) { return b >= 0x30 && b <= 0x3f; }
bool intermediate_byte(uint8_t b) { return b >= 0x20 && b <= 0x2f; }
bool final_byte(uint8_t b) { return b >= 0x40 && b <= 0x7e; }

// ESC followed by one of these starts a control string (DCS, SOS, OSC, PM, APC): a terminal's
// reply, never a key, dropped up to its end.
bool string_introducer(char c) { return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_'; }

constexpr std::size_t need_more = static_cast<std::size_t>(-1);

}  // namespace

void KeyDecoder::feed(const std::string& bytes) {
    pending_ += bytes;
    decode();
}

bool KeyDecoder::next(Key& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void KeyDecoder::clear() {
    pending_.clear();
    keys_.clear();
    skip_ = Skip::none;
}

void KeyDecoder::timeout() {
    if (skip_ != Skip::none) {  // what is left of a dropped sequence or string
        skip_ = Skip::none;
        pending_.clear();
        return;
    }
    std::size_t at = 0;
    while (pending_.size() - at >= 2 && pending_[at] == esc && pending_[at + 1] == esc) {
        keys_.push_back(Key{27, scan::esc});
        ++at;
    }
    const std::size_t left = pending_.size() - at;
    if (left == 1 && pending_[at] == esc) {
        keys_.push_back(Key{27, scan::esc});
    } else if (left == 2 && pending_[at] == esc) {
        Key key;  // Alt-O, Alt-[, Alt-P, Alt-]: nothing followed
        if (alt_key(static_cast<uint8_t>(pending_[at + 1]), key)) keys_.push_back(key);
    }
    pending_.clear();
}

// Each step below looks at the bytes from `at` and returns how many it used, or need_more when
// they end before it can decide. A step decides only on bytes it has seen, so the keys are the
// same however the bytes were split into reads.
void KeyDecoder::decode() {
    std::size_t at = 0;
    while (at < pending_.size()) {
        const std::size_t used = skip_ != Skip::none ? skip(at) : pending_[at] == esc ? escape(at) : character(at);
        if (used == need_more) break;
        at += used;
    }
    pending_.erase(0, at);
}

std::size_t KeyDecoder::character(std::size_t at) {
    const std::string& s = pending_;
    const auto b = static_cast<uint8_t>(s[at]);
    if (b < 0x80) {
        keys_.push_back(b == 127 || b == 8 ? Key{8, scan::backspace} : Key{b, scan_code_of(b)});
        return 1;
    }
    // Typed text beyond ASCII arrives as UTF-8: keep what code page 437 can show.
    const std::size_t n = utf8_length(b);
    if (n == 0) return 1;
    char32_t code = b & (n == 2 ? 0x1f : n == 3 ? 0x0f : 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        if (at + i >= s.size()) return need_more;
        const auto next = static_cast<uint8_t>(s[at + i]);
        if ((next & 0xc0) != 0x80) return 1;  // broken: drop the lead byte
        code = (code << 6) | (next & 0x3f);
    }
    const int c = cp437_from_unicode(code);
    if (c >= 0x80) keys_.push_back(Key{static_cast<uint8_t>(c), 0});
    return n;
}

std::size_t KeyDecoder::escape(std::size_t at) {
    const std::string& s = pending_;
    std::size_t i = at + 1;
    if (i >= s.size()) return need_more;  // a lone Esc so far
    int extra_mods = 0;
    if (s[i] == esc) {
        if (i + 1 >= s.size()) return need_more;  // Esc Esc: the second may start a key with Alt
        if (s[i + 1] != '[' && s[i + 1] != 'O') {
            keys_.push_back(Key{27, scan::esc});  // a second Esc ends the wait for the first
            return 1;
        }
        extra_mods = mod_alt;  // Esc before a sequence: the key with Alt
        ++i;
    }
    const char c = s[i];
    if (c == '[' || c == 'O') return sequence(at, i, extra_mods);
    if (string_introducer(c)) {
        if (i + 1 >= s.size()) return need_more;  // nothing more yet: Alt with that key
        skip_ = Skip::string;
        return 2;
    }
    const auto b = static_cast<uint8_t>(c);
    Key key;
    if (b == '\t') {
        keys_.push_back(Key{0, scan::tab});  // the Linux console's Shift-Tab
    } else if (b < 0x80 && alt_key(b, key)) {
        keys_.push_back(key);
    } else {
        keys_.push_back(Key{27, scan::esc});  // Esc, then a control byte or a character
        return 1;
    }
    return 2;
}

// A CSI (ESC [) or SS3 (ESC O) sequence; `i` is at the '[' or 'O'.
std::size_t KeyDecoder::sequence(std::size_t at, std::size_t i, int extra_mods) {
    const std::string& s = pending_;
    auto byte = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
    const bool csi = s[i] == '[';
    std::size_t j = i + 1;
    if (j >= s.size()) return need_more;
    if (csi && s[j] == '[') {  // Linux console F1-F5
        if (j + 1 >= s.size()) return need_more;
        const char f = s[j + 1];
        if (f >= 'A' && f <= 'E') {
            Key key;
            named_key(static_cast<Named>(static_cast<int>(Named::f1) + (f - 'A')), extra_mods, key);
            keys_.push_back(key);
        }
        return j + 2 - at;
    }
    while (j < s.size() && parameter_byte(byte(j))) ++j;
    while (csi && j < s.size() && intermediate_byte(byte(j)) && s[j] != '$') ++j;
    if (j - at > longest_sequence) {  // garbage: dropped up to its final byte
        skip_ = Skip::sequence;
        return j - at;
    }
    if (j >= s.size()) return need_more;
    const uint8_t f = byte(j);
    if (csi && f == 'M' && j == i + 1) {  // an X10 mouse report: button, column and row follow
        if (j + 3 >= s.size()) return need_more;
        return j + 4 - at;
    }
    if (!final_byte(f) && !(csi && f == '$')) return j - at;  // broken off: drop what came before
    std::vector<long> p;
    Key key;
    if (parse_params(s.substr(i + 1, j - i - 1), p) &&
        (csi ? csi_key(p, static_cast<char>(f), extra_mods, key) : ss3_key(p, static_cast<char>(f), extra_mods, key))) {
        keys_.push_back(key);
    }
    return j + 1 - at;
}

// Dropping an over-long sequence up to its final byte, or a control string up to its end: BEL or
// ST (Esc \); CAN and SUB cancel it, and any other Esc ends it and starts a sequence of its own.
std::size_t KeyDecoder::skip(std::size_t at) {
    const std::string& s = pending_;
    auto byte = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
    std::size_t j = at;
    if (skip_ == Skip::sequence) {
        while (j < s.size() && (parameter_byte(byte(j)) || intermediate_byte(byte(j)))) ++j;
        if (j >= s.size()) return j - at;
        skip_ = Skip::none;
        return final_byte(byte(j)) ? j + 1 - at : j - at;
    }
    for (; j < s.size(); ++j) {
        const uint8_t b = byte(j);
        if (b == 0x07 || b == 0x18 || b == 0x1a) {
            skip_ = Skip::none;
            return j + 1 - at;
        }
        if (b == 0x1b) {
            if (j + 1 >= s.size()) return j > at ? j - at : need_more;
            skip_ = Skip::none;
            return s[j + 1] == '\\' ? j + 2 - at : j - at;
        }
    }
    return j - at;
}

}  // namespace platform
