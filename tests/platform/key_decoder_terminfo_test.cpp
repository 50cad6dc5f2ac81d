// The key decoder against the installed terminfo entries of the common terminals: every key the
// suite uses, as each entry says the terminal sends it, must decode as that key. Skipped where
// infocmp is missing; terminal types without an entry (package ncurses-term) are left out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/key_decoder.h"

namespace {

using namespace platform;

// infocmp's output of one entry, one capability a line; "" when there is no such entry.
std::string infocmp(const std::string& type) {
    std::string out;
    // The -x option makes infocmp print extended capabilities such as kHOM5 as well. Without it
    // they would be absent from the map and the test would skip them silently.
    const std::string command = "infocmp -x -1 -q '" + type + "' 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    // A failed popen looks the same as a missing entry: both give an empty string, which the test
    // counts as not installed.
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

// A terminfo string value in its source form (\E, ^X, \072, \s, ...) as bytes.
std::string unescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        // A caret or backslash that is the last character has nothing to escape and is copied as
        // it stands.
        if (c == '^' && i + 1 < v.size()) {
            const char x = v[++i];
            // Masking with 0x1f turns a letter into its control code: ^H is 0x48 & 0x1f = 8. ^?
            // needs its own case because the mask would give 0x1f, not DEL.
            out += x == '?' ? '\x7f' : static_cast<char>(x & 0x1f);
        } else if (c == '\\' && i + 1 < v.size()) {
            const char x = v[++i];
            switch (x) {
            case 'E': case 'e': out += '\x1b'; break;
            case 'n': case 'l': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 's': out += ' '; break;
            default:
                if (x >= '0' && x <= '7') {
                    int code = 0;
                    // Reads at most three octal digits, starting with the one already in x: \072
                    // gives 0, 7, then 7 * 8 + 2 = 58, a colon.
                    for (int k = 0; k < 3 && i < v.size() && v[i] >= '0' && v[i] <= '7'; ++k) code = code * 8 + (v[i++] - '0');
                    // The digit loop stops one past the last digit, and the outer loop's ++i would
                    // then skip a character.
                    --i;
                    // Terminfo strings end at a NUL, so an entry writes a zero byte as \0 and it
                    // is sent as 0x80.
                    out += static_cast<char>(code == 0 ? 0x80 : code);
                } else {
                    out += x;  // \\ \^ \, \:
                }
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The string capabilities of an entry.
std::map<std::string, std::string> capabilities(const std::string& source) {
    std::map<std::string, std::string> caps;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        // The test for a blank line comes first, so line.back() never sees an empty string.
        if (start == std::string::npos || line[start] == '#' || line.back() != ',') continue;
        // Drops the indent and only the final comma, so an escaped comma inside the value stays: a
        // tab followed by "kcuu1=\EOA," becomes "kcuu1=\EOA".
        line = line.substr(start, line.size() - start - 1);
        const std::size_t eq = line.find('=');
        // Flags and numbers (cols#80) have no '=' and are passed over. The split is at the first
        // '=', so a value may contain more of them.
        if (eq != std::string::npos) caps[line.substr(0, eq)] = unescape(line.substr(eq + 1));
    }
    return caps;
}

// Decodes the bytes with a fresh decoder and returns the last key, with the number of keys in
// count. A sequence that falls apart into several keys is thus noticed even if the last one
// matches; with a count of 0 the returned key means nothing.
Key decode_one(const std::string& bytes, int& count) {
    KeyDecoder d;
    d.feed(bytes);
    // Settles bytes that could still begin a longer sequence, such as a lone Esc, which would
    // otherwise stay pending and yield no key.
    d.timeout();
    Key key, k;
    count = 0;
    while (d.next(k)) {
        key = k;
        ++count;
    }
    return key;
}

TEST(KeyDecoderTerminfo, EveryKeyTheSuiteUsesDecodesAsThatKeyOnEveryCommonTerminal) {
    if (std::system("command -v infocmp >/dev/null 2>&1") != 0) GTEST_SKIP() << "infocmp is not installed";
    const char* const types[] = {
        "xterm", "xterm-256color", "xterm-new", "screen", "screen-256color", "screen.xterm-256color",
        "tmux", "tmux-256color", "linux", "rxvt", "rxvt-unicode", "rxvt-unicode-256color", "vt220",
        "putty", "putty-256color", "konsole", "konsole-256color", "vte", "vte-256color", "gnome",
        "st", "st-256color", "alacritty", "kitty", "xterm-kitty", "foot", "mintty", "Eterm",
        "iterm2", "mlterm", "terminator", "xfce", "wezterm", "ms-terminal", "teraterm",
    };
    // Each capability name maps to its {ascii, scan} pair; keys without a character have ascii 0.
    // The names ending in 5 are the Ctrl forms, so kHOM5 is Ctrl-Home.
    const std::map<std::string, Key> keys = {
        {"kf1", {0, 59}}, {"kf2", {0, 60}}, {"kf3", {0, 61}}, {"kf4", {0, 62}}, {"kf5", {0, 63}},
        {"kf6", {0, 64}}, {"kf7", {0, 65}}, {"kf8", {0, 66}}, {"kf9", {0, 67}}, {"kf10", {0, 68}},
        {"kcuu1", {0, 72}}, {"kcud1", {0, 80}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}},
        {"khome", {0, 71}}, {"kend", {0, 79}}, {"kpp", {0, 73}}, {"knp", {0, 81}},
        {"kich1", {0, 82}}, {"kdch1", {0, 83}}, {"kcbt", {0, 15}}, {"kbs", {8, 14}}, {"kent", {13, 28}},
        {"kHOM5", {0, 119}}, {"kEND5", {0, 117}}, {"kPRV5", {0, 132}}, {"kNXT5", {0, 118}},
        {"kLFT5", {0, 115}}, {"kRIT5", {0, 116}},
    };
    int entries = 0, checked = 0;
    std::string missing;
    for (const char* type : types) {
        const auto caps = capabilities(infocmp(type));
        // A type without an entry is only noted for the closing summary, as the installed set
        // differs between machines.
        if (caps.empty()) {
            missing += std::string(" ") + type;
            continue;
        }
        ++entries;
        for (const auto& [name, expected] : keys) {
            const auto it = caps.find(name);
            // An entry need not define every key, so an absent capability is neither checked nor
            // counted.
            if (it == caps.end()) continue;
            int count = 0;
            const Key got = decode_one(it->second, count);
            ++checked;
            EXPECT_TRUE(count == 1 && got == expected)
                << type << " " << name << ": " << count << " keys, the last (" << int{got.ascii} << ","
                << int{got.scan} << "), expected (" << int{expected.ascii} << "," << int{expected.scan} << ")";
        }
    }
    // With no entry at all nothing was compared, so the test reports a skip instead of a pass.
    if (entries == 0) GTEST_SKIP() << "no terminfo entries found";
    std::printf("%d terminal types, %d key capabilities checked; not installed:%s\n", entries, checked,
                missing.empty() ? " none" : missing.c_str());
}

}  // namespace
