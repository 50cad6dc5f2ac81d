#include "launcher/launcher.h"

#include <algorithm>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/video.h"

namespace launcher {

namespace {

// The label field: as wide as the longest label, cleared before each label is written, so that a
// shorter label never shows the end of a longer one before it.
constexpr std::size_t label_field_width =
    std::max({std::string_view(designer_label).size(), std::string_view(utility_label).size(),
              std::string_view(postscript_label).size(), std::string_view(preview_label).size()});

}  // namespace

void write_at(int row, int column, const std::string& text) {
    platform::video_set_cursor(row - 1, column - 1);
    platform::console_write(text);
}

bool program_disk_prompt(const std::string& dos_name, const std::string& label, const ProgramRunner& runner,
                         bool always_ask) {
    bool ask = always_ask;
    while (ask || !runner.exists(dos_name)) {
        ask = false;
        write_at(23, 4, "Insert the Following Diskette in the Program Drive : ");
        // Column 49 is where "Drive" begins: the label covers the end of the message.
        write_at(23, 49, std::string(label_field_width, ' '));
        write_at(23, 49, label);
        write_at(24, 4, "Press any key to continue ....");
        if (platform::key_read().ascii == 27) return false;
    }
    return true;
}

bool fonts_question() {
    const std::string question = " Do you want to download the Fonts file now (Y/N) ?";
    write_at(24, 2, question);
    // Row 23 from 0 is row 24 above; the text starts at column 1 from 0, so size + 1 is the cell
    // after it.
    platform::video_set_cursor(23, static_cast<int>(question.size()) + 1);
    while (true) {
        uint8_t c = platform::key_read().ascii;
        if (c == 'Y' || c == 'y' || c == 'N' || c == 'n' || c == 27) {
            platform::console_write(std::string(1, static_cast<char>(c)));
            return c == 'Y' || c == 'y';
        }
    }
}

}  // namespace launcher
