// The ways a printer can fail to take a printout, for the tests of every program that prints:
// a scheduler that is not running, a queue that refuses jobs, a queue that does not exist, no
// spooler on PATH, a spooler that hangs and one that uses the terminal (writes to it, reads a
// password from it) and then fails.
//
//     for (const harness::PrinterFault& fault : harness::printer_faults()) {
//         harness::PrinterFaultInPlace in_place(fault, dir / fault.name);
//         if (!in_place.ready()) continue;  // needs CUPS, which is not here
//         ... configure in_place.setting(), print, check the printer's message and print.out ...
//     }
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/cups_scheduler.h"
#include "tests/harness/stand_in_spooler.h"

namespace harness {

struct PrinterFault {
    enum Kind { scheduler_stopped, queue_refuses, no_such_queue, no_spooler, spooler_hangs, spooler_uses_terminal };
    Kind kind;
    const char* name;
    bool hangs() const { return kind == spooler_hangs; }
    bool needs_cups() const { return kind <= no_such_queue; }
};

const std::vector<PrinterFault>& printer_faults();

// What the terminal-using stand-in writes to the terminal: it must never be seen on the screen.
constexpr const char* spooler_on_terminal = "SPOOLER ON THE TERMINAL";

// The fault in place while the object lives (a scheduler of its own, a stand-in spooler on PATH).
class PrinterFaultInPlace {
public:
    PrinterFaultInPlace(const PrinterFault& fault, const std::filesystem::path& dir);
    // False when the fault needs CUPS and no scheduler could be started.
    bool ready() const { return ready_; }
    // The printer setting that meets the fault.
    const std::string& setting() const { return setting_; }
    // How often a stand-in spooler was started so far.
    int runs() const;

private:
    std::unique_ptr<CupsScheduler> cups_;
    std::unique_ptr<StandInSpooler> spooler_;
    std::string setting_ = "lp";
    bool ready_ = true;
};

}  // namespace harness
