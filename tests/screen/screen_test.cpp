// Colour scheme, cursor shapes, keys, cells, boxes and rectangles.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/video.h"

using namespace screen;

namespace {

using ColourTest = ScreenTest;

// Checks the screen layer by calling it and reading characters and attributes back from the
// emulated screen. The colour tests write KESTCLR.CFG first and then call screen_init, since it is
// that call which loads the file. The files built here hold 0x40 + i at offset i, so a colour read
// back tells which offset it came from: 0x47 can only be offset 7. The later tests cover cursor
// shapes, key codes, clipped text, boxes, scrolling and the rectangle copies, whose buffer layout
// has to survive clipping.
std::string colour_file(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0x40 + i);
    return bytes;
}

TEST_F(ColourTest, DefaultsWithoutTheFile) {
    const int expected[] = {0x07, 0x1C, 0x1F, 0x4E, 0x0F, 0x1E, 0x3F, 0x70};
    for (int role = 0; role < 8; ++role) EXPECT_EQ(screen_colour(role), expected[role]) << role;
    EXPECT_EQ(message_colour(), 0x70);
    int rows = 0, columns = 0;
    screen_size(rows, columns);
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(columns, 80);
    // Roles outside 0 to 7 get 0x07, the same value as role 0, so a bad role still gives a usable
    // attribute.
    for (int role : {-1, 8, 100}) EXPECT_EQ(screen_colour(role), 0x07) << role;
}

TEST_F(ColourTest, FileOf22BytesMapsEveryOffset) {
    std::string bytes = colour_file(22);
    // Offsets 9 and 10 hold the rows and columns, not colours. Left to the pattern they would ask
    // for 73 rows and 74 columns.
    bytes[9] = 25;
    bytes[10] = 80;
    write_file("KESTCLR.CFG", bytes);
    screen_init();
    // Offsets 0..8 hold roles 0, 5, 4, 1, 7, 6, the message line, 3, 2.
    EXPECT_EQ(screen_colour(0), 0x40);
    EXPECT_EQ(screen_colour(5), 0x41);
    EXPECT_EQ(screen_colour(4), 0x42);
    EXPECT_EQ(screen_colour(1), 0x43);
    EXPECT_EQ(screen_colour(7), 0x44);
    EXPECT_EQ(screen_colour(6), 0x45);
    EXPECT_EQ(message_colour(), 0x46);
    EXPECT_EQ(screen_colour(3), 0x47);
    EXPECT_EQ(screen_colour(2), 0x48);
}

TEST_F(ColourTest, ShortFileIsIgnoredEntirely) {
    // At 21 bytes the file is one short of the full 22. The bytes for roles 0 and 5 are present,
    // yet they are not used: a file is taken whole or not at all.
    write_file("kestclr.cfg", colour_file(21));
    screen_init();
    EXPECT_EQ(screen_colour(0), 0x07);
    EXPECT_EQ(screen_colour(5), 0x1E);
    EXPECT_EQ(message_colour(), 0x70);
}

TEST_F(ColourTest, Role5WhiteOnGreenAndSignedBytes) {
    std::string bytes(22, '\0');
    bytes[1] = 0x2F;
    bytes[4] = static_cast<char>(0xF0);  // a blinking attribute, read as a signed byte
    bytes[9] = 50;
    bytes[10] = 100;
    write_file("KESTCLR.CFG", bytes);
    screen_init();
    EXPECT_EQ(screen_colour(5), 0x2F);
    // 0xF0 is 240, which as a signed byte is 240 - 256 = -16. Code that uses a colour as an
    // attribute has to cut it back to 8 bits.
    EXPECT_EQ(screen_colour(7), -16);
    int rows = 0, columns = 0;
    screen_size(rows, columns);
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(columns, 100);
    // The file is read again on each screen_init: once it is gone the defaults return.
    std::remove((env.host_dir('C') + "/KESTCLR.CFG").c_str());
    screen_init();
    EXPECT_EQ(screen_colour(5), 0x1E);
}

