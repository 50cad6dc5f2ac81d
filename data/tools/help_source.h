// The readable source of a help file: topic texts in a text file, each topic introduced by a
// marker line "@topic N" (the rest of the marker line is a note and is dropped). Lines starting
// with "#" are comments; blank lines at the start and end of a topic are dropped.
#pragma once

#include <string>
#include <vector>

namespace helpsrc {

// Longest line a topic may hold: the help window is the longest line plus 5 columns wide and must
// fit an 80-column screen.
constexpr int max_line_length = 75;

// Parses a help source (UTF-8 text; besides ASCII only the arrows and the check mark, which become
// their code page 437 characters). The topics must be numbered 0 to topic_count - 1, each exactly
// once and each with some text. On success gives true and topics[t] = the lines of topic t joined
// by line feeds; otherwise false and a message naming the line ("name:line: what").
bool parse_help_source(const std::string& source, const std::string& name, int topic_count,
                       std::vector<std::string>& topics, std::string& error);

}  // namespace helpsrc
