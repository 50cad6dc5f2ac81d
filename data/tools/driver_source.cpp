/*
 * Turns "key: value" text into the numbered lines of a driver file. One pass over the source
 * writes names straight into the line table and gathers the rest: number lists by driver line,
 * preset with zeros, codes in source order, and replacement characters. Only after the whole
 * source is read are these laid out, the codes after the attribute and head lines because they
 * look for lines still empty. The result is touched at the very end, so a failed compile leaves
 * the caller's driver text as it was.
 */
#include "data/tools/driver_source.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <vector>

#include "printer_files/controls_format.h"
#include "printer_files/printer_record.h"
#include "suite/install/driver_file.h"

namespace drvsrc {

namespace pf = printer_files;

namespace {

// The position of a name is its bit in the features word, so the order must not change: cpi_10 at
// position 4 stands for 16, copies at position 10 for 1024.
constexpr const char* feature_names[pf::feature_bits] = {
    "portrait_final", "sideways_final", "portrait_draft", "sideways_draft", "cpi_10", "cpi_12",
    "cpi_15",         "cpi_17",         "lpi_6",          "lpi_8",          "copies", "cancel",
};

// Keys of the head: the driver line they fill and the position of their first number there.
struct HeadKey {
    const char* key;
    int line;
    int first;  // index of the first number on the line
    int numbers;
};
// Several keys can fill one driver line. For every entry, first plus numbers must stay within the
// size line_sizes gives that line, because the values are stored without a bounds check.
constexpr HeadKey head_keys[] = {
    {"type", 6, 0, 1},
    {"special control", 7, 0, 1},
    {"special reposition", 7, 1, 1},
    {"special letter quality", 7, 2, 1},
    {"method portrait draft", 7, 3, 1},
    {"method portrait final", 7, 4, 1},
    {"method landscape draft", 7, 5, 1},
    {"method landscape final", 7, 6, 1},
    {"graphics draft", 8, 0, 2},
    {"graphics final", 9, 0, 2},
    {"page size", 10, 0, 2},
    {"portrait text offset", 11, 0, 2},
    {"portrait graph offset", 12, 0, 2},
    {"landscape text offset", 13, 0, 2},
    {"landscape graph offset", 14, 0, 2},
    {"serial settings", 16, 0, 1},
    {"timeout", 16, 1, 1},
    {"condensed cpi", 17, 0, 2},
};
// Pairs of driver line and count of numbers on it. Each line used in head_keys needs an entry
// here, or its list would be empty when a value is stored.
constexpr int line_sizes[][2] = {{6, 1}, {7, 7}, {8, 2}, {9, 2}, {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2}, {16, 2}, {17, 2}};
// Indexed by driver line; a null entry means the line gets no trailing note.
constexpr const char* line_notes[18] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, "features word", "printer type",
    "special control/reposition/letter quality bits; methods portrait draft/final and landscape draft/final",
    "draft graphics horizontal/vertical", "final graphics horizontal/vertical", "page width/height",
    "portrait text offset vertical/horizontal", "portrait graphics offset vertical/horizontal",
    "landscape text offset vertical/horizontal", "landscape graphics offset vertical/horizontal", nullptr,
    "serial settings byte/time-out", "condensed cpi whole part/digits after the point",
};
constexpr int attribute_lines[pf::attribute_count] = {67, 70, 73, 76, 79, 82, 85, 88};
constexpr int redefinition_lines[3] = {256, 257, 258};  // regular, bold, both
constexpr int range_line = 259;

// The carriage return counts as blank here, which lets sources with CR LF line ends parse like
// those with plain line feeds.
std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Empty text succeeds with an empty list, so callers check the count themselves. Signs are
// accepted; ranges are the caller's concern.
bool parse_numbers(const std::string& text, std::vector<long>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(i, end - i);
        std::size_t used = 0;
        try {
            // stol throws when a token has no leading number or does not fit a long; both end as a
            // plain false.
            out.push_back(std::stol(token, &used));
        } catch (...) {
            return false;
        }
        // stol stops quietly at the first odd character: "12x" uses 2 of 3 characters and is
        // refused here.
        if (used != token.size()) return false;
        i = end;
    }
    return true;
}

