// Video memory and the BIOS video calls, on the console area of console_state.h.
#include <time.h>

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/detail/console_state.h"
#include "platform/detail/hooks.h"
#include "platform/detail/terminal_session.h"
#include "platform/sound.h"
#include "platform/terminal_render.h"
#include "platform/video.h"

namespace platform {
namespace detail {
namespace {

// The console of a process that has no shared one in use, built on the first call. The braces zero
// the whole area first, so fields that console_defaults does not set start at zero.
ConsoleShared& private_console() {
    static ConsoleShared c = [] {
        ConsoleShared fresh{};
        console_defaults(fresh);
        return fresh;
    }();
    return c;
}
// Not owned: whoever passes an area to console_use must keep it alive until another one, or null
// for the private console, takes its place.
ConsoleShared* current = nullptr;

}  // namespace

// Looked up anew on each call. A reference or a video pointer taken before console_use still leads
// to the area that was in use then.
ConsoleShared& console() { return current ? *current : private_console(); }

void console_use(ConsoleShared* shared) { current = shared; }

void console_defaults(ConsoleShared& c) {
    c.magic = console_magic;
    c.size = sizeof(ConsoleShared);
    for (int i = 0; i < video_rows * video_columns; ++i) {
        c.video[2 * i] = ' ';
        c.video[2 * i + 1] = 0x07;
    }
    c.mode = 3;
    c.cursor_row = 0;
    c.cursor_column = 0;
    c.cursor_shape = 0x0607;
    c.monochrome = 0;
    terminal_image_invalidate(c.image);
    c.full_screen = 0;
    c.alternate_screen = 0;
    c.line_open = 0;
    // Must follow the blanking above: line mode lasts only while both copies are equal, so a stale
    // copy would look like a direct write.
    std::memcpy(c.teletype_video, c.video, sizeof c.video);
    // The gathered text belongs to the process, not to c, so it is dropped whichever area is being
    // set up.
    console_line_output().clear();
}

void console_set_full_screen() { console().full_screen = 1; }

// Finds writes made straight through the video_memory pointer, which no call reports: any byte
// that differs from the picture after the last teletype output ends line mode. The switch goes one
// way; in this code only console_defaults sets the flag back to 0.
bool console_check_full_screen() {
    auto& c = console();
    if (!c.full_screen && std::memcmp(c.video, c.teletype_video, sizeof c.video) != 0) c.full_screen = 1;
    return c.full_screen != 0;
}

std::string& console_line_output() {
    static std::string text;
    return text;
}

}  // namespace detail

namespace {

using detail::console;

// Checks no bounds, so callers clip or test first. Row 1, column 2 is byte (80 + 2) * 2 = 164.
uint8_t* cell_at(int row, int column) { return console().video + (row * video_columns + column) * 2; }

bool on_screen(int row, int column) {
    return row >= 0 && row < video_rows && column >= 0 && column < video_columns;
}

// The BIOS beep: about 896 Hz for half a second.
constexpr unsigned beep_divisor = 1331, beep_duration = 500;

// Line-mode text is written out at the next flush, or once this much has gathered. Without a
// terminal nobody writes it out: only the latest is kept (for tests).
constexpr std::size_t line_output_flushed = 4096, line_output_kept = 65536;

// Shared by video_scroll and the line feed of console_write; it leaves the full-screen flag alone,
// so a teletype scroll does not end line mode.
void scroll_rectangle(int lines, uint8_t attribute, int top, int left, int bottom, int right, bool down) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, video_rows - 1);
    right = std::min(right, video_columns - 1);
    if (top > bottom || left > right || lines < 0) return;
    const int height = bottom - top + 1;
    // With lines equal to the height the copy loops below do not run at all and every row is
    // blanked.
    if (lines == 0 || lines > height) lines = height;
    const int width = right - left + 1;
    auto copy_row = [&](int to, int from) {
        std::copy_n(cell_at(from, left), width * 2, cell_at(to, left));
    };
    auto blank_row = [&](int row) {
        uint8_t* p = cell_at(row, left);
        for (int i = 0; i < width; ++i) {
            p[2 * i] = ' ';
            p[2 * i + 1] = attribute;
        }
    };
    if (!down) {
        // Rows are copied in the direction that reads each one before it is overwritten. With rows
        // 5 to 9 and 2 lines, up copies 7, 8, 9 to 5, 6, 7 and blanks 8 and 9; down copies 7, 6, 5
        // to 9, 8, 7 and blanks 5 and 6.
        for (int row = top; row + lines <= bottom; ++row) copy_row(row, row + lines);
        for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row(row);
    } else {
        for (int row = bottom; row - lines >= top; --row) copy_row(row, row - lines);
        for (int row = top; row < top + lines; ++row) blank_row(row);
    }
}

}  // namespace

uint8_t* video_memory() { return console().video; }

int video_mode() { return console().mode; }

void video_set_mode(int mode) {
    // Another mode is ignored entirely: the screen, the cursor and line mode stay as they are.
    if (mode != 2 && mode != 3 && mode != 7) return;
    detail::console_set_full_screen();
    auto& c = console();
    c.mode = mode;
    for (int i = 0; i < video_rows * video_columns; ++i) {
        c.video[2 * i] = ' ';
        c.video[2 * i + 1] = 0x07;
    }
    c.cursor_row = 0;
    c.cursor_column = 0;
    c.cursor_shape = mode == 7 ? 0x0B0C : 0x0607;
}

