// The product information screen: the maker's products, each with a page of text from pinfo.kst.
#pragma once

namespace menu {

// Name of the help file holding one topic per product.
constexpr const char* product_help_file = "pinfo.kst";

// Runs the screen until the user presses Esc in the list; changes no data.
void product_information();

}  // namespace menu
