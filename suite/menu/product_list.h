// The products listed on the product information screen.
#pragma once

namespace menu {

// Number of entries of the product list: the maker's products, then the sales information.
constexpr int product_count = 14;
// Every entry is this many characters, the name centred between blanks.
constexpr int product_text_length = 37;

// Entry i (0 <= i < product_count), exactly product_text_length characters. Entry i is described
// by topic i of pinfo.kst.
const char* product_text(int i);

}  // namespace menu
