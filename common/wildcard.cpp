// wildcard_match: names against DOS-style patterns.
#include <string>
#include <vector>

#include "common/text.h"

namespace common {

namespace {

// Matches a name against a pattern by cutting the pattern at its stars and looking for the pieces
// in turn. Both texts are trimmed and upper-cased first. The piece before the first star must
// stand at the start of the name, while a later piece takes the first place where it fits, and the
// search for the next one goes on behind it.
constexpr std::size_t longest_text = 50;

// True when the piece matches the name at position at ("?" matches any one character).
bool matches_at(const std::string& name, std::size_t at, const std::string& piece) {
    if (at + piece.size() > name.size()) return false;
    for (std::size_t i = 0; i < piece.size(); ++i)
        if (piece[i] != '?' && piece[i] != name[at + i]) return false;
    return true;
}

}  // namespace

bool wildcard_match(const std::string& name_text, const std::string& pattern_text) {
    if (name_text.size() >= longest_text || pattern_text.size() >= longest_text) return false;
    std::string name = copy_upper_trim(name_text);
    std::string pattern = copy_upper_trim(pattern_text);
    if ((!pattern.empty() && pattern[0] == '*') || name == pattern) return true;

    // The first piece, then pieces that each begin with the "*" before them.
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        // After the first round from points at a star, so the search starts one further on.
        // "AB*CD*" is cut into "AB", "*CD" and "*".
        std::size_t star = pattern.find('*', from + (from == 0 ? 0 : 1));
        pieces.push_back(pattern.substr(from, star == std::string::npos ? std::string::npos : star - from));
        if (star == std::string::npos) break;
        from = star;
    }

    std::size_t position = 0;
    for (std::string piece : pieces) {
        if (piece.empty() || piece == "*") break;
        bool floating = piece[0] == '*';
        if (floating) piece.erase(0, 1);
        trim(piece, 3);
        std::size_t at = position;
        while (at <= name.size() && !matches_at(name, at, piece)) ++at;
        if (at > name.size()) return false;
        if (!floating && at != position) return false;
        position = at + piece.size();
    }
    // Characters left over in the name need a star at the end of the pattern: "AB*" takes "ABC",
    // but "AB" does not.
    if (position < name.size() && (pattern.empty() || pattern.back() != '*')) return false;
    return true;
}

}  // namespace common
