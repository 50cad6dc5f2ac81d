// Message lines: defaults, text cut and padded, swapping with the screen row, stacking.
#include <string>

#include "fixture.h"
#include "screen/msgline.h"

using namespace screen;

namespace {

using MessageLineTest = ScreenTest;

TEST_F(MessageLineTest, DefaultsAndTextCutOrPadded) {
    // -1 asks for the default of each argument: the last row, the full width and the message
    // colour.
    MessageLine* line = msgline_create(-1, -1, -1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->row, 24);
    EXPECT_EQ(line->width, 80);
    EXPECT_EQ(line->attribute, message_colour());
    EXPECT_FALSE(line->shown);
    msgline_set(line, " ALT+H=Help");
    ASSERT_EQ(msgline_show(line), 0);
    EXPECT_EQ(pt::screen_row_text(24), " ALT+H=Help" + std::string(69, ' '));
    // Column 79 lies in the padding: the blanks carry the line's attribute as well.
    EXPECT_EQ(pt::screen_attr(24, 79), 0x70);
    msgline_hide(line);
    msgline_free(line);

    line = msgline_create(3, 10, 0x1B);
    ASSERT_NE(line, nullptr);
    msgline_set(line, "0123456789ABCDEF");
    ASSERT_EQ(msgline_show(line), 0);
    EXPECT_EQ(pt::screen_row_text(3), "0123456789" + std::string(70, ' '));
    // Column 9 is the last of the 10-column line; column 10 is the first one outside it and keeps
    // its attribute.
    EXPECT_EQ(pt::screen_attr(3, 9), 0x1B);
    EXPECT_EQ(pt::screen_attr(3, 10), 0x07);
    msgline_set(line, "ignored while shown");
    EXPECT_EQ(pt::screen_text(3, 0, 10), "0123456789");
    msgline_hide(line);
    msgline_free(line);
}

// Each line gives back the row it found when shown, so the last one shown has to be hidden first.
// The second round shows that a line keeps its own text through show and hide.
TEST_F(MessageLineTest, StackedLinesBringBackWhatTheyCovered) {
    put_text(24, 0, "background", 0x07);
    MessageLine* legend = msgline_create(24, 80, 0x1B);
    MessageLine* prompt = msgline_create(24, 80, 0x70);
    ASSERT_NE(legend, nullptr);
    ASSERT_NE(prompt, nullptr);
    msgline_set(legend, " F1=Begin Copy");
    msgline_set(prompt, " Exit (Y/N) ?");
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(msgline_show(legend), 0);
        EXPECT_EQ(pt::screen_text(24, 0, 14), " F1=Begin Copy");
        ASSERT_EQ(msgline_show(prompt), 0);
        EXPECT_EQ(pt::screen_text(24, 0, 13), " Exit (Y/N) ?");
        EXPECT_EQ(msgline_show(prompt), 0);  // already shown: nothing happens
        ASSERT_EQ(msgline_hide(prompt), 0);
        EXPECT_EQ(pt::screen_text(24, 0, 14), " F1=Begin Copy");
        EXPECT_EQ(pt::screen_attr(24, 0), 0x1B);
        ASSERT_EQ(msgline_hide(legend), 0);
        EXPECT_EQ(pt::screen_row_text(24), "background" + std::string(70, ' '));
        EXPECT_EQ(pt::screen_attr(24, 0), 0x07);
    }
    msgline_free(prompt);
    msgline_free(legend);
}

TEST_F(MessageLineTest, MemoryFailures) {
    // Creating a line takes two memory requests; refusing either gives null.
    pt::memory_refuse(1);
    EXPECT_EQ(msgline_create(-1, -1, -1), nullptr);
    pt::memory_refuse(2);
    EXPECT_EQ(msgline_create(-1, -1, -1), nullptr);
    pt::memory_refuse(0);

    MessageLine* line = msgline_create(24, 80, 0x70);
    ASSERT_NE(line, nullptr);
    msgline_set(line, "text");
    // The refused set does not keep the earlier "text": the line comes up blank further down.
    pt::memory_refuse(1);
    msgline_set(line, "other");  // no work text: blanks
    pt::memory_refuse(1);
    EXPECT_EQ(msgline_show(line), 1);
    EXPECT_FALSE(line->shown);
    // A refusal hits one request only, so the same call now succeeds without a reset.
    ASSERT_EQ(msgline_show(line), 0);
    EXPECT_EQ(pt::screen_row_text(24), std::string(80, ' '));
    EXPECT_EQ(pt::screen_attr(24, 0), 0x70);
    pt::memory_refuse(1);
    // A hide that fails leaves the line marked as shown, so it can be called again and still bring
    // back the covered row.
    EXPECT_EQ(msgline_hide(line), 1);
    EXPECT_TRUE(line->shown);
    ASSERT_EQ(msgline_hide(line), 0);
    EXPECT_EQ(pt::screen_attr(24, 0), 0x07);
    msgline_free(line);
}

}  // namespace