void video_set_cursor(int row, int column) {
    // Kept as given (within a byte, as the BIOS keeps them): a cursor placed off the screen is
    // the old way of hiding it.
    row = std::clamp(row, 0, 255);
    column = std::clamp(column, 0, 255);
    auto& c = console();
    // Only a real move ends line mode; setting the cursor where it already stands does not.
    if (row != c.cursor_row || column != c.cursor_column) detail::console_set_full_screen();
    c.cursor_row = row;
    c.cursor_column = column;
}

void video_get_cursor(int& row, int& column) {
    row = console().cursor_row;
    column = console().cursor_column;
}

void video_set_cursor_shape(uint16_t shape) { console().cursor_shape = shape; }

void video_set_monochrome(bool on) { console().monochrome = on ? 1 : 0; }

bool video_monochrome() { return console().monochrome != 0; }

uint16_t video_cursor_shape() { return console().cursor_shape; }

// A blank in the usual attribute reads as 0x0720. Off the screen the result is 0, which a cell
// holding two zero bytes gives as well.
uint16_t video_read_cell(int row, int column) {
    if (!on_screen(row, column)) return 0;
    const uint8_t* p = cell_at(row, column);
    return read_le16(p);
}

void video_write_cell(int row, int column, uint8_t character, uint8_t attribute) {
    // Tested before the switch to full screen, so a write off the screen has no effect at all.
    if (!on_screen(row, column)) return;
    detail::console_set_full_screen();
    uint8_t* p = cell_at(row, column);
    p[0] = character;
    p[1] = attribute;
}

void video_scroll(int lines, uint8_t attribute, int top, int left, int bottom, int right, bool down) {
    detail::console_set_full_screen();
    scroll_rectangle(lines, attribute, top, left, bottom, right, down);
}

void console_write(const std::string& text) {
    auto& c = console();
    // Direct writes since the last teletype output end line mode before this text joins them.
    const bool line_mode = !detail::console_check_full_screen();
    std::string& out = detail::console_line_output();
    // A cursor hidden off the screen is brought to the nearest cell: row 255 writes on row 24, and
    // commit stores that new position.
    int row = std::clamp(static_cast<int>(c.cursor_row), 0, video_rows - 1);
    int column = std::clamp(static_cast<int>(c.cursor_column), 0, video_columns - 1);
    // Brings the console up to date: the bell flushes the screen in the middle of the text.
    auto commit = [&] {
        c.cursor_row = row;
        c.cursor_column = column;
        // The copy marks this text as teletype output; without it the next check would take it for
        // direct writes. The flag is tested again because it may have been set since line_mode was
        // worked out, as a flush also makes the check.
        if (line_mode && !c.full_screen) std::memcpy(c.teletype_video, c.video, sizeof c.video);
    };
    auto line_feed = [&] {
        if (row < video_rows - 1) {
            ++row;
        } else {
            // New rows take the attribute of the cell under the cursor, as the BIOS does.
            scroll_rectangle(1, cell_at(row, column)[1], 0, 0, video_rows - 1, video_columns - 1, false);
        }
    };
    for (char ch : text) {
        const auto byte = static_cast<uint8_t>(ch);
        switch (byte) {
        case '\r':
            column = 0;
            if (line_mode) out += '\r';
            break;
        case '\n':
            line_feed();
            if (line_mode) out += '\n';
            break;
        case '\b':
            // Moves without erasing. At column 0 nothing happens, and nothing is sent, so the
            // terminal's cursor stays in step.
            if (column > 0) {
                --column;
                if (line_mode) out += '\b';
            }
            break;
        case '\a':
            commit();
            sound_tone(beep_divisor, beep_duration);
            break;
        default:
            cell_at(row, column)[0] = byte;
            if (line_mode) out += detail::terminal_text(byte);
            // The wrap comes right after column 79, not with the next character. Eighty characters
            // followed by CR LF therefore leave an empty row.
            if (++column == video_columns) {
                column = 0;
                line_feed();
                if (line_mode) out += "\r\n";
            }
        }
    }
    // Has to come before the flush below, which compares the video memory with the teletype copy.
    commit();
    if (out.size() > line_output_flushed) detail::flush_before_wait();
    // Drops the oldest text: of 70000 bytes the first 4464 go.
    if (out.size() > line_output_kept) out.erase(0, out.size() - line_output_kept);
}

void video_flush() { detail::flush_before_wait(); }

void video_show_now() { detail::flush_now(); }

namespace detail {

namespace {
// When the screen was last sent to the terminal (monotonic, milliseconds).
long long g_last_flush_ms = 0;
constexpr long long progress_interval_ms = 50;

// The coarse clock is cheap to read and advances in steps of a few milliseconds, fine enough for
// an interval of 50.
long long monotonic_ms() {
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

void flush_before_wait() {
    // Done even without a terminal, so that the flag is right for whoever reads it later.
    console_check_full_screen();
    if (terminal_attached()) {
        terminal_flush();
        g_last_flush_ms = monotonic_ms();
    }
}

void flush_now() {
    if (!terminal_attached()) return;
    terminal_flush_without_waiting();
    g_last_flush_ms = monotonic_ms();
}

// Cheap enough to call often: calls within 50 ms of the last flush, by whichever function here,
// send nothing.
void flush_when_due() {
    if (terminal_attached() && monotonic_ms() - g_last_flush_ms >= progress_interval_ms) flush_now();
}

}  // namespace detail

}  // namespace platform
