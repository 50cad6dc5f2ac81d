// Program start and end: the terminal session, signals and the platform configuration.
#pragma once

namespace platform {

// Sets the platform up for a program run: configuration and drive table, current drive and
// directory from the host's, the terminal (raw mode, or joining the session of the parent program
// when there is one) and the handlers that restore the terminal on every way out. Objects of this
// type live in main; the destructor flushes the screen and gives the terminal back.
class ProgramSession {
public:
    ProgramSession(int argc, char** argv);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;
};

}  // namespace platform
