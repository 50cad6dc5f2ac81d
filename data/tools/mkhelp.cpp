// mkhelp: builds a help file and its index file from a help source.
//
//   mkhelp SOURCE TOPICS OUTPUT
//
// SOURCE is the readable topic text (see help_source.h), TOPICS the number of topics it must hold
// (0 to TOPICS - 1), OUTPUT the help file to write (for example FORG.KST); the index file takes the
// same name with the extension .ndx. Host paths; relative ones are taken from the current
// directory. Exit status 0, or 1 with a message on the error output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/tools/help_source.h"
#include "data/tools/tool_paths.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_rewrite.h"
#include "screen/help_file.h"

using namespace screen;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkhelp SOURCE TOPICS OUTPUT\n");
        return 1;
    }
    const std::string source_name = argv[1];
    char* end = nullptr;
    const long count = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || count < 1 || count > 1000) {
        std::fprintf(stderr, "mkhelp: TOPICS must be a number from 1 to 1000, not \"%s\"\n", argv[2]);
        return 1;
    }

    platform::drives_configure();
    std::string source_dos, output_dos;
    if (!tools::dos_path_of(source_name, source_dos) || !tools::dos_path_of(argv[3], output_dos)) {
        std::fprintf(stderr, "mkhelp: %s or %s lies on no drive\n", argv[1], argv[3]);
        return 1;
    }
    std::string source;
    std::vector<uint8_t> source_bytes;
    if (platform::file_read_whole(source_dos, platform::whole_file_unlimited, source_bytes) != platform::WholeRead::ok) {
        std::fprintf(stderr, "mkhelp: cannot read %s: %s\n", argv[1],
                     platform::error_text(platform::last_error()));
        return 1;
    }
    source.assign(source_bytes.begin(), source_bytes.end());
    std::vector<std::string> topics;
    std::string error;
    if (!helpsrc::parse_help_source(source, source_name, static_cast<int>(count), topics, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (help_write_files(output_dos, topics) != 0) {
        std::fprintf(stderr, "mkhelp: cannot write %s: %s\n", argv[3],
                     platform::error_text(platform::last_error()));
        return 1;
    }
    return 0;
}
