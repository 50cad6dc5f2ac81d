#include "tests/harness/printer_faults.h"

#include <algorithm>

#include "tests/harness/host_files.h"

namespace harness {

const std::vector<PrinterFault>& printer_faults() {
    static const std::vector<PrinterFault> faults = {
        {PrinterFault::scheduler_stopped, "scheduler-stopped"},
        {PrinterFault::queue_refuses, "queue-refuses"},
        {PrinterFault::no_such_queue, "no-such-queue"},
        {PrinterFault::no_spooler, "no-spooler"},
        {PrinterFault::spooler_hangs, "spooler-hangs"},
        {PrinterFault::spooler_uses_terminal, "spooler-uses-terminal"},
    };
    return faults;
}

PrinterFaultInPlace::PrinterFaultInPlace(const PrinterFault& fault, const std::filesystem::path& dir) {
    if (fault.needs_cups()) {
        cups_ = std::make_unique<CupsScheduler>();
        ready_ = cups_->started() && cups_->add_queue("office");
        if (!ready_) return;
        setting_ = "lp office";
        if (fault.kind == PrinterFault::queue_refuses) ready_ = cups_->reject("office");
        if (fault.kind == PrinterFault::no_such_queue) setting_ = "lp elsewhere";
        // Stopped only once the queue has been added; ready_ stays true, as the fault is now in
        // place.
        if (fault.kind == PrinterFault::scheduler_stopped) cups_->stop();
        return;
    }
    std::string body;
    if (fault.kind == PrinterFault::spooler_hangs) body = "echo $$ >> \"$HERE/runs\"; exec sleep 600";
    if (fault.kind == PrinterFault::spooler_uses_terminal)
        body = std::string("echo $$ >> \"$HERE/runs\"\necho '") + spooler_on_terminal + "' > /dev/tty\n"
               "printf 'Password: ' > /dev/tty; read password < /dev/tty\n"
               "cat > /dev/null; echo 'lp: Unauthorized' >&2; exit 1";
    // For no_spooler the body is still empty, so no scripts are written and PATH holds just a
    // directory without lp.
    spooler_ = std::make_unique<StandInSpooler>(dir, body, fault.kind == PrinterFault::no_spooler);
}

int PrinterFaultInPlace::runs() const {
    if (!spooler_) return 0;
    const std::string lines = read_file(spooler_->file("runs"));
    // Each start adds one line; no file yet reads as "" and gives 0.
    return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

}  // namespace harness
