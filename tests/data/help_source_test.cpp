// The help source parser of mkhelp, and the help sources the suite ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/tools/help_source.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/testing.h"
#include "screen/help.h"
#include "screen/help_file.h"
#include "screen/screen.h"
#include "tests/harness/host_files.h"

using namespace screen;

namespace {

// The path starts at QP_SOURCE_DIR, so the sources are read as host files and not from a drive of
// the test environment.
std::string read_source(const std::string& name) {
    return harness::read_file(std::string(QP_SOURCE_DIR) + "/data/help/" + name);
}

// The outcome of one parse; error is of use only when ok is false.
struct Parsed {
    bool ok;
    std::vector<std::string> topics;
    std::string error;
};

Parsed parse(const std::string& source, int count) {
    Parsed p;
    // The name "x.txt" goes into the messages, which is why the expected errors below begin with
    // it and a line number.
    p.ok = helpsrc::parse_help_source(source, "x.txt", count, p.topics, p.error);
    return p;
}

}  // namespace

TEST(HelpSource, ShippedSourcesHoldEveryTopic) {
    const struct {
        const char* file;
        int topics;
    } sources[] = {{"forg.txt", 26}, {"pinfo.txt", 14}};
    for (const auto& s : sources) {
        const std::string text = read_source(s.file);
        ASSERT_FALSE(text.empty()) << s.file;
        // The count is part of the check: a source with a topic missing, or with one beyond the
        // count, does not parse.
        const Parsed p = parse(text, s.topics);
        ASSERT_TRUE(p.ok) << p.error;
        for (std::size_t t = 0; t < p.topics.size(); ++t) {
            EXPECT_FALSE(p.topics[t].empty()) << s.file << " topic " << t;
            EXPECT_NE(p.topics[t].front(), ' ') << s.file << " topic " << t << " starts with a heading";
        }
    }
}

TEST(HelpSource, TopicsInAnyOrderWithCommentsAndBlankEdgesDropped) {
    const Parsed p = parse(
        "# a comment\r\n"
        "\n"
        "@topic 1  the second\n"
        "\n"
        "Second  \n"
        "\n"
        "  indented\n"
        "# comment inside\n"
        "\n"
        "@topic 0\n"
        "First \xE2\x86\x91\xE2\x86\x93 \xE2\x88\x9A\r\n",
        2);
    ASSERT_TRUE(p.ok) << p.error;
    // The three characters of several UTF-8 bytes each become a single byte of the DOS character
    // set, and the carriage return is gone.
    EXPECT_EQ(p.topics[0], "First \x18\x19 \xFB\n");
    // Blank lines go at both edges of a topic but stay between its lines. The blanks after
    // "Second" are dropped, the indent is kept, and the comment line leaves no gap.
    EXPECT_EQ(p.topics[1], "Second\n\n  indented\n");
}

TEST(HelpSource, RejectsWhatTheHelpWindowCannotShow) {
    // One character more than the longest line allowed; the last check of this test shows that 75
    // still pass.
    const std::string long_line(76, 'x');
    const struct {
        std::string source;
        int count;
        const char* message;  // part of the error
    } cases[] = {
        {"@topic 0\na\n", 2, "topics missing: 1"},
        {"@topic 0\na\n@topic 0\nb\n", 1, "x.txt:3: topic 0 was already given on line 1"},
        {"@topic 2\na\n", 2, "x.txt:1: topic 2 is beyond the last topic 1"},
        {"@topic\na\n", 1, "x.txt:1: a topic marker needs a number"},
        {"@topic 1x\na\n", 2, "x.txt:1: a topic marker needs a number"},
        {"text\n@topic 0\na\n", 1, "x.txt:1: text before the first"},
        {"@topic 0\n@END\n", 1, "x.txt:2: a text line must not start with \"@\""},
        {"@topic 0\na\tb\n", 1, "x.txt:2: tab character"},
        {"@topic 0\ncaf\xC3\xA9\n", 1, "x.txt:2: character the help window cannot show"},
        {"@topic 0\n" + long_line + "\n", 1, "x.txt:2: line of 76 characters"},
        {"@topic 0\n\n  \n@topic 1\na\n", 2, "x.txt:1: topic 0 has no text"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.source, c.count);
        EXPECT_FALSE(p.ok) << c.message;
        // Only a part of the message is looked for, so its remaining wording may change, but the
        // line number given here must be right.
        EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    }
    EXPECT_TRUE(parse("@topic 0\n" + std::string(75, 'x') + "\n", 1).ok);
}

