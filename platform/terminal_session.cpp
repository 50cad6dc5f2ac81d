// The terminal session (being written): no terminal is attached yet.
#include "platform/terminal_session.h"

namespace platform::internal {

bool terminal_attached() { return false; }
void terminal_pump(int, std::deque<Key>&) {}
void terminal_discard_input() {}
uint8_t terminal_shift_state() { return 0; }
void terminal_flush() {}
void terminal_bell() {}

}  // namespace platform::internal

namespace platform::internal {
void terminal_restore_for_exit() {}
}
namespace platform::internal {
void terminal_release_for_child() {}
void terminal_reclaim_after_child() {}
}
namespace platform::internal {
void console_end_program() { terminal_restore_for_exit(); }
}
