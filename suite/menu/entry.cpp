#include "suite/menu/entry.h"

#include <climits>

#include "screen/drive_prompt.h"
#include "screen/screen.h"
#include "suite/setup/settings_file.h"
#include "suite/menu/main_menu.h"
#include "suite/menu/suite_screens.h"

using namespace screen;

namespace menu {

int parse_mode(const char* argument) {
    if (argument == nullptr) return 0;
    const char* p = argument;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value never grows far past INT_MAX and cannot overflow a
        // long long: "2147483648" gives -1 at its tenth digit.
        if (value > INT_MAX) return -1;
    }
    return static_cast<int>(negative ? -value : value);
}

int qpmain_run(int argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return 0;
    const int mode = parse_mode(argv[1]);
    setup::Settings settings;
    setup::settings_read(settings);
    setup::settings_apply_monitor(settings);
    screen_init();
    lock_wait_install();
    switch (mode) {
        case mode_forms_manager:
            run_forms_manager();
            return 0;
        case mode_configuration:
            run_configuration();
            return 0;
        case mode_main_menu:
            return main_menu() & 0xFF;
        default:
            return 0;
    }
}

}  // namespace menu
