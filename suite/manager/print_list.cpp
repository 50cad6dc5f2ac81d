#include "suite/manager/print_list.h"

#include "common/disk.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "screen/message.h"
#include "screen/screen.h"
#include "suite/catalogue/list_rows.h"
#include "suite/catalogue/list_window.h"
#include "suite/setup/settings_file.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace manager {

namespace {

constexpr int lines_per_page = 56;
const char printing_message[] = " Printing...";
// Must hold the whole rectangle saved below, rows 0 to 24 by columns 0 to 79.
constexpr std::size_t screen_buffer_size = 4200;
constexpr uint8_t bottom_of_list_status = 90;

// Runs qpps.com with the tail on a cleared screen, the screen put back afterwards: the start's
// result, or -1 when there was no memory for the screen or the user left the program-disk prompt.
int run_postscript(const launcher::ProgramRunner& runner, const std::string& tail, bool unload) {
    auto* saved = static_cast<uint8_t*>(platform::memory_allocate(screen_buffer_size));
    if (saved == nullptr) return -1;
    screen_save_rect(0, 0, 24, 79, saved);
    clear_screen();
    int result = -1;
    if (launcher::program_disk_prompt(launcher::postscript_test_name, launcher::postscript_label, runner)) {
        result = runner.run(launcher::postscript_run_name, {tail});
        // The wait keeps the program's output readable until the screen is restored over it.
        if (unload) {
            put_text(24, 0, " Press any key to continue ...", 0x07);
            wait_key();
        }
    }
    screen_restore_rect(0, 0, 24, 79, saved);
    platform::memory_release(saved);
    return result;
}

}  // namespace

std::string printable_row(std::string text) {
    for (char& c : text) {
        // Where char is signed, 0xB3 would read as -77 and match no case without the cast.
        switch (static_cast<unsigned char>(c)) {
        case 0xB3: c = '|'; break;
        case 0xC4: c = '-'; break;
        case 0xC5:
        case 0xC2:
        case 0xC1:
        case 0xAB: c = '+'; break;
        case 0xFB: c = ' '; break;
        default: break;
        }
    }
    return text;
}

std::string forms_list_title(const std::string& directory) {
    std::string dir = directory;
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir.empty() ? "Forms list" : "Forms list " + dir;
}

void print_list(const FormList& list, const std::string& directory, const launcher::ProgramRunner& runner) {
    setup::Settings settings;
    const int status = setup::settings_read(settings);
    const bool postscript =
        (status == setup::settings_ok || status == setup::settings_repaired) && !settings.postscript_text.empty();
    const int loaded = postscript ? run_postscript(runner, settings.postscript_text, false) : -1;

    int on_page = 0;
    for (int i = 0; list.rows != nullptr && i < list.row_count && list.rows[i].status != status_no_row; ++i) {
        if (list.rows[i].status == bottom_of_list_status) break;
        print_line(printable_row(list_row_text(list, i)));
        if (++on_page == lines_per_page) {
            print_form_feed();
            on_page = 0;
        }
    }
    print_form_feed();
    {
        ShownMessage line(printing_message);
        platform::printer_close(forms_list_title(directory));
    }

    if (loaded >= 0) run_postscript(runner, "-u", true);
}

}  // namespace manager
