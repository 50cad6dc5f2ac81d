// The field tables of the two form screens, checked against their layouts.
#include <gtest/gtest.h>

#include <span>

#include "drivers_utility/change_driver_screen.h"
#include "drivers_utility/features_screen.h"
#include "tests/drivers_utility/screen_fixture.h"

namespace {

namespace du = drivers_utility;
using screen_test::UtilityScreen;

struct Screen {
    const char* name;
    std::span<const du::Field> fields;
    const du::Layout& layout;
    std::size_t record_size;
};
const Screen screens[] = {
    {"features", du::features_fields, du::features_layout, 129},
    {"change driver", du::change_driver_fields, du::change_driver_layout, 54},
};

TEST(FieldTables, EveryNeighbourIsAFieldOfTheSameTableAndEveryPlaceLiesInTheRecord) {
    for (const Screen& s : screens) {
        const int count = static_cast<int>(s.fields.size());
        for (const du::Field& f : s.fields) {
            SCOPED_TRACE(std::string(s.name) + ": " + f.name);
            for (int n : {f.up, f.down, f.left, f.right, f.tab}) {
                EXPECT_GE(n, 0);
                EXPECT_LT(n, count);
            }
            EXPECT_GE(f.place, 0);
            // Ending exactly at the record's end is allowed: two bytes at place 52 of the 54-byte
            // head give 54.
            EXPECT_LE(static_cast<std::size_t>(f.place + f.length), s.record_size);
        }
    }
}

class FieldLayout : public UtilityScreen {};

// Each field's highlight (one column left of its value, width cells) lies blank in the drawn
// layout, inside a box and off its frame and rules, and no two fields share a cell.
TEST_F(FieldLayout, EveryFieldLiesBlankInsideItsBox) {
    for (const Screen& s : screens) {
        int w = du::main_window();
        // Both screens are drawn in the same window, so text left from the first would spoil the
        // blank check of the second.
        win_clear(w);
        du::layout_draw(w, s.layout);
        // One entry per cell, 21 rows by 78 columns, holding the index of the field that covers it
        // or -1. Fields have to lie within these bounds, as row and column index it directly.
        std::vector<std::vector<int>> owner(21, std::vector<int>(78, -1));
        for (std::size_t i = 0; i < s.fields.size(); ++i) {
            const du::Field& f = s.fields[i];
            SCOPED_TRACE(std::string(s.name) + ": " + f.name);
            // Both ends are included: column 10 with width 5 covers cells 9 to 13.
            const int first = f.column - 1, last = f.column - 1 + f.width - 1;
            EXPECT_EQ(main_text(f.row, first, f.width), std::string(static_cast<std::size_t>(f.width), ' '));
            bool boxed = false;
            // One single box has to hold the whole highlight. The strict comparisons keep it off
            // the frame, so first is at least left + 1.
            for (const du::LayoutBox& b : s.layout.boxes)
                boxed = boxed || (b.top < f.row && f.row < b.bottom && b.left < first && last < b.right);
            EXPECT_TRUE(boxed);
            // Two spans overlap when each starts no later than the other ends.
            for (const du::LayoutRule& r : s.layout.rules)
                EXPECT_FALSE(r.row == f.row && r.left <= last && first <= r.right) << "rule row " << r.row;
            for (int c = first; c <= last; ++c) {
                EXPECT_EQ(owner[static_cast<std::size_t>(f.row)][static_cast<std::size_t>(c)], -1)
                    << "column " << c;
                owner[static_cast<std::size_t>(f.row)][static_cast<std::size_t>(c)] = static_cast<int>(i);
            }
        }
    }
}

}  // namespace
