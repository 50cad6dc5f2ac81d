// Holding off the end that SIGTERM or SIGHUP asks for (a shutdown, a closed terminal) while an
// operation brings its files to a consistent state.
#pragma once

namespace platform {

// While one of these lives, SIGTERM and SIGHUP only note that the program is to end: key_read then
// answers Esc at once, also in a wait begun before the signal (a question is left, a message passed
// over), and nothing more is drawn or sounded. When the last one goes, a noted end happens as the
// signal would have made it: the terminal is given back and the program ends by that signal. A
// signal the program ignores stays ignored. Made and ended on the main thread.
class EndDeferral {
public:
    EndDeferral();
    ~EndDeferral();
    EndDeferral(const EndDeferral&) = delete;
    EndDeferral& operator=(const EndDeferral&) = delete;
};

// True when an end was asked for while an EndDeferral lives.
bool end_requested();

}  // namespace platform