TEST(HelpSource, TheLongestLineFitsTheHelpWindowOnTheScreen) {
    // The written topic starts with a zero byte, and each zero byte counts with the line after it,
    // so each line measures its length + 1 and the window (the measure + 4) is the longest line
    // + 5 columns wide: the longest line allowed gives exactly 80 columns, shown at column 0.
    namespace pt = platform::testing;
    pt::Environment env;
    screen_init();
    const std::string line(helpsrc::max_line_length, 'x');
    const Parsed p = parse("@topic 0\nHEADING\n" + line + "\n", 1);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(help_write_files("wide.kst", p.topics), 0);

    std::string bytes(200, '\0');
    const int handle = platform::file_open("wide.kst", platform::open_read);
    ASSERT_GE(handle, 0);
    // The buffer is cut to the bytes really read, or its leftover zeros would be counted as line
    // starts below.
    bytes.resize(static_cast<std::size_t>(platform::file_read(handle, bytes.data(), bytes.size())));
    EXPECT_EQ(platform::file_close(handle), 0);
    std::size_t width = 0, count = 0;
    for (char c : bytes) {
        if (c == '\0') {
            // A zero byte closes the run before it and counts as the first byte of the next one. A
            // line of 75 characters thus measures 76, and 76 + 4 gives the 80 columns.
            width = std::max(width, count);
            count = 1;
        } else {
            ++count;
        }
    }
    EXPECT_EQ(width + 4, 80u);

    help_set_file("wide.kst");
    std::string top, text_row;
    // The window can be seen only while help_show waits for a key, so its rows are copied from
    // inside the key read.
    pt::on_key_read([&] {
        top = pt::screen_row_text(9);
        text_row = pt::screen_row_text(12);
    });
    // Esc has to be queued before help_show, which does not return until it has read a key.
    pt::keys_push_scan(platform::scan::esc, 27);
    EXPECT_EQ(help_show(0), 0);
    // The hook refers to local strings of this test, so it is removed as soon as they are filled.
    pt::on_key_read(nullptr);
    ASSERT_EQ(top.size(), 80u);
    EXPECT_EQ(static_cast<uint8_t>(top[0]), 201) << top;
    // With the frame's end characters in columns 0 and 79, the window takes up the full width and
    // is not cut off.
    EXPECT_EQ(static_cast<uint8_t>(top[79]), 187) << top;
    // The frame and one blank column come first, so the text starts at column 2.
    EXPECT_EQ(text_row.substr(2, line.size()), line);
}

TEST(HelpSource, EveryShippedTopicOpensInTheHelpWindow) {
    namespace pt = platform::testing;
    const struct {
        const char* source;
        const char* help_file;
        int topics;
    } files[] = {{"forg.txt", "forg.kst", 26}, {"pinfo.txt", "pinfo.kst", 14}};
    for (const auto& f : files) {
        // Each help file gets a fresh environment, so nothing of the first one can be shown for
        // the second.
        pt::Environment env;
        screen_init();
        const Parsed p = parse(read_source(f.source), f.topics);
        ASSERT_TRUE(p.ok) << p.error;
        ASSERT_EQ(help_write_files(f.help_file, p.topics), 0);
        help_set_file(f.help_file);
        for (int t = 0; t < f.topics; ++t) {
            const std::string& text = p.topics[static_cast<std::size_t>(t)];
            const std::string heading = text.substr(0, text.find('\n'));
            // More than 16 lines do not fit in the window at once, and such a topic is expected to
            // offer the paging keys on the bottom row.
            const bool long_topic = std::count(text.begin(), text.end(), '\n') > 16;
            bool title = false, shown = false, scroll_line = false;
            pt::on_key_read([&] {
                for (int r = 0; r < 25; ++r) {
                    const std::string row = pt::screen_row_text(r);
                    // The flags gather over all the rows, so title and heading may stand on any
                    // row of the screen.
                    title = title || row.find("Help Window") != std::string::npos;
                    shown = shown || row.find(heading) != std::string::npos;
                }
                scroll_line = pt::screen_row_text(24).find("PgUp  PgDn  ESC-Exit") != std::string::npos;
            });
            pt::keys_push_scan(platform::scan::esc, 27);
            EXPECT_EQ(help_show(t), 0) << f.help_file << " topic " << t;
            pt::on_key_read(nullptr);
            EXPECT_TRUE(title && shown) << f.help_file << " topic " << t << "\n" << pt::screen_dump();
            // The comparison works both ways: a short topic that shows the paging keys fails just
            // like a long one without them.
            EXPECT_EQ(scroll_line, long_topic) << f.help_file << " topic " << t;
        }
    }
}
