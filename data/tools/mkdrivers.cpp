// mkdrivers: makes the suite's driver files from their sources and installs them.
//
//   mkdrivers SOURCE...
//
// Run in the suite directory. Each SOURCE (a host path; see driver_source.h) becomes
// drivers\<NAME>.DRV, NAME being the source's file name without its extension; then all of them are
// installed into quillpad.tbl and quillpad.cfg as a new driver set, through the installer's merge.
// Exit status 0, or 1 with a message on the error output.
#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "data/tools/driver_source.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "suite/install/merge.h"

using namespace common;

namespace {

// DRIVERS\<NAME>.DRV for a source path.
std::string driver_path(const std::string& source) {
    std::size_t slash = source.find_last_of('/');
    std::string file = source.substr(slash == std::string::npos ? 0 : slash + 1);
    return "drivers\\" + copy_upper_trim(file.substr(0, file.find('.'))) + ".DRV";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkdrivers SOURCE...\n");
        return 1;
    }
    platform::drives_configure();
    if (!platform::file_exists("drivers") && platform::file_attributes("drivers") < 0 &&
        platform::make_directory("drivers") != 0) {
        std::fprintf(stderr, "mkdrivers: cannot make the drivers directory\n");
        return 1;
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string source_name = argv[i];
        auto dos = platform::host_to_dos_path(source_name);
        std::vector<uint8_t> bytes;
        if (!dos || platform::file_read_whole(*dos, platform::whole_file_unlimited, bytes) != platform::WholeRead::ok) {
            std::fprintf(stderr, "mkdrivers: cannot read %s\n", argv[i]);
            return 1;
        }
        std::string driver, error;
        std::size_t slash = source_name.find_last_of('/');
        if (!drvsrc::compile_driver_source(std::string(bytes.begin(), bytes.end()),
                                           source_name.substr(slash == std::string::npos ? 0 : slash + 1), driver,
                                           error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::string path = driver_path(source_name);
        if (!platform::file_rewrite(path, {driver.data(), driver.size()})) {
            std::fprintf(stderr, "mkdrivers: cannot write %s: %s\n", path.c_str(),
                         platform::error_text(platform::last_error()));
            return 1;
        }
        paths.push_back(path);
    }

    install::MergeReport report;
    int result = install::install_merge(install::merge_overwrite, paths, report);
    for (const std::string& m : report.messages) {
        std::string text = m;
        newlines_to_blanks(text);
        std::fprintf(stderr, "mkdrivers: %s\n", text.c_str());
    }
    if (result != install::merge_done || !report.messages.empty()) {
        std::fprintf(stderr, "mkdrivers: the drivers were not installed\n");
        return 1;
    }
    return 0;
}
