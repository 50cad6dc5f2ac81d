/*
 * Turns rows of text into one listing and sends it to the printer or to print.fil. The public
 * entries differ only in where the rows come from; list_rows asks for the output, collects the
 * rows through a callback and builds the whole text before anything is sent. Each device then gets
 * its own filtered copy of that text, and a print.fil that cannot be written falls back to the
 * printer.
 */
#include "drivers_utility/print_listing.h"

#include <functional>

#include "drivers_utility/utility_state.h"
#include "platform/dos_error.h"
#include "platform/dos_rewrite.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "windows/keys.h"
#include "windows/prompt.h"
#include "windows/slots.h"
#include "windows/win_kernel.h"

namespace drivers_utility {

namespace {

const char output_help[] =
    "Output >>    [F1]:To printer     [F2]:To (print.fil) disk file      [Esc]:Exit ";
constexpr std::size_t split_length = 78;
constexpr std::size_t continuation_indent = 7;
constexpr char form_feed = '\x0C';

// none ends the listing before any row is read; file can still turn into printer later.
enum class Output { printer, file, none };

Output ask_output() {
    for (;;) {
        platform::Key k = platform::key_read();
        if (k.scan == platform::scan::f1) return Output::printer;
        if (k.scan == platform::scan::f2) return Output::file;
        if (k.scan == platform::scan::esc) return Output::none;
        windows::sound_wrong_key();
    }
}

// The printer's message while it does not take the listing: any key hands it over again, Esc
// leaves it (kept in print.out when that could be written).
platform::CriticalAnswer printer_not_ready(char, platform::CriticalError error) {
    // Only a printer that is not ready is worth a retry; other errors fail at once without a
    // message.
    if (error != platform::CriticalError::printer_not_ready) return platform::CriticalAnswer::fail;
    const bool esc = windows::message_box(platform::printer_kept() ? printer_kept_message : printer_lost_message);
    return esc ? platform::CriticalAnswer::fail : platform::CriticalAnswer::retry;
}

void print(const std::string& text) {
    std::string bytes = listing_for_printer(text);
    // Added after the filtering, which would have turned the form feed into a blank.
    bytes.push_back(form_feed);
    platform::printer_write(bytes.data(), bytes.size());
    // The listing is the only printout of the utility, and its only use of the hook.
    platform::set_critical_hook(printer_not_ready);
    // The hook must be in place before this call and is taken out right after it, so that it
    // serves no other device error.
    platform::printer_close(listing_title(utility.listed_printer));
    platform::set_critical_hook({});
}

}  // namespace

std::string listing_title(const std::string& printer_name) {
    std::string name = printer_name;
    // For a name of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole name
    // is erased and the plain title is used.
    name.erase(name.find_last_not_of(' ') + 1);
    return name.empty() ? "Print codes" : "Print codes - " + name;
}

std::string listing_text(const std::string& heading, const std::vector<std::string>& rows) {
    std::string out = std::string(23, ' ') + heading + "\r\n\r\n";
    for (const std::string& row : rows) {
        std::size_t length = row.find_last_not_of(' ');
        // A blank row gets length 0 and is listed as an empty line.
        length = length == std::string::npos ? 0 : length + 1;
        if (length <= split_length) {
            out += row.substr(0, length);
        } else {
            // A row of 100 characters gives a line of 78 and one of 7 blanks and the other 22.
            // There is one split only, so a very long row leaves a long second line.
            out += row.substr(0, split_length) + "\r\n" + std::string(continuation_indent, ' ') +
                   row.substr(split_length, length - split_length);
        }
        out += "\r\n";
    }
    return out;
}

std::string listing_for_file(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

std::string listing_for_printer(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        if (b != '\r' && b != '\n' && (b < 0x20 || b > 0x7F)) c = ' ';
    }
    return out;
}

namespace {

// Asks for the output and lists the rows that row(r, text) gives, 0 to count - 1.
void list_rows(int count, const std::function<void(int, std::string&)>& row, const char* heading) {
    int status = windows::status_window();
    win_colour(status, 5, 1, 15);
    windows::help_line(output_help);
    Output output = ask_output();
    if (output == Output::none) return;

    win_clear(status);
    win_puts(status, "Printing...");
    std::vector<std::string> listed;
    for (int r = 0; r < count; ++r) {
        win_puts(status, ".");
        listed.emplace_back();
        row(r, listed.back());
        // Tested after the row is stored, so a listing that is stopped still holds at least one
        // row and is sent on as far as it got.
        if (platform::key_waiting()) break;
    }
    const std::string text = listing_text(heading != nullptr ? heading : "", listed);
    if (output == Output::file) {
        const std::string bytes = listing_for_file(text);
        // Changing output here is what leads into the printer branch below, so that branch must
        // stay a separate test and not an else.
        if (!platform::file_rewrite(print_file_name, {bytes.data(), bytes.size()}))
            output = Output::printer;
    }
    if (output == Output::printer) print(text);
    win_clear(status);
}

}  // namespace

void print_listing(int slot, const char* heading) {
    int w = windows::slot_window(slot);
    if (w < 0) return;
    int rows = 0, columns = 0, cursor_row = 0, cursor_column = 0, options = 0;
    win_get_state(w, rows, columns, cursor_row, cursor_column, options);
    list_rows(rows, [&](int r, std::string& text) {
        // The text needs its full width before the call, since win_read_row writes into its buffer
        // and cannot make it longer.
        text.assign(static_cast<std::size_t>(columns), ' ');
        win_read_row(w, r, text.data());
    }, heading);
}

void print_listing_rows(const std::vector<std::string>& rows, const char* heading) {
    list_rows(static_cast<int>(rows.size()),
              [&](int r, std::string& text) { text = rows[static_cast<std::size_t>(r)]; }, heading);
}

bool print_listing_key(int ascii, int scan, int slot, const char* heading, const char* help) {
    // False leaves the key for the calling screen to handle.
    if (ascii != 0 || scan != alt_p_scan) return false;
    print_listing(slot, heading);
    // Needed because list_rows replaces the help line with the choice of outputs, even when Esc
    // ends it there.
    windows::help_line(help);
    return true;
}

}  // namespace drivers_utility