TEST_F(ScreenTest, CursorShapesFollowTheVideoMode) {
    struct Case {
        int mode, normal, insert;
    };
    for (Case c : {Case{7, 0x0A0C, 0x090C}, Case{3, 0x0607, 0x0507}, Case{2, 0x0607, 0x0507}}) {
        platform::video_set_mode(c.mode);
        // The shape set before screen_init differs from the normal and insert shapes, which shows
        // that the saved shape is the one found at that moment.
        platform::video_set_cursor_shape(0x0102);
        screen_init();
        EXPECT_EQ(cursor_normal_shape(), c.normal) << c.mode;
        EXPECT_EQ(cursor_insert_shape(), c.insert) << c.mode;
        EXPECT_EQ(cursor_saved_shape(), 0x0102) << c.mode;
        cursor_insert_mode(true);
        EXPECT_EQ(cursor_get_shape(), c.insert);
        cursor_insert_mode(false);
        EXPECT_EQ(cursor_get_shape(), c.normal);
    }
    EXPECT_EQ(cursor_hidden_shape(), 0x2000);
    cursor_set_shape(cursor_hidden_shape());
    EXPECT_EQ(cursor_get_shape(), 0x2000);
}

TEST_F(ScreenTest, WaitKeyCodes) {
    struct Case {
        platform::Key key;
        int code;
    };
    // A key with a character code gives that code, and 0xE0 counts as a character too. A key with
    // code 0 gives 256 plus its scan code, so scan 59 gives 315 and scan 0 gives 256.
    const std::vector<Case> cases = {
        {{'a', 30}, 'a'},   {{13, 28}, 13},     {{27, 1}, 27},      {{0xE0, 0}, 0xE0},
        {{0, 59}, 315},     {{0, 68}, 324},     {{0, 71}, 327},     {{0, 72}, 328},
        {{0, 73}, 329},     {{0, 75}, 331},     {{0, 77}, 333},     {{0, 79}, 335},
        {{0, 80}, 336},     {{0, 81}, 337},     {{0, 82}, 338},     {{0, 83}, 339},
        {{0, 35}, 291},     {{0, 0}, 256},
    };
    // All keys are queued before the first is read, so the loop below also checks that they come
    // out in the order they went in.
    for (const Case& c : cases) pt::keys_push(c.key);
    for (const Case& c : cases) EXPECT_EQ(wait_key(), c.code) << int(c.key.ascii) << "/" << int(c.key.scan);
}

TEST_F(ScreenTest, PutTextWritesCellsAndDropsWhatPassesTheEdge) {
    put_text(3, 76, "ABCDEFG", 0x1F);
    EXPECT_EQ(pt::screen_text(3, 76, 4), "ABCD");
    EXPECT_EQ(pt::screen_attr(3, 79), 0x1F);
    EXPECT_EQ(pt::screen_text(4, 0, 3), "   ");  // no wrapping into the next row
    put_char('X', 24, 79, 0x4E);
    put_char('Y', 25, 0, 0x4E);   // off the screen: ignored
    put_char('Y', -1, 5, 0x4E);
    EXPECT_EQ(pt::screen_text(24, 79, 1), "X");
    EXPECT_EQ(pt::screen_attr(24, 79), 0x4E);
    // Text that starts left of the screen loses its first characters and is not shifted: "ab"
    // falls on columns -2 and -1, and "cd" lands on columns 0 and 1.
    put_text(0, -2, "abcd", 0x07);
    EXPECT_EQ(pt::screen_text(0, 0, 2), "cd");
}