// A code's bytes as code text: printable runs in double quotes, other bytes as numbers.
std::string code_text(const std::vector<uint8_t>& code) {
    // Bytes 27, 38, 108 become 27 "&l": the number is written at once, the other two wait in run
    // until flush quotes them. A quote would end the run early and "~" separates the code from its
    // number, so both are written as numbers.
    std::string text, run;
    auto flush = [&] {
        if (run.empty()) return;
        text += (text.empty() ? "\"" : " \"") + run + "\"";
        run.clear();
    };
    for (uint8_t b : code) {
        if (b > ' ' && b < 127 && b != '"' && b != '~') {
            run += static_cast<char>(b);
            continue;
        }
        flush();
        text += (text.empty() ? "" : " ") + std::to_string(b);
    }
    flush();
    return text;
}

std::string join(const std::vector<long>& numbers, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? separator : "") + std::to_string(numbers[i]);
    return text;
}

}  // namespace

int escape_code_number(const std::string& name) {
    for (int n = 0; n < pf::escape_code_count; ++n) {
        // Exactly 15 characters are read from each label, so a label must be at least that long.
        // The key is rebuilt for each call, and the first number whose key equals the name wins.
        std::string label(pf::escape_code_label(n), 15), key;
        for (char c : label) {
            if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (!key.empty() && key.back() != '_') key += '_';
        }
        while (!key.empty() && key.back() == '_') key.pop_back();
        if (key == name) return n;
    }
    return -1;
}

