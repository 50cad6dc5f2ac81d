// The outside programs the suite starts: their names, the disk labels of the program-disk prompt,
// how they are tested for and started, and the prompt itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dos_process.h"

namespace launcher {

// Program names: tested for presence under the first, started under the second.
constexpr const char* qpmain_name = "QPMAIN.EXE";
constexpr const char* designer_test_name = "QP.EXE";
constexpr const char* designer_run_name = "qp.exe";
constexpr const char* utility_test_name = "drvdesk.EXE";
constexpr const char* utility_run_name = "drvdesk.exe";
constexpr const char* postscript_test_name = "QPPS.COM";
constexpr const char* postscript_run_name = "qpps.com";
constexpr const char* preview_test_name = "GVW.EXE";
constexpr const char* preview_run_name = "gvw.exe";

// Disk labels of the program-disk prompt.
constexpr const char* designer_label = "QUILLPAD PROGRAM DISK";
constexpr const char* utility_label = "Printer Utility PROGRAM DISK";
constexpr const char* postscript_label = "Relay Depot PROGRAM DISK";
constexpr const char* preview_label = "Glimpse PROGRAM DISK";

// How outside programs are tested for and started: the platform's process service, or a stand-in
// in tests. The presence test and the start must agree on what they find.
struct ProgramRunner {
    std::function<bool(const std::string& dos_name)> exists = platform::program_exists;
    std::function<int(const std::string& dos_name, const std::vector<std::string>& args)> run =
        platform::run_program;
    std::function<int(const std::string& line)> command = platform::run_command;
};

// The program-disk prompt: repeats until the program exists or the user presses Esc. True when it
// exists. With always_ask the prompt is shown at least once even when the file is there (its start
// failed).
bool program_disk_prompt(const std::string& dos_name, const std::string& label, const ProgramRunner& runner,
                         bool always_ask = false);

}  // namespace launcher
