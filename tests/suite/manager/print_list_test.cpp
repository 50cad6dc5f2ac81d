// Print List through a real print queue: the list arrives byte for byte as with the printer file,
// one job per list, titled with the forms directory; a printer that does not take it shows the
// printer's message over an intact screen, keeps the list in print.out, and Esc gives up a
// spooler that hangs.
#include <string>

#include "platform/detail/files.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "screen/drive_prompt.h"
#include "screen/screen.h"
#include "suite/catalogue/list_rows.h"
#include "suite/manager/print_list.h"
#include "tests/harness/cups_scheduler.h"
#include "tests/harness/host_files.h"
#include "tests/harness/printer_faults.h"
#include "tests/suite/catalogue/fixture.h"
#include "tests/suite/screen_snapshot.h"

using namespace screen;
using namespace manager;

namespace {

class PrintListQueueTest : public CatalogueTest {
protected:
    PrintListQueueTest() {
        screen_init();
        drive_error_install();
        // A form whose name holds PC characters (code page 437), which a text queue would refuse.
        write("QUILLPAD.DAT", records({{"INVOICE"}, {"CAF\x90"}}));
        write("INVOICE.FRM", "1");
        write("CAF\x90.FRM", "22");
        write("MEMO.FRM", "333");
        settings.directory = dir;
        forms_load(settings, list);
        list_build_rows(list, settings);
        // The list as the printer file receives it.
        print_list(list, dir);
        expected = env.printed();
        pt::on_key_read([this] { shots.push_back(screen_snapshot()); });
    }
    ~PrintListQueueTest() override {
        pt::on_key_read(nullptr);
        forms_release(list);
    }

    ListSettings settings;
    FormList list;
    std::string expected;
    std::vector<Snapshot> shots;
};

TEST_F(PrintListQueueTest, EachListIsOneJobOnTheNamedQueueByteForByteAsInTheFile) {
    harness::CupsScheduler cups;
    if (!cups.started()) GTEST_SKIP() << cups.why_not();
    ASSERT_TRUE(cups.add_queue("office") && cups.add_queue("other")) << cups.log();
    ASSERT_NE(expected.find('\x90'), std::string::npos) << "the list holds the PC character";
    for (const char* setting : {"lp office", "lpr office"}) {
        platform::detail::printer_configure(setting);
        print_list(list, dir);
    }
    // Each list is there while the program runs, one job each.
    ASSERT_TRUE(cups.wait_for_jobs(2)) << cups.log();
    const auto jobs = cups.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.queue, "office");
        EXPECT_EQ(job.title, "Forms list C:\\FORMS");
        EXPECT_EQ(job.bytes, expected);
    }
    EXPECT_TRUE(shots.empty()) << "no message, no key asked for";
    EXPECT_FALSE(harness::file_exists(host("print.out")));
}

TEST_F(PrintListQueueTest, APrinterThatDoesNotTakeTheListShowsItsMessageAndKeepsTheList) {
    put_text(10, 10, "the forms list", 0x1F);
    const std::string screen = pt::screen_dump();
    const std::string message = std::string(printer_kept_message) + " ";  // the line's 80 columns
    for (const harness::PrinterFault& fault : harness::printer_faults()) {
        SCOPED_TRACE(fault.name);
        harness::PrinterFaultInPlace in_place(fault, host(fault.name));
        if (!in_place.ready()) continue;
        std::filesystem::remove(host("print.out"));
        shots.clear();
        platform::detail::printer_configure(in_place.setting());
        // Esc gives a spooler that hangs up at once (the others end before an Esc is looked for);
        // "Printing..." stands while it runs.
        pt::printer_wait(fault.hangs() ? 0 : 60000, 60000);
        bool printing_shown = false;
        if (fault.hangs())
            pt::on_printer_wait([&] { printing_shown = printing_shown || pt::screen_text(24, 0, 13) == " Printing... "; });
        // A key at the message hands the list over again (it fails again), Esc leaves it in
        // print.out.
        if (fault.hangs())
            push_keys({key_esc, 'r', key_esc, key_esc});
        else
            push_keys({'r', key_esc});
        print_list(list, dir);
        pt::on_printer_wait({});
        ASSERT_EQ(shots.size(), 2u);
        for (const Snapshot& shot : shots) EXPECT_EQ(shot.text(24, 0, 80), message);
        EXPECT_EQ(harness::read_file(host("print.out")), expected) << "kept once, retries or not";
        EXPECT_EQ(pt::screen_dump(), screen) << "the screen is as it was";
        EXPECT_EQ(printing_shown, fault.hangs());
    }
}

}  // namespace
