// Test support of the console side: the in-memory screen, the scripted keyboard, the sound log.
#include <string>

#include "platform/detail/console_state.h"
#include "platform/detail/hooks.h"
#include "platform/detail/keyboard_state.h"
#include "platform/key_decoder.h"
#include "platform/detail/terminal_session.h"
#include "platform/testing.h"
#include "platform/video.h"

namespace platform {
namespace detail {

// Acts on whichever console is in use and on process-wide keyboard and sound state, so nothing one
// test leaves reaches the next.
void console_test_reset() {
    console_defaults(console());
    auto& kb = keyboard();
    kb.buffer.clear();
    kb.shift_state = 0;
    kb.on_read = nullptr;
    // Once the scripted keys are used up, a read that finds no terminal throws instead of waiting
    // for a key.
    kb.when_empty = [] { throw testing::KeysExhausted(); };
    sound_log().clear();
    bell_count() = 0;
    sound_set_bell(true);
}

}  // namespace detail

namespace testing {

void keys_push(Key key) { detail::keyboard().buffer.push_back(key); }

void keys_push_text(const std::string& text) {
    for (char c : text) {
        // Where char is signed, a byte such as 81h would be negative; the cast makes it 129.
        const auto byte = static_cast<uint8_t>(c);
        keys_push(Key{byte, scan_code_of(byte)});
    }
}

void keys_push_scan(uint8_t scan, uint8_t ascii) { keys_push(Key{ascii, scan}); }

std::size_t keys_left() { return detail::keyboard().buffer.size(); }

void set_shift_state(uint8_t state) { detail::keyboard().shift_state = state; }

void on_key_read(std::function<void()> hook) { detail::keyboard().on_read = std::move(hook); }

std::string screen_text(int row, int column, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        const int c = column + i;
        // Stops at the screen's edge: with 80 columns, column 78 and n 5 give two characters, and
        // a negative column gives none.
        if (row < 0 || row >= video_rows || c < 0 || c >= video_columns) break;
        text += static_cast<char>(video_memory()[(row * video_columns + c) * 2]);
    }
    return text;
}

std::string screen_row_text(int row) { return screen_text(row, 0, video_columns); }

uint8_t screen_attr(int row, int column) {
    // Off the screen the result is 0, the same as for a cell whose attribute is 0.
    if (row < 0 || row >= video_rows || column < 0 || column >= video_columns) return 0;
    // A cell is its character, then its attribute: with 80 columns, row 1, column 2 has them at
    // 164 and 165.
    return video_memory()[(row * video_columns + column) * 2 + 1];
}

std::string screen_dump() {
    std::string dump;
    for (int row = 0; row < video_rows; ++row) {
        std::string line;
        for (int column = 0; column < video_columns; ++column) {
            line += cp437_utf8(video_memory()[(row * video_columns + column) * 2]);
        }
        const auto end = line.find_last_not_of(' ');
        // A row of blanks only gives npos and is emptied whole.
        line.erase(end == std::string::npos ? 0 : end + 1);
        dump += (row < 10 ? " " : "") + std::to_string(row) + "|" + line + "\n";
    }
    return dump;
}

std::vector<std::pair<unsigned, unsigned>> sounds() { return detail::sound_log(); }
long bells() { return detail::bell_count(); }

}  // namespace testing
}  // namespace platform
