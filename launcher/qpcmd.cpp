// qpcmd: the suite's small command interpreter, for COMSPEC. It understands the one command the
// suite hands to an interpreter, "/C COPY <from> <to>" (any letter case), and copies one file with
// DOS names: the target may be a directory, an existing target is replaced whole through a scratch
// file. Exit status 0 when the file was copied, 1 otherwise. It never touches the terminal.
#include <string>
#include <vector>

#include "platform/dos_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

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

// Copies from into to (a file or a device); the data goes to scratch first when it is given.
bool copy_bytes(int in, const std::string& to, const std::string& scratch) {
    const std::string& target = scratch.empty() ? to : scratch;
    int out = platform::file_create(target);
    if (out < 0) return false;
    bool ok = true;
    char buffer[16384];
    for (;;) {
        long got = platform::file_read(in, buffer, sizeof buffer);
        if (got < 0) ok = false;
        if (got <= 0) break;
        if (platform::file_write(out, buffer, static_cast<std::size_t>(got)) != got) {
            ok = false;
            break;
        }
    }
    if (!scratch.empty()) ok = platform::file_commit(out) == 0 && ok;
    ok = platform::file_close(out) == 0 && ok;
    if (scratch.empty()) return ok;
    if (ok && platform::file_replace(scratch, to) == 0) return true;
    platform::file_delete(scratch);
    return false;
}

int copy_file(const std::string& from, const std::string& to) {
    std::optional<std::string> source = platform::dos_full_path(from);
    std::optional<std::string> target = platform::dos_full_path(to);
    if (!source || !target || !platform::file_exists(*source)) return 1;
    int attributes = platform::file_attributes(*target);
    if (attributes >= 0 && (attributes & platform::attr_directory)) {
        target = *target + (target->back() == '\\' ? "" : "\\") + last_component(*source);
    }
    if (*target == *source) return 1;  // a file is never copied onto itself
    std::string scratch;
    if (!platform::is_device_name(*target)) scratch = target->substr(0, target->find_last_of('\\') + 1) + "QPCMD.$$$";
    int in = platform::file_open(*source, platform::open_read);
    if (in < 0) return 1;
    bool ok = copy_bytes(in, *target, scratch);
    platform::file_close(in);
    return ok ? 0 : 1;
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
