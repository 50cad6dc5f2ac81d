/*
 * Builds from infocmp's listing of a terminal type the set of byte sequences the entry can
 * produce, and tests whether a stream of output splits wholly into text and such sequences. The
 * constructor runs infocmp, unescapes the string capabilities and expands those with parameters;
 * check() then looks up pieces of the lengths collected on the way. For an unknown type found_
 * stays false and the set holds nothing but CAN.
 */
#include "tests/harness/terminfo_entry.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace harness {
namespace {

// The capability without its delays ($<5>): the terminal never sees them.
std::string without_delays(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
            const std::size_t end = s.find('>', i);
            if (end != std::string::npos) {
                // Jumps to the closing bracket, and the loop's own step passes it. A "$<" that is
                // not closed stays in the text.
                i = end;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

bool infocmp_available() { return std::system("command -v infocmp >/dev/null 2>&1") == 0; }

std::string infocmp(const std::string& type) {
    std::string out;
    const std::string command = "infocmp -x -1 -q '" + type + "' 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

std::string terminfo_unescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '^' && i + 1 < v.size()) {
            const char x = v[++i];
            // A control character is the low five bits of its letter: ^G gives 0x07 and ^[ gives
            // 0x1b. ^? is the exception and means DEL.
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
                    // Takes up to three octal digits and leaves i one past the last, hence the
                    // step back before the outer loop's increment. \072 gives 7 * 8 + 2 = 58, a
                    // colon.
                    for (int k = 0; k < 3 && i < v.size() && v[i] >= '0' && v[i] <= '7'; ++k) code = code * 8 + (v[i++] - '0');
                    --i;
                    // Terminfo strings end at a NUL and cannot hold one, so \0 stands for 0x80.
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

std::map<std::string, std::string> terminfo_strings(const std::string& source) {
    std::map<std::string, std::string> caps;
    std::istringstream text(source);
    std::string line;
    while (std::getline(text, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.back() != ',') continue;
        // Cuts the indent and the closing comma: a tab followed by "bel=^G," becomes "bel=^G".
        line = line.substr(start, line.size() - start - 1);
        // The first equals sign ends the name, as the value may hold more of them. Lines without
        // one, such as booleans and numbers like cols#80, are no string capabilities.
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) caps[line.substr(0, eq)] = terminfo_unescape(line.substr(eq + 1));
    }
    return caps;
}

std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == 0x1b) out += "\\E";
        else if (b < 0x20 || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else out += static_cast<char>(b);
    }
    return out;
}

TerminfoSequences::TerminfoSequences(const std::string& type) {
    strings_ = terminfo_strings(infocmp(type));
    found_ = !strings_.empty();
    for (const auto& [name, value] : strings_) {
        if (name[0] == 'k') continue;  // what the keys send
        if (value.find('%') == std::string::npos) {
            add(without_delays(value));
            continue;
        }
        if (name == "rep") {
            for (int n = 1; n <= 100; ++n) {
                // What follows the x is the tail that may come after a printed character: an
                // expansion of x\E[4b gives \E[4b. Expansions that do not begin with the character
                // are left out.
                const std::string s = without_delays(tiparm(value.c_str(), 'x', n));
                if (!s.empty() && s[0] == 'x') repeat_tails_.insert(s.substr(1));
            }
            continue;
        }
        // One or two numeric parameters, in the range a screen of 80x25 cells needs (and every
        // colour number); anything else (%s, %c, more parameters) the screen never uses.
        if (value.find("%p3") != std::string::npos || value.find("%s") != std::string::npos ||
            value.find("%c") != std::string::npos)
            continue;
        if (value.find("%p2") != std::string::npos) {
            for (int a = 0; a <= 30; ++a) {
                for (int b = 0; b <= 90; ++b) add(without_delays(tiparm(value.c_str(), a, b)));
            }
        } else {
            for (int a = 0; a <= 255; ++a) add(without_delays(tiparm(value.c_str(), a)));
        }
    }
    if (capability("cnorm").find("\x1b[?0c") != std::string::npos) {
        for (int n = 0; n < 16; ++n) add("\x1b[?" + std::to_string(n) + "c");
    }
    add("\x18");
    // The tails did not go through add(), so their lengths join here. Sorting must come before
    // unique(), which drops only neighbouring duplicates.
    for (const auto& s : repeat_tails_) lengths_.push_back(s.size());
    std::sort(lengths_.begin(), lengths_.end(), std::greater<>());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
}

void TerminfoSequences::add(const std::string& sequence) {
    if (sequence.empty()) return;
    if (sequences_.insert(sequence).second) {
        if (std::find(lengths_.begin(), lengths_.end(), sequence.size()) == lengths_.end()) lengths_.push_back(sequence.size());
    }
}

std::string TerminfoSequences::capability(const std::string& name) const {
    const auto it = strings_.find(name);
    return it == strings_.end() ? std::string() : without_delays(it->second);
}

std::string TerminfoSequences::check(const std::string& out) const {
    // Which positions a parse reaches, and whether through a character (where rep may follow).
    std::vector<char> reached(out.size() + 1, 0), after_text(out.size() + 1, 0);
    // reached[i] means that the bytes before i split wholly into text and sequences. Marking every
    // end that can be reached follows all splits at once, so a sequence that is the beginning of a
    // longer one needs no backtracking. For "A\E[H", the A marks 1, the three bytes of \E[H mark
    // 4, and 4 is the size: the output checks out.
    reached[0] = 1;
    std::size_t furthest = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!reached[i]) continue;
        furthest = i;
        const auto b = static_cast<unsigned char>(out[i]);
        // Bytes from 0x80 pass one at a time, so UTF-8 text is accepted without being decoded.
        if (b >= 0x20 && b != 0x7f) {
            reached[i + 1] = 1;
            after_text[i + 1] = 1;
        }
        for (std::size_t n : lengths_) {
            if (i + n > out.size()) continue;
            const std::string piece = out.substr(i, n);
            if (sequences_.count(piece) || (after_text[i] && repeat_tails_.count(piece))) reached[i + n] = 1;
        }
    }
    if (reached[out.size()]) return {};
    // Shows up to 20 bytes before the last position reached and 40 from it on; the test keeps the
    // unsigned subtraction from wrapping when fewer than 20 precede it.
    const std::size_t from = furthest > 20 ? furthest - 20 : 0;
    return "no sequence of the entry at byte " + std::to_string(furthest) + ": ..." +
           visible(out.substr(from, furthest - from)) + " >>> " + visible(out.substr(furthest, 40));
}

}  // namespace harness
