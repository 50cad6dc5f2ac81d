// Signals of the terminal session: resizes, Ctrl-Break, suspend and resume, and the fatal signals
// that must give the terminal back before the program ends. The handlers only touch the session
// object's signal fields and write to a self-pipe, which the input pump reads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/detail/hooks.h"
#include "platform/detail/terminal_state.h"

namespace platform::detail {
namespace {

const int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void on_resize(int) { notify('W'); }

void on_interrupt(int) {
    if (session.active) notify('I');  // Ctrl-Break; while a child runs, the child gets it
}

void on_continue(int) {
    if (!session.active) return;
    if (session.suspended) {
        session.suspended = 0;
        take_again();
    } else {
        // Stopped from outside (SIGSTOP): the shell may have reset the terminal.
        ::tcsetattr(session.tty, TCSADRAIN, &session.raw);
        session.repaint = 1;
        notify('C');
    }
}

void on_stop(int) {
    const int saved_errno = errno;
    if (session.active && !session.suspended) {  // Ctrl-Z typed here has given the terminal back already
        session.suspended = 1;
        give_back(true);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    // A SIGCONT that came while the terminal was being given back has taken it again: the shell
    // wants the program running.
    if (!session.active || session.suspended) ::raise(SIGTSTP);
    // Continued (SIGCONT has taken the terminal again), or the stop was refused (an orphaned
    // process group): take it again here.
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &again, nullptr);
    if (session.active && session.suspended) {
        session.suspended = 0;
        take_again();
    }
    errno = saved_errno;
}

// True when this program's end ends the session: it started it, or the program that did is gone.
bool ends_session() { return session.owner || ::getppid() != session.parent; }

// Restores the terminal, then lets the signal do what it did before (the default action, or a
// handler installed earlier such as a sanitizer's). A fault of the program itself is left to
// happen again on return, so that handler sees the real fault. An end told while a child runs is
// passed on to the child and waited for; the terminal the child had is then given back here.
void on_fatal(int sig, siginfo_t* info, void*) {
    const bool child_ended = (sig == SIGTERM || sig == SIGHUP) && end_running_child(sig);
    if (session.active || (child_ended && session.attached)) {
        const bool last = ends_session();
        give_back(last);
        if (last) end_line_mode_text();
    }
    session.active = 0;
    ::sigaction(sig, &session.old_actions[sig], nullptr);
    const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info &&
                       info->si_code > 0;
    if (fault) return;
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, &session.old_actions[sig]);
}

}  // namespace

bool open_signal_pipe() {
    if (session.signal_pipe[0] >= 0) return true;
    if (::pipe2(session.signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) return true;
    session.signal_pipe[0] = session.signal_pipe[1] = -1;
    return false;
}

void notify(char what) {
    if (session.signal_pipe[1] >= 0) {
        const int saved_errno = errno;
        [[maybe_unused]] ssize_t n = ::write(session.signal_pipe[1], &what, 1);
        errno = saved_errno;
    }
}

void install_handlers() {
    install(SIGWINCH, on_resize);
    install(SIGINT, on_interrupt);
    install(SIGCONT, on_continue);
    install(SIGTSTP, on_stop);
    for (int sig : fatal_signals) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;  // stays ignored
        struct sigaction action {};
        action.sa_sigaction = on_fatal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigaction(sig, &action, &session.old_actions[sig]);
    }
}

void remove_handlers() {
    for (int sig : {SIGWINCH, SIGINT, SIGCONT, SIGTSTP}) ::sigaction(sig, &session.old_actions[sig], nullptr);
    for (int sig : fatal_signals) {
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == on_fatal) {
            ::sigaction(sig, &session.old_actions[sig], nullptr);
        }
    }
}

void drain_signals() {
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(session.signal_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'W') {
                read_size();
                session.repaint = 1;  // terminals reflow or clear on resize: draw it all again
            } else if (buf[i] == 'I') {
                ++session.pending_breaks;
            }
        }
    }
}

}  // namespace platform::detail
