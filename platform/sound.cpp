// The speaker: a tone becomes the terminal bell, a click is not heard. Both are logged for tests.
#include <utility>
#include <vector>

#include "platform/detail/hooks.h"
#include "platform/sound.h"
#include "platform/detail/terminal_session.h"

namespace platform {
namespace detail {

std::vector<std::pair<unsigned, unsigned>>& sound_log() {
    static std::vector<std::pair<unsigned, unsigned>> log;
    return log;
}

namespace {
bool bell_on = true;
}

long& bell_count() {
    static long count = 0;
    return count;
}

void sound_set_bell(bool on) { bell_on = on; }

bool sound_bell_on() { return bell_on; }

}  // namespace detail

void sound_tone(unsigned divisor, unsigned duration) {
    detail::sound_log().emplace_back(divisor, duration);
    if (!detail::bell_on) return;
    ++detail::bell_count();
    if (detail::terminal_attached()) detail::terminal_bell();
}

void sound_click(unsigned divisor, unsigned duration) { detail::sound_log().emplace_back(divisor, duration); }

}  // namespace platform