TEST_F(ScreenTest, DrawBoxStylesAndClearScreen) {
    draw_box(1, 2, 10, 5, 20, 0x1E);
    // Both corners belong to the box, so columns 10 to 20 make 11 cells: a corner, nine line
    // characters and a corner.
    EXPECT_EQ(pt::screen_text(2, 10, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
    EXPECT_EQ(pt::screen_text(3, 10, 1), "\xB3");
    EXPECT_EQ(pt::screen_text(3, 20, 1), "\xB3");
    EXPECT_EQ(pt::screen_text(5, 10, 11), "\xC0" + std::string(9, '\xC4') + "\xD9");
    EXPECT_EQ(pt::screen_attr(5, 20), 0x1E);
    // Style 1 gives single lines. The other values tried, 0 and 7 among them, give double lines.
    for (int style : {0, 2, 7}) {
        draw_box(style, 10, 0, 12, 3, 0x19);
        EXPECT_EQ(pt::screen_text(10, 0, 4), "\xC9\xCD\xCD\xBB") << style;
        EXPECT_EQ(pt::screen_text(11, 0, 4), "\xBA  \xBA") << style;
        EXPECT_EQ(pt::screen_text(12, 0, 4), "\xC8\xCD\xCD\xBC") << style;
    }
    clear_screen();
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(pt::screen_row_text(r), std::string(80, ' '));
        EXPECT_EQ(pt::screen_attr(r, 0), 0x07);
        EXPECT_EQ(pt::screen_attr(r, 79), 0x07);
    }
}

TEST_F(ScreenTest, ScrollRegionUpDownAndBlank) {
    for (int r = 0; r < 4; ++r) put_text(r, 0, std::string(1, static_cast<char>('0' + r)) + "xyz", 0x07);
    // The region ends at column 2, so the "z" in column 3 stays where it is while the rest moves
    // up. The row that becomes free at the bottom takes the given attribute.
    scroll_region(1, 0x1F, 0, 0, 3, 2, 0);
    EXPECT_EQ(pt::screen_text(0, 0, 4), "1xyz");
    EXPECT_EQ(pt::screen_text(3, 0, 4), "   z");
    EXPECT_EQ(pt::screen_attr(3, 0), 0x1F);
    // A last argument of 1 scrolls down: row 0 moves to row 2, and rows 0 and 1 become blank.
    scroll_region(2, 0x07, 0, 0, 3, 3, 1);
    EXPECT_EQ(pt::screen_text(0, 0, 4), "    ");
    EXPECT_EQ(pt::screen_text(2, 0, 4), "1xyz");
    // A count of 0 blanks the whole region instead of leaving it unmoved.
    scroll_region(0, 0x70, 0, 0, 3, 3, 0);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(pt::screen_text(r, 0, 4), "    ");
    EXPECT_EQ(pt::screen_attr(2, 2), 0x70);
}

TEST_F(ScreenTest, RectangleCopiesKeepTheBufferLayoutWhenClipped) {
    put_text(23, 77, "abc", 0x1E);
    put_text(24, 77, "def", 0x1E);
    // A 3 by 5 rectangle whose right two columns and bottom row lie off the screen.
    std::vector<uint8_t> cells(3 * 5 * 2, 0xEE);
    // The result counts the cells copied: 2 visible rows of 3 visible columns make 6, out of 15 in
    // the rectangle.
    EXPECT_EQ(screen_save_rect(23, 77, 25, 81, cells.data()), 6);
    EXPECT_EQ(cells[0], 'a');
    EXPECT_EQ(cells[1], 0x1E);
    EXPECT_EQ(cells[5 * 2], 'd');   // row 1 starts after a whole rectangle row
    EXPECT_EQ(cells[3 * 2], 0xEE);  // off-screen cells untouched
    clear_screen();
    EXPECT_EQ(screen_restore_rect(23, 77, 25, 81, cells.data()), 6);
    EXPECT_EQ(pt::screen_text(23, 77, 3), "abc");
    EXPECT_EQ(pt::screen_text(24, 77, 3), "def");
    // A rectangle wholly off the screen copies nothing.
    EXPECT_EQ(screen_save_rect(30, 0, 31, 5, cells.data()), 0);
    EXPECT_EQ(screen_save_rect(0, -9, 0, -1, cells.data()), 0);
}

TEST_F(ScreenTest, RectangleSwapExchangesBufferAndScreenAndKeepsBothWhenMemoryIsRefused) {
    put_text(24, 78, "ab", 0x1E);
    // A 2 by 3 rectangle whose right column and bottom row lie off the screen.
    std::vector<uint8_t> cells(2 * 3 * 2, 0);
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        // The six cells become 'p' to 'u'. Only 'p' and 'q' fall on the screen: 'r' belongs to
        // column 80, and 's' to 'u' to row 25.
        cells[i] = static_cast<uint8_t>('p' + i / 2);
        cells[i + 1] = 0x70;
    }
    const std::vector<uint8_t> before = cells;
    // A refused allocation has to be noticed before a cell is changed, so that buffer and screen
    // both keep what they had.
    pt::memory_refuse(1);
    EXPECT_FALSE(screen_swap_rect(24, 78, 25, 80, cells.data()));
    EXPECT_EQ(cells, before);
    EXPECT_EQ(pt::screen_text(24, 78, 2), "ab");
    ASSERT_TRUE(screen_swap_rect(24, 78, 25, 80, cells.data()));
    EXPECT_EQ(pt::screen_text(24, 78, 2), "pq");
    EXPECT_EQ(pt::screen_attr(24, 79), 0x70);
    EXPECT_EQ(cells[0], 'a');
    EXPECT_EQ(cells[3], 0x1E);
    EXPECT_EQ(cells[4], 'r') << "a cell off the screen keeps the buffer's own";
    EXPECT_EQ(cells[6], 's');
    // A second swap undoes the first, which is how a caller can show and hide the same rectangle
    // with one buffer.
    ASSERT_TRUE(screen_swap_rect(24, 78, 25, 80, cells.data()));
    EXPECT_EQ(cells, before);
    EXPECT_EQ(pt::screen_text(24, 78, 2), "ab");
}

}  // namespace
