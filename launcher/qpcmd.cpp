// qpcmd: the suite's small command interpreter, for COMSPEC. It understands the one command the
// suite hands to an interpreter, "/C COPY <from> <to>" (any letter case), and copies one file with
// DOS names: the target may be a directory, an existing target is replaced whole through a scratch
// file; a copy to PRN is handed to the printer as one printout. Exit status 0 when the file was
// copied (and printed), 1 otherwise. It never touches the terminal.
#include <string>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "platform/printer.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string last_component(const std::string& full) { return full.substr(full.find_last_of('\\') + 1); }

int copy_file(const std::string& from, const std::string& to) {
    std::optional<std::string> source = platform::dos_full_path(from);
    std::optional<std::string> target = platform::dos_full_path(to);
    if (!source || !target || !platform::file_exists(*source)) return 1;
    int attributes = platform::file_attributes(*target);
    if (attributes >= 0 && (attributes & platform::attr_directory)) {
        target = *target + (target->back() == '\\' ? "" : "\\") + last_component(*source);
    }
    if (*target == *source) return 1;  // a file is never copied onto itself
    int rc = platform::file_copy(*source, *target) == platform::CopyResult::ok ? 0 : 1;
    // A copy to PRN is one printout; a printer that did not take it (kept in print.out) fails the
    // copy. With nothing printed this does nothing.
    if (!platform::printer_close(*source)) rc = 1;
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    platform::drives_configure();
    if (argc < 2 || platform::dos_upper(argv[1]) != "/C") return 1;
    std::string line;
    for (int i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
    std::vector<std::string> words = words_of(line);
    if (words.size() != 3 || platform::dos_upper(words[0]) != "COPY") return 1;
    return copy_file(words[1], words[2]);
}
