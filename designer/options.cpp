/*
 * Reads the command line into Options, then derives the video mode and the form's directory and
 * name from them. The form stays one string until options_form_place splits it.
 */
#include "designer/options.h"

#include "common/text.h"
#include "platform/dos_case.h"

using namespace common;

namespace designer {

Options options_parse(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string word = argv[i];
        if (word.empty()) continue;
        if (word[0] != '/' && word[0] != '-') {
            // Words are rejoined with one blank, so a path the command line split at a blank comes
            // together again.
            if (!o.form.empty()) o.form += ' ';
            o.form += word;
            continue;
        }
        const std::string option = platform::dos_upper(word.substr(1));
        // The exact length keeps out "/M=" and "/M=CO", which are passed over. If the option is
        // repeated, the last valid one stands.
        if (option.size() == 3 && option.compare(0, 2, "M=") == 0 &&
            (option[2] == 'M' || option[2] == 'C' || option[2] == 'B'))
            o.monitor = option[2];
        else if (option == "I")
            o.port_init_off = true;
        else if (option == "N")
            o.sounds_off = true;
    }
    return o;
}

int options_video_mode(const Options& options) {
    switch (options.monitor) {
        case 'M': return 7;
        case 'C': return 3;
        case 'B': return 2;
        default: return 0;
    }
}

void options_form_place(const std::string& form, const std::string& current_directory, std::string& directory,
                        std::string& name) {
    std::string text = form;
    trim(text, 3);
    // The separator stays with the directory: "C:\FORMS\LETTER" splits into "C:\FORMS\" and
    // "LETTER".
    const std::size_t cut = text.find_last_of("\\:");
    if (cut == std::string::npos) {
        directory = current_directory;
        name = text;
    } else {
        directory = text.substr(0, cut + 1);
        name = text.substr(cut + 1);
    }
    dir_slash(directory, true);
}

}  // namespace designer
