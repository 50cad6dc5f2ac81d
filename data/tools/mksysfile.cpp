// mksysfile: builds one of the small binary files of a fresh suite directory from its readable
// source.
//
//   mksysfile settings SOURCE OUTPUT    QP3.SYS, the suite settings
//   mksysfile utility SOURCE OUTPUT     quillpad.sys, drvdesk's video mode and current printer
//
// SOURCE holds one "name: value" line per setting (blank lines and lines starting with # are
// skipped); every name of the file's kind must be given once, and no other. Host paths; relative
// ones are taken from the current directory. Exit status 0, or 1 with a message on the error output.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/tools/tool_paths.h"
#include "drivers_utility/quillpad_sys.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "suite/setup/settings_file.h"

namespace {

struct Source {
    std::string name;                          // for messages
    std::map<std::string, std::string> values;
    std::map<std::string, int> lines;          // where each name stands
};

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "mksysfile: %s\n", message.c_str());
    return false;
}

// Splits the source into its settings; every name must be one of names, and all must be there.
bool parse(const std::string& text, const std::vector<std::string>& names, Source& out) {
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        const std::string where = out.name + ":" + std::to_string(number) + ": ";
        if (colon == std::string::npos) return fail(where + "\"name: value\" expected");
        const std::string name = trimmed(line.substr(0, colon));
        bool known = false;
        for (const auto& n : names) known = known || n == name;
        if (!known) return fail(where + "unknown setting \"" + name + "\"");
        if (out.values.count(name)) return fail(where + "\"" + name + "\" given twice");
        out.values[name] = trimmed(line.substr(colon + 1));
        out.lines[name] = number;
    }
    for (const auto& n : names)
        if (!out.values.count(n)) return fail(out.name + ": \"" + n + "\" missing");
    return true;
}

// A setting that must be a number from low to high.
bool number(const Source& source, const std::string& name, int low, int high, int& value) {
    const std::string& text = source.values.at(name);
    std::size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < low || value > high)
        return fail(source.name + ":" + std::to_string(source.lines.at(name)) + ": \"" + name + "\" must be a number from " +
                    std::to_string(low) + " to " + std::to_string(high));
    return true;
}

bool settings_file(const Source& s, std::vector<uint8_t>& bytes) {
    setup::Settings settings = setup::settings_defaults();
    if (!number(s, "monitor", 0, 2, settings.monitor) || !number(s, "port initialisation", 0, 1, settings.port_init) ||
        !number(s, "sounds", 0, 1, settings.sounds) || !number(s, "preview", 0, 1, settings.preview))
        return false;
    const std::string& text = s.values.at("postscript");
    settings.postscript = text == "off" ? 0 : 1;
    settings.postscript_text = settings.postscript ? text : "";
    if (settings.postscript) {
        // Only a text this system would write itself: every field valid, and built back the same.
        setup::PostScriptOptions options;
        if (setup::postscript_text_parse(text, options) != 0 || setup::postscript_text_build(options) != text)
            return fail(s.name + ":" + std::to_string(s.lines.at("postscript")) +
                        ": \"postscript\" is not a PostScript argument text of the suite");
    }
    bytes = setup::settings_bytes(settings);
    return true;
}

bool utility_file(const Source& s, std::vector<uint8_t>& bytes) {
    drivers_utility::QuillpadSys values;
    int kept = 0;
    if (!number(s, "video mode", 0, 255, values.video_mode) || !number(s, "current printer", 0, 32767, values.current_printer) ||
        !number(s, "kept value", 0, 65535, kept))
        return false;
    values.kept_value = static_cast<uint16_t>(kept);
    bytes = drivers_utility::quillpad_sys_bytes(values);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 4 ? argv[1] : "";
    if (kind != "settings" && kind != "utility") {
        std::fprintf(stderr, "usage: mksysfile settings|utility SOURCE OUTPUT\n");
        return 1;
    }
    platform::drives_configure();
    std::string source_dos, output_dos;
    if (!tools::dos_path_of(argv[2], source_dos) || !tools::dos_path_of(argv[3], output_dos))
        return fail(std::string(argv[2]) + " or " + argv[3] + " lies on no drive"), 1;
    std::vector<uint8_t> raw;
    if (platform::file_read_whole(source_dos, platform::whole_file_unlimited, raw) != platform::WholeRead::ok)
        return fail(std::string("cannot read ") + argv[2]), 1;
    Source source;
    source.name = argv[2];
    std::vector<uint8_t> bytes;
    const bool settings = kind == "settings";
    const std::vector<std::string> names =
        settings ? std::vector<std::string>{"monitor", "port initialisation", "sounds", "preview", "postscript"}
                 : std::vector<std::string>{"video mode", "current printer", "kept value"};
    if (!parse(std::string(raw.begin(), raw.end()), names, source) ||
        !(settings ? settings_file(source, bytes) : utility_file(source, bytes)))
        return 1;
    if (!platform::file_rewrite(output_dos, {bytes.data(), bytes.size()})) return fail(std::string("cannot write ") + argv[3]), 1;
    return 0;
}
