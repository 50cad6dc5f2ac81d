/*
 * Answers --help and --version and carries the plain text a program sends to its standard streams.
 * The functions that write all end in write_all, which goes straight to the descriptor, so no
 * stdio buffer has to be flushed afterwards. program_info_asked builds its whole text before
 * writing, and a command line it does not know leaves both streams untouched.
 */
#include "platform/program_info.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
// What every program's usage text ends with.
constexpr const char* usage_footer =
    "Platform configuration (drive letters, printer, sound): $QUILLPAD_CONFIG, else\n"
    "$XDG_CONFIG_HOME/quillpad/platform.conf (default ~/.config/quillpad/platform.conf).\n"
    "The screens need a terminal of at least 80 columns and 25 rows. Alt+1 ... Alt+9 and Alt+0 work\n"
    "as F1 ... F10 where the terminal keeps the function keys for itself; to free F1 and F10, turn\n"
    "off the terminal's own shortcuts for them in its preferences (GNOME Terminal: General, \"Enable\n"
    "the menu accelerator key\", and Shortcuts, \"Contents\"; the README names other terminals).\n";
}  // namespace

const char* suite_version() { return QP_VERSION; }

namespace {
// A write may take only part of the text, so the loop goes on from done. An interrupted write is
// tried again; any other error ends the loop, and the caller is not told.
void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}
}  // namespace

bool program_info_asked(int argc, const char* const* argv, const char* name, const std::string& usage) {
    if (argc != 2 || argv == nullptr || argv[1] == nullptr) return false;
    std::string text;
    if (std::strcmp(argv[1], "--help") == 0)
        text = usage + usage_footer;
    else if (std::strcmp(argv[1], "--version") == 0)
        text = std::string(name) + " (Quillpad) " + suite_version() + "\n";
    else
        return false;
    write_all(STDOUT_FILENO, text);
    return true;
}

void report_to_shell(const char* name, const std::string& line) {
    write_all(STDERR_FILENO, std::string(name) + ": " + line + "\n");
}

void write_output(const std::string& text) { write_all(STDOUT_FILENO, text); }

bool error_output_is_terminal() { return isatty(STDERR_FILENO) == 1; }

// No line end is sent, so the next call's carriage return writes over this text.
void progress_to_shell(const std::string& text) { write_all(STDERR_FILENO, "\r" + text + "\033[K"); }

}  // namespace platform
