// The BIOS keyboard: one type-ahead buffer, filled by the terminal or by the scripted keyboard.
#include <deque>
#include <functional>

#include "platform/internal.h"
#include "platform/keyboard.h"
#include "platform/keyboard_state.h"
#include "platform/terminal_session.h"
#include "platform/testing.h"

namespace platform {
namespace internal {

KeyboardState& keyboard() {
    static KeyboardState state;
    return state;
}

}  // namespace internal

namespace {

using internal::keyboard;

// A program that polls for keys while it draws sees its drawing too.
void pump_without_waiting() {
    internal::flush_before_wait();
    if (internal::terminal_attached()) internal::terminal_pump(0, keyboard().buffer);
}

}  // namespace

Key key_read() {
    internal::flush_before_wait();
    auto& kb = keyboard();
    if (kb.on_read) kb.on_read();
    while (kb.buffer.empty()) {
        if (!internal::terminal_attached()) throw testing::KeysExhausted();
        internal::terminal_pump(-1, kb.buffer);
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

void key_discard() {
    if (internal::terminal_attached()) {
        internal::terminal_pump(0, keyboard().buffer);
        internal::terminal_discard_input();
    }
    keyboard().buffer.clear();
}

uint8_t key_shift_state() {
    if (internal::terminal_attached()) return internal::terminal_shift_state();
    return keyboard().shift_state;
}

}  // namespace platform
