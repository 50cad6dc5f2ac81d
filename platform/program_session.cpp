// Program start and end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/detail/files.h"
#include "platform/dos_path.h"
#include "platform/detail/hooks.h"
#include "platform/program.h"
#include "platform/detail/terminal_session.h"

namespace platform {

ProgramSession::ProgramSession(int argc, char** argv) {
    drives_configure();
    if (!detail::terminal_attach()) {
        const char* name = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
        // "/usr/bin/edit" gives "edit"; a name without a slash is used whole.
        name = name ? name + 1 : (argc > 0 && argv[0] ? argv[0] : "program");
        std::fprintf(stderr, "%s: needs a terminal, and /dev/tty cannot be opened.\n", name);
        std::exit(1);
    }
}

ProgramSession::~ProgramSession() {
    // Comes before the terminal is given back. A printout still open is handed over without a
    // question; when that fails it stays in print.out.
    detail::printer_end_program();
    detail::terminal_restore_for_exit();
}

}  // namespace platform
