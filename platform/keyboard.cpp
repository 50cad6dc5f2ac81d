// The BIOS keyboard: one type-ahead buffer, filled by the terminal or by the scripted keyboard.
#include <algorithm>
#include <deque>
#include <functional>

#include "platform/detail/hooks.h"
#include "platform/end_deferral.h"
#include "platform/keyboard.h"
#include "platform/detail/keyboard_state.h"
#include "platform/detail/terminal_session.h"

namespace platform {
namespace detail {

// Gives the key functions one shared state, built on first use. The terminal pump fills its
// buffer, and readers take or inspect keys from the front. The polling functions pump without
// waiting before they look at the buffer, while key_read keeps pumping until a key is there.
KeyboardState& keyboard() {
    static KeyboardState state;
    return state;
}

}  // namespace detail

namespace {

using detail::keyboard;

// A program that polls for keys while it draws sees its drawing too, at most every 50 ms (a loop
// that polls once per file it copies does not send a frame per file).
void pump_without_waiting() {
    detail::flush_when_due();
    if (detail::terminal_attached()) detail::terminal_pump(0, keyboard().buffer);
}

}  // namespace

Key key_read() {
    if (end_requested()) return Key{27, scan::esc};  // the program is to end: nobody waits for an answer
    detail::flush_before_wait();
    detail::files_operation_end();
    auto& kb = keyboard();
    if (kb.on_read) kb.on_read();
    while (kb.buffer.empty()) {
        if (!detail::terminal_attached()) {
            // No terminal and no key left (a program always has its terminal; a test ran out of
            // scripted keys): the test's hook, else Esc, as nobody is there to answer.
            if (kb.when_empty) kb.when_empty();
            return Key{27, scan::esc};
        }
        detail::terminal_pump(-1, kb.buffer);
    }
    const Key key = kb.buffer.front();
    kb.buffer.pop_front();
    return key;
}

bool key_waiting() {
    pump_without_waiting();
    return !keyboard().buffer.empty();
}

std::optional<Key> key_peek() {
    pump_without_waiting();
    if (keyboard().buffer.empty()) return std::nullopt;
    return keyboard().buffer.front();
}

bool key_take_waiting(uint8_t ascii) {
    pump_without_waiting();
    auto& buffer = keyboard().buffer;
    const auto found = std::find_if(buffer.begin(), buffer.end(), [ascii](const Key& k) { return k.ascii == ascii; });
    if (found == buffer.end()) return false;
    // The end of the range is exclusive, hence the + 1: with A, B, C waiting and B asked for, A
    // and B go and C stays.
    buffer.erase(buffer.begin(), found + 1);
    return true;
}

void key_discard() {
    if (detail::terminal_attached()) {
        detail::terminal_pump(0, keyboard().buffer);
        detail::terminal_discard_input();
    }
    // Cleared last, because the pump above may have just added keys.
    keyboard().buffer.clear();
}

uint8_t key_shift_state() {
    if (detail::terminal_attached()) return detail::terminal_shift_state();
    return keyboard().shift_state;
}

}  // namespace platform
