/*
 * Splits help text into topics in one pass and checks and joins them in a second. A marker line
 * selects the current topic; the text lines after it are converted to code page 437 and stored
 * under that topic. The line number of each marker is kept to detect repeated and missing topics
 * and to place messages. The first error ends the parse, except that missing topics are collected
 * into one message.
 */
#include "data/tools/help_source.h"

#include <cstddef>
#include <cstdint>

namespace helpsrc {

namespace {

// UTF-8 sequences accepted in topic text, with the code page 437 character each becomes.
struct Glyph {
    const char* utf8;
    char cp437;
};
const Glyph glyphs[] = {
    {"\xE2\x86\x91", '\x18'},  // up arrow
    {"\xE2\x86\x93", '\x19'},  // down arrow
    {"\xE2\x86\x92", '\x1A'},  // right arrow
    {"\xE2\x86\x90", '\x1B'},  // left arrow
    {"\xE2\x88\x9A", '\xFB'},  // check mark
};

bool is_blank_line(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

std::string where(const std::string& name, int line_number) {
    return name + ":" + std::to_string(line_number) + ": ";
}

// Converts a source line to code page 437 text; false with a message when it holds a character
// the help window cannot show.
bool convert_line(const std::string& line, std::string& out, std::string& what) {
    // Works from left to right and stops at the first byte it cannot convert, so out may hold part
    // of the line when the result is false.
    out.clear();
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        bool matched = false;
        for (const Glyph& g : glyphs) {
            const std::string seq = g.utf8;
            // Near the end of the line compare sees fewer bytes than the sequence has and reports
            // a mismatch, so no bytes past the end are read.
            if (line.compare(i, seq.size(), seq) == 0) {
                out.push_back(g.cp437);
                // The three bytes of an arrow become one character, which makes the later length
                // check count screen columns and not UTF-8 bytes.
                i += seq.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (c == '\t') {
            what = "tab character (use blanks)";
        } else if (c < 0x20 || c == 0x7F) {
            what = "control character " + std::to_string(c);
        } else {
            what = "character the help window cannot show (byte " + std::to_string(c) + ")";
        }
        return false;
    }
    return true;
}

// Reads the topic number of a marker line; -1 when it is not a number.
int marker_number(const std::string& line) {
    std::size_t i = 6;  // after "@topic"
    // The caller has matched only the prefix; requiring a blank here refuses words such as
    // "@topics 3".
    if (i >= line.size() || line[i] != ' ') return -1;
    while (i < line.size() && line[i] == ' ') ++i;
    long value = 0;
    std::size_t digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i] - '0');
        // Testing after each digit keeps value small, so a long row of digits cannot overflow it.
        if (value > 65535) return -1;
        ++i;
        ++digits;
    }
    // The number must end at a blank or the line end: "@topic 12 Printing" gives 12, "@topic 12a"
    // gives -1.
    if (digits == 0 || (i < line.size() && line[i] != ' ')) return -1;
    return static_cast<int>(value);
}

}  // namespace

bool parse_help_source(const std::string& source, const std::string& name, int topic_count,
                       std::vector<std::string>& topics, std::string& error) {
    // The caller's old topics are discarded before parsing, so they are gone on failure too. A
    // negative count is treated as zero.
    topics.assign(static_cast<std::size_t>(topic_count < 0 ? 0 : topic_count), std::string());
    std::vector<std::vector<std::string>> lines(topics.size());
    // Zero means no marker seen yet, which works because line numbers start at 1.
    std::vector<int> marker_line(topics.size(), 0);
    int current = -1;
    int line_number = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t eol = source.find('\n', pos);
        if (eol == std::string::npos) eol = source.size();
        std::string line = source.substr(pos, eol - pos);
        pos = eol + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        // Tested before everything else and inside topics as well, so topic text cannot have "#"
        // in its first column.
        if (line.rfind("#", 0) == 0) continue;
        if (line.rfind("@topic", 0) == 0) {
            const int t = marker_number(line);
            if (t < 0) {
                error = where(name, line_number) + "a topic marker needs a number: \"@topic N\"";
                return false;
            }
            // This bound must come before marker_line is indexed with t.
            if (t >= topic_count) {
                error = where(name, line_number) + "topic " + std::to_string(t) + " is beyond the last topic " +
                        std::to_string(topic_count - 1);
                return false;
            }
            if (marker_line[t] != 0) {
                error = where(name, line_number) + "topic " + std::to_string(t) + " was already given on line " +
                        std::to_string(marker_line[t]);
                return false;
            }
            marker_line[t] = line_number;
            current = t;
            continue;
        }
        if (line.rfind("@", 0) == 0) {
            error = where(name, line_number) + "a text line must not start with \"@\" (it ends the topic)";
            return false;
        }
        std::string text;
        std::string what;
        if (!convert_line(line, text, what)) {
            error = where(name, line_number) + what;
            return false;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // Blank lines ahead of the first marker are allowed; other text there has no topic to go
        // to.
        if (current < 0) {
            if (text.empty()) continue;
            error = where(name, line_number) + "text before the first \"@topic N\" marker";
            return false;
        }
        // Measured after conversion and after trailing blanks are removed, so neither counts
        // against the limit beyond what is shown.
        if (static_cast<int>(text.size()) > max_line_length) {
            error = where(name, line_number) + "line of " + std::to_string(text.size()) +
                    " characters; at most " + std::to_string(max_line_length) + " fit the help window";
            return false;
        }
        // Blank lines are stored as empty text, which preserves the gaps between paragraphs.
        lines[static_cast<std::size_t>(current)].push_back(text);
    }

    std::string missing;
    for (std::size_t t = 0; t < lines.size(); ++t) {
        auto& topic = lines[t];
        while (!topic.empty() && is_blank_line(topic.back())) topic.pop_back();
        std::size_t first = 0;
        while (first < topic.size() && is_blank_line(topic[first])) ++first;
        // Missing topics are only noted, so one run can report, say, "1, 4". A topic with a marker
        // but no text fails at once further down.
        if (marker_line[t] == 0) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(t);
            continue;
        }
        if (first == topic.size()) {
            error = where(name, marker_line[t]) + "topic " + std::to_string(t) + " has no text";
            return false;
        }
        std::string joined;
        for (std::size_t i = first; i < topic.size(); ++i) {
            // Every line gets a line feed, the last one included.
            joined += topic[i];
            joined += '\n';
        }
        topics[t] = joined;
    }
    if (!missing.empty()) {
        error = name + ": topics missing: " + missing;
        return false;
    }
    return true;
}

}  // namespace helpsrc
