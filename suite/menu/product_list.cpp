#include "suite/menu/product_list.h"

namespace menu {

namespace {

// Topic i of pinfo.kst (data/help/pinfo.txt) describes entry i: keep both in the same order.
// Each text is 37 characters with the name centred (one blank more on the right when the padding
// is odd).
const char* const products[product_count] = {
    "       Quillpad Forms Designer       ",
    "        Quillpad Forms Filler        ",
    "      Quillpad Network Edition       ",
    "    Relay Depot PostScript Driver    ",
    "        Glimpse Print Preview        ",
    "     DriverDesk Printer Utility      ",
    "       Quillpad Forms Library        ",
    "         KEST Label Designer         ",
    "       KEST Envelope Addresser       ",
    "         KEST Ledger Sheets          ",
    "           KEST Font Pack            ",
    "          KEST Check Writer          ",
    "         KEST Scan-In Forms          ",
    "   Ordering and Sales Information    ",
};

}  // namespace

const char* product_text(int i) {
    if (i < 0 || i >= product_count) return nullptr;
    return products[i];
}

}  // namespace menu