bool compile_driver_source(const std::string& source, const std::string& name, std::string& driver,
                           std::string& error) {
    std::vector<std::string> lines(install::driver_line_count);
    std::map<int, std::vector<long>> head;  // driver line -> numbers
    // Presetting the lists gives every head line its full count of numbers even when its keys are
    // absent.
    for (const auto& size : line_sizes) head[size[0]].assign(static_cast<std::size_t>(size[1]), 0);
    long features = 0;
    // A list and not a map: codes keep their source order, and a code given twice takes two escape
    // lines.
    std::vector<std::pair<int, std::vector<uint8_t>>> codes;
    std::vector<long> redefinitions[3], ranges;
    bool have_name = false;

    int number = 0;
    std::size_t at = 0;
    // With "<=" a source ending in a line feed yields one more, empty line, which is skipped. The
    // loop still ends because at is then past the size.
    while (at <= source.size()) {
        std::size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        std::string line = trim(source.substr(at, end - at));
        at = end + 1;
        ++number;
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        if (line.empty() || line[0] == '#') continue;
        // Only the first colon divides the line, so a value such as quoted code text may contain
        // colons.
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) return fail("expected \"key: value\"");
        std::string key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        std::vector<long> numbers;

        if (key == "name") {
            if (value.empty() || value.size() > pf::name_chars) return fail("the name must have 1 to 29 characters");
            // The name is padded with blanks to its fixed width.
            lines[0] = value + std::string(pf::name_chars - value.size(), ' ');
            have_name = true;
        } else if (key == "features") {
            // A repeated features line replaces the earlier one instead of adding to it.
            features = 0;
            // One lone number is the features word itself. Otherwise the value is read as names:
            // "cpi_10 copies" gives 16 + 1024 = 1040. An empty value gives 0.
            if (parse_numbers(value, numbers) && numbers.size() == 1) {
                features = numbers[0];
            } else {
                std::size_t i = 0;
                while (i < value.size()) {
                    std::size_t e = value.find(' ', i);
                    if (e == std::string::npos) e = value.size();
                    std::string f = value.substr(i, e - i);
                    i = e + 1;
                    if (f.empty()) continue;
                    int bit = -1;
                    for (int b = 0; b < pf::feature_bits; ++b)
                        if (f == feature_names[b]) bit = b;
                    if (bit < 0) return fail("unknown feature \"" + f + "\"");
                    features |= 1L << bit;
                }
            }
        } else if (key.rfind("attribute ", 0) == 0) {
            // atoi gives 0 for text that is not a number, which the range check then refuses.
            int k = std::atoi(key.c_str() + 10);
            if (k < 1 || k > pf::attribute_count) return fail("attributes are numbered 1 to 8");
            if (value.size() > pf::attribute_chars) return fail("an attribute name has at most 11 characters");
            if (value.find('~') != std::string::npos) return fail("an attribute name holds no \"~\"");
            lines[static_cast<std::size_t>(attribute_lines[k - 1])] = value;
        } else if (key.rfind("code ", 0) == 0) {
            int n = escape_code_number(trim(key.substr(5)));
            if (n < 0) return fail("unknown escape code \"" + key.substr(5) + "\"");
            install::EscapeLine e;
            // The value is dressed up as a driver file escape line and handed to the installer's
            // own parser, so code text means the same in a source as in a finished driver. Any
            // result but 1 is refused.
            if (install::driver_escape_line(value + " ~ " + std::to_string(n), e) != 1)
                return fail("the code text is empty or longer than 151 bytes");
            codes.emplace_back(n, e.code);
        } else if (key == "redefine regular" || key == "redefine bold" || key == "redefine both" || key == "range") {
            if (!parse_numbers(value, numbers)) return fail("expected numbers");
            std::vector<long>& list = key == "range" ? ranges
                                      : key == "redefine regular" ? redefinitions[0]
                                      : key == "redefine bold"    ? redefinitions[1]
                                                                  : redefinitions[2];
            // The count is checked for each source line, so a pair or triple cannot be split over
            // two lines. Repeating the key appends further groups.
            if (numbers.size() % (key == "range" ? 3 : 2) != 0) return fail("pairs (triples for a range) expected");
            for (long v : numbers)
                if (v < 0 || v > 255) return fail("characters are 0 to 255");
            list.insert(list.end(), numbers.begin(), numbers.end());
        } else {
            const HeadKey* h = nullptr;
            for (const HeadKey& k : head_keys)
                if (key == k.key) h = &k;
            if (h == nullptr) return fail("unknown key \"" + key + "\"");
            if (!parse_numbers(value, numbers) || static_cast<int>(numbers.size()) != h->numbers)
                return fail("expected " + std::to_string(h->numbers) + " number(s)");
            for (int i = 0; i < h->numbers; ++i) head[h->line][static_cast<std::size_t>(h->first + i)] = numbers[static_cast<std::size_t>(i)];
        }
    }
    if (!have_name) {
        error = name + ": no name";
        return false;
    }

    lines[1] = "; Quillpad printer driver, made from " + name;
    lines[5] = std::to_string(features);
    for (const auto& [line, numbers] : head) lines[static_cast<std::size_t>(line)] = join(numbers, ",");
    // The notes are appended, so this must follow the step above, which assigns the lines.
    // "graphics draft: 120 72" ends as 120,72 followed by its note.
    for (int line = 5; line < 18; ++line)
        if (line_notes[line] != nullptr) lines[static_cast<std::size_t>(line)] += "  ; " + std::string(line_notes[line]);

    // The codes take the escape lines in order, past the two that are attribute name lines too.
    std::size_t next = 0;
    for (const auto& [n, code] : codes) {
        // An attribute line counts as taken even when its name is empty, so a code never lands
        // where an attribute name belongs.
        auto is_taken = [&](int line) {
            for (int a : attribute_lines)
                if (a == line) return true;
            return !lines[static_cast<std::size_t>(line)].empty();
        };
        while (next < install::driver_escape_lines.size() && is_taken(install::driver_escape_lines[next])) ++next;
        // Checked before next is used as an index; codes that find no line stop the compile
        // instead of being dropped.
        if (next >= install::driver_escape_lines.size()) {
            error = name + ": more escape codes than escape lines";
            return false;
        }
        std::string label(pf::escape_code_label(n), 15);
        lines[static_cast<std::size_t>(install::driver_escape_lines[next++])] =
            code_text(code) + " ~ " + std::to_string(n) + "  ; " + trim(label);
    }
    for (int k = 0; k < 3; ++k) lines[static_cast<std::size_t>(redefinition_lines[k])] = join(redefinitions[k], " ");
    lines[range_line] = join(ranges, " ");

    driver.clear();
    // Empty lines are written too, since the position of a line in the file is what gives it its
    // meaning.
    for (const std::string& l : lines) driver += l + "\r\n";
    return true;
}

}  // namespace drvsrc
