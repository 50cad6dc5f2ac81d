// The FormSet Listing: the FormSet files of a forms directory in a window, one chosen with the
// arrow keys.
#pragma once

#include <optional>
#include <string>

namespace manager {

// The FormSet files of the directory (at most 199) in the listing windows, with the number of
// FormSets and the figures of the current drive beside them; the chosen name, or none for Esc or
// when there is none ("No Closed FormSets found... Press any key to continue").
std::optional<std::string> formset_listing(const std::string& directory);

}  // namespace manager
