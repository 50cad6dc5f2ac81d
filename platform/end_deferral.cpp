// The deferred end: while an EndDeferral lives, SIGTERM and SIGHUP are noted by a handler of its
// own, which wakes a key wait through the terminal's self-pipe; the handlers found are put back
// when the last one goes, and a noted signal is then sent again.
#include "platform/end_deferral.h"

#include <unistd.h>

#include <csignal>

#include "platform/detail/terminal_state.h"

namespace platform {
namespace {

const int held_signals[] = {SIGTERM, SIGHUP};
constexpr int held_count = 2;

int g_depth = 0;
volatile sig_atomic_t g_noted = 0;
struct sigaction g_found[held_count];
bool g_replaced[held_count] = {};

void on_end(int sig) {
    if (g_noted == 0) g_noted = sig;
    detail::notify('E');
}

bool ignored(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

}  // namespace

EndDeferral::EndDeferral() {
    if (g_depth++ > 0) return;
    g_noted = 0;
    struct sigaction action {};
    action.sa_handler = on_end;
    sigemptyset(&action.sa_mask);
    for (int sig : held_signals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < held_count; ++i) {
        struct sigaction found {};
        ::sigaction(held_signals[i], nullptr, &found);
        g_replaced[i] = !ignored(found) && ::sigaction(held_signals[i], &action, &g_found[i]) == 0;
    }
}

EndDeferral::~EndDeferral() {
    if (--g_depth > 0) return;
    for (int i = 0; i < held_count; ++i) {
        if (!g_replaced[i]) continue;
        struct sigaction now {};
        ::sigaction(held_signals[i], nullptr, &now);
        if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == on_end) {
            ::sigaction(held_signals[i], &g_found[i], nullptr);
        }
        g_replaced[i] = false;
    }
    const int sig = g_noted;
    g_noted = 0;
    if (sig != 0) ::kill(::getpid(), sig);
}

bool end_requested() { return g_noted != 0; }

}  // namespace platform
