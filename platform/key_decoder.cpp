// Terminal bytes to BIOS keys. Each form is recognised by hand (not through terminfo), since
// tmux, screen, rxvt and the Linux console differ in what they send for the same key.
#include "platform/key_decoder.h"

#include <cctype>
#include <vector>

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

// Alt with a typing key: the BIOS gives character 0 and a scan code (Alt with the digit row has
// codes of its own).
bool alt_key(uint8_t c, Key& key) {
    uint8_t s = 0;
    if (c >= '1' && c <= '9') s = static_cast<uint8_t>(120 + c - '1');
    else if (c == '0') s = 129;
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
        if ((mods & mod_shift) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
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

// A complete CSI sequence: parameters and final byte.
bool csi_key(const std::string& params, char final, int extra_mods, Key& key) {
    std::vector<long> p;
    long value = -1;
    for (char ch : params) {
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            if (value > 0x10ffff) return false;
        } else if (ch == ';') {
            p.push_back(value);
            value = -1;
        } else if (ch == ':') {
            // Sub-parameters (kitty's alternate keys): keep the first value only.
            p.push_back(value);
            value = -2;
        } else {
            return false;  // private sequences ('?', '<', '>'): replies and mouse reports
        }
    }
    if (value != -2) p.push_back(value);
    auto param = [&](std::size_t i, long fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; };
    const int mods = modifiers(param(1, 1)) | extra_mods;
    switch (final) {
    case '~': {
        const long n = param(0, 0);
        if (n == 27) return code_key(param(2, -1), modifiers(param(1, 1)) | extra_mods, key);
        return named_key(tilde_key(n), mods, key);
    }
    case '^': case '@': return named_key(tilde_key(param(0, 0)), mods | mod_ctrl, key);  // rxvt Ctrl
    case '$': return named_key(tilde_key(param(0, 0)), mods | mod_shift, key);           // rxvt Shift
    case 'u': return code_key(param(0, -1), mods, key);
    case 'a': return named_key(Named::up, mods | mod_shift, key);  // rxvt Shift-arrows
    case 'b': return named_key(Named::down, mods | mod_shift, key);
    case 'c': return named_key(Named::right, mods | mod_shift, key);
    case 'd': return named_key(Named::left, mods | mod_shift, key);
    default: return named_key(letter_key(final), mods, key);
    }
}

// ESC O final, with an optional modifier digit before the final.
bool ss3_key(int m, char final, int extra_mods, Key& key) {
    const int mods = modifiers(m) | extra_mods;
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
}

void KeyDecoder::timeout() {
    if (pending_.size() == 1 && pending_[0] == esc) {
        keys_.push_back(Key{27, scan::esc});
    } else if (pending_.size() == 2 && pending_[0] == esc) {
        Key key;
        if (alt_key(static_cast<uint8_t>(pending_[1]), key)) keys_.push_back(key);  // Alt-O, Alt-[
    }
    pending_.clear();
}

void KeyDecoder::decode() {
    std::size_t at = 0;
    const std::string& s = pending_;
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
    while (at < s.size()) {
        const uint8_t b = byte(at);
        if (b != 0x1b) {
            if (b < 0x80) {
                keys_.push_back(b == 127 || b == 8 ? Key{8, scan::backspace} : Key{b, scan_code_of(b)});
                ++at;
                continue;
            }
            // Typed text beyond ASCII arrives as UTF-8: keep what code page 437 can show.
            const std::size_t n = utf8_length(b);
            if (n == 0) {
                ++at;
                continue;
            }
            if (at + n > s.size()) break;
            char32_t code = b & (n == 2 ? 0x1f : n == 3 ? 0x0f : 0x07);
            bool valid = true;
            for (std::size_t i = 1; i < n; ++i) {
                if ((byte(at + i) & 0xc0) != 0x80) valid = false;
                code = (code << 6) | (byte(at + i) & 0x3f);
            }
            if (!valid) {
                ++at;
                continue;
            }
            const int c = cp437_from_unicode(code);
            if (c >= 0x80) keys_.push_back(Key{static_cast<uint8_t>(c), 0});
            at += n;
            continue;
        }
        // An escape sequence, or Esc itself.
        std::size_t i = at + 1;
        int extra_mods = 0;
        if (i < s.size() && byte(i) == 0x1b && i + 1 < s.size() && (s[i + 1] == '[' || s[i + 1] == 'O')) {
            extra_mods = mod_alt;  // Esc before a sequence: the key with Alt
            ++i;
        }
        if (i >= s.size()) break;  // a lone Esc so far
        const char c = s[i];
        if (c == '[') {
            if (i + 1 < s.size() && s[i + 1] == '[') {  // Linux console F1-F5
                if (i + 2 >= s.size()) break;
                const char f = s[i + 2];
                if (f >= 'A' && f <= 'E') {
                    Key key;
                    named_key(static_cast<Named>(static_cast<int>(Named::f1) + (f - 'A')), extra_mods, key);
                    keys_.push_back(key);
                }
                at = i + 3;
                continue;
            }
            std::size_t j = i + 1;
            while (j < s.size() && byte(j) >= 0x30 && byte(j) <= 0x3f) ++j;
            while (j < s.size() && byte(j) >= 0x20 && byte(j) <= 0x2f && s[j] != '$') ++j;
            if (j >= s.size()) {
                if (s.size() - at > longest_sequence) {
                    at = s.size();  // garbage: drop it
                    continue;
                }
                break;
            }
            if (byte(j) >= 0x40 && byte(j) <= 0x7e) {
                Key key;
                if (csi_key(s.substr(i + 1, j - i - 1), s[j], extra_mods, key)) keys_.push_back(key);
                at = j + 1;
            } else if (s[j] == '$') {
                Key key;
                if (csi_key(s.substr(i + 1, j - i - 1), '$', extra_mods, key)) keys_.push_back(key);
                at = j + 1;
            } else {
                at = j;  // broken off by a control byte: drop what came before it
            }
            continue;
        }
        if (c == 'O') {
            std::size_t j = i + 1;
            int m = 0;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') m = m * 10 + (s[j++] - '0');
            while (j < s.size() && s[j] == ';') ++j;
            if (j >= s.size()) break;
            if (byte(j) >= 0x40 && byte(j) <= 0x7e) {
                Key key;
                if (ss3_key(m, s[j], extra_mods, key)) keys_.push_back(key);
                at = j + 1;
            } else {
                at = j;
            }
            continue;
        }
        if (c == 0x1b) {
            keys_.push_back(Key{27, scan::esc});  // a second Esc ends the wait for the first
            at = i;
            continue;
        }
        Key key;
        if (byte(i) < 0x80 && alt_key(byte(i), key)) {
            keys_.push_back(key);
            at = i + 1;
        } else {
            keys_.push_back(Key{27, scan::esc});  // Esc, then a control byte or a character
            at = i;
        }
    }
    pending_.erase(0, at);
}

}  // namespace platform
