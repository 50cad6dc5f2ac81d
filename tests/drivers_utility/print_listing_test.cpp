// The listing of a window's text to the printer or into print.fil.
#include <gtest/gtest.h>

#include "drivers_utility/print_listing.h"
#include "platform/detail/files.h"
#include "platform/faults.h"
#include "tests/harness/cups_scheduler.h"
#include "tests/harness/printer_faults.h"
#include "tests/drivers_utility/screen_fixture.h"
#include "windows/prompt.h"

namespace {

namespace du = drivers_utility;
using namespace screen_test;

// Trailing blanks go first, then what passes 78 characters moves to a second line behind seven
// blanks. The title stands behind 23 blanks with an empty line under it, and each line ends in CR
// LF.
TEST(ListingText, RowsAreCutAtTheirLastCharacterAndLongOnesSplitAfter78) {
    std::string hundred(100, ' ');
    hundred.replace(0, 10, "0123456789");
    // The X at index 89 is the row's last character, so the ten blanks after it are dropped and 90
    // remain: 78 on the first line, 12 on the second.
    hundred[89] = 'X';  // position 90
    const std::string seventy_eight(78, 'e'), seventy_nine(79, 'n');
    const std::string text =
        du::listing_text("Codes of X", {hundred, std::string(40, ' '), "  abc  ", seventy_eight, seventy_nine});
    const std::string expected =
        std::string(23, ' ') + "Codes of X\r\n\r\n" +
        hundred.substr(0, 78) + "\r\n" + std::string(7, ' ') + hundred.substr(78, 12) + "\r\n" +
        "\r\n" +  // a blank row is an empty line
        "  abc\r\n" +
        seventy_eight + "\r\n" +
        std::string(78, 'n') + "\r\n" + std::string(7, ' ') + "n\r\n";
    EXPECT_EQ(text, expected);
    // The second part keeps its own eleven blanks behind the seven of the indent, which puts the X
    // at column 18, counted from 0.
    EXPECT_EQ(hundred.substr(78, 12), "           X");
}

// For the file each LF turns into a blank and the rest stays, even ESC and the tab. For the
// printer CR LF stays, while ESC, 0xC4 and the tab become one blank each. Both results are as long
// as the text.
TEST(ListingText, EachDeviceGetsItsOwnBytes) {
    const std::string text = "a\x1b\xC4z\r\n\t~\x7F\r\n";
    EXPECT_EQ(du::listing_for_file(text), "a\x1b\xC4z\r \t~\x7F\r ");
    EXPECT_EQ(du::listing_for_printer(text), "a  z\r\n ~\x7F\r\n");
}

class PrintListing : public UtilityScreen {
protected:
    void SetUp() override {
        UtilityScreen::SetUp();
        slot = windows::slot_next();
        ASSERT_EQ(windows::form_window_create(slot, 3, 100, win_frame_none, 0, 7, 0, 7), 1);
        int w = windows::slot_window(slot);
        win_write(w, win_write_at | win_write_raw, 0, 0, 0, 0, "first row \xB3");
        // The window is wider than the 80-column screen, so a text at column 95 has to come from
        // the window's own contents. Row 1 stays unwritten to give a blank row.
        win_write(w, win_write_at | win_write_raw, 0, 0, 2, 95, "last");
    }
    // The last row is 95 + 4 = 99 characters long, so it is split after 78 as well.
    std::string expected() const {
        return du::listing_text("Heading", {"first row \xB3", "", std::string(95, ' ') + "last"});
    }
    int slot = -1;
};

TEST_F(PrintListing, F2WritesPrintFilAndF1ThePrinter) {
    std::string help;
    uint8_t help_attr = 0;
    // The help line is caught at the first key read, since the status line is blank again when
    // print_listing returns.
    look_at_key(1, [&] {
        help = status_text();
        help_attr = pt::screen_attr(24, 5);
    });
    pt::keys_push_text("x");  // a key of no meaning beeps
    pt::keys_push_scan(sc::f2);
    du::print_listing(slot, "Heading");
    EXPECT_EQ(help, " Output >>    [F1]:To printer     [F2]:To (print.fil) disk file      [Esc]:Exit ");
    EXPECT_EQ(help_attr, 0x1F);
    EXPECT_EQ(tones(7000, 5000), 1);
    const std::vector<uint8_t> file = read("print.fil");
    EXPECT_EQ(std::string(file.begin(), file.end()), du::listing_for_file(expected()));
    EXPECT_EQ(env_.printed(), "");
    EXPECT_EQ(status_text(), std::string(80, ' '));

    pt::keys_push_scan(sc::f1);
    du::print_listing(slot, "Heading");
    // The form feed goes to the printer; the file above ends with the listing itself.
    EXPECT_EQ(env_.printed(), du::listing_for_printer(expected()) + "\x0C");
}

TEST_F(PrintListing, EscListsNothingAndAKeyStopsTheListingAfterTheCurrentRow) {
    pt::keys_push_scan(sc::esc, 0x1B);
    du::print_listing(slot, "Heading");
    EXPECT_FALSE(exists("print.fil"));
    EXPECT_EQ(env_.printed(), "");

    std::string status;
    pt::keys_push_scan(sc::f2);
    // The q is already waiting when the listing starts. The title, its empty line and the first
    // row still get out; the other two rows do not.
    pt::keys_push_text("q");
    du::print_listing(slot, "Heading");
    const std::vector<uint8_t> file = read("print.fil");
    EXPECT_EQ(std::string(file.begin(), file.end()),
              du::listing_for_file(du::listing_text("Heading", {"first row \xB3"})));
    ASSERT_EQ(pt::keys_left(), 1u);  // the key stays for the screen
    EXPECT_EQ(windows::get_key(), 'q');
}

TEST_F(PrintListing, APrintFilThatCannotBeWrittenGoesToThePrinter) {
    platform::FaultPlan plan;
    plan.fail_create = true;
    platform::faults_set(plan);
    pt::keys_push_scan(sc::f2);
    du::print_listing(slot, "Heading");
    platform::faults_clear();
    // The printer gets what F1 would have sent, with the form feed, not the form made for the
    // file.
    EXPECT_EQ(env_.printed(), du::listing_for_printer(expected()) + "\x0C");
}

TEST(ListingTitle, NamesThePrinterWhoseCodesAreListed) {
    EXPECT_EQ(du::listing_title("Epson FX-80        "), "Print codes - Epson FX-80");
    EXPECT_EQ(du::listing_title(""), "Print codes");
}

TEST_F(PrintListing, EachListingIsOneJobOnTheNamedQueueByteForByteAsInTheFile) {
    harness::CupsScheduler cups;
    if (!cups.started()) GTEST_SKIP() << cups.why_not();
    ASSERT_TRUE(cups.add_queue("dotmatrix")) << cups.log();
    du::utility.listed_printer = "Epson FX-80                  ";
    pt::keys_push_scan(sc::f1);
    du::print_listing(slot, "Heading");
    // This listing goes out before a queue is configured and gives the bytes that both jobs must
    // match.
    const std::string in_file = env_.printed();
    for (const char* setting : {"lp dotmatrix", "lpr dotmatrix"}) {
        platform::detail::printer_configure(setting);
        pt::keys_push_scan(sc::f1);
        du::print_listing(slot, "Heading");
    }
    ASSERT_TRUE(cups.wait_for_jobs(2)) << cups.log();
    const auto jobs = cups.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.queue, "dotmatrix");
        EXPECT_EQ(job.title, "Print codes - Epson FX-80");
        EXPECT_EQ(job.bytes, in_file);
    }
    EXPECT_EQ(status_text(), std::string(80, ' '));
}

TEST_F(PrintListing, APrinterThatDoesNotTakeTheListingShowsItsMessageAndKeepsIt) {
    const std::string printout = du::listing_for_printer(expected()) + "\x0C";
    for (const harness::PrinterFault& fault : harness::printer_faults()) {
        SCOPED_TRACE(fault.name);
        harness::PrinterFaultInPlace in_place(fault, dir() / fault.name);
        if (!in_place.ready()) continue;
        // A print.out left by the fault before would satisfy the comparison below.
        std::filesystem::remove(dir() / "print.out");
        platform::detail::printer_configure(in_place.setting());
        // Esc gives a spooler that hangs up at once (the others end before an Esc is looked for).
        pt::printer_wait(fault.hangs() ? 0 : 60000, 60000);
        if (fault.hangs())
            pt::on_printer_wait([] {
                // Esc is added while no key is waiting, so that repeated waits do not pile up keys
                // that would answer the later messages.
                if (pt::keys_left() == 0) pt::keys_push_scan(sc::esc, 0x1B);
            });
        // F1; a key at the message hands the listing over again, Esc at the next leaves it. The
        // keys come as they are read (a key typed during the listing would stop it).
        std::vector<std::string> messages;
        // The three reads are the output question and one message after each of two tries. The
        // handler runs before the key is taken, so the key it adds is the one that this read gets.
        pt::on_key_read([&] {
            messages.push_back(status_text());
            if (messages.size() == 2) pt::keys_push_text("r");
            if (messages.size() == 3) pt::keys_push_scan(sc::esc, 0x1B);
        });
        pt::keys_push_scan(sc::f1);
        du::print_listing(slot, "Heading");
        // The handler refers to this round's messages, so it must be off before they go out of
        // scope.
        pt::on_key_read(nullptr);
        pt::on_printer_wait({});
        ASSERT_EQ(messages.size(), 3u);
        for (int i = 1; i < 3; ++i) EXPECT_EQ(messages[i].substr(0, 77), std::string(du::printer_kept_message) + " Strike any key...");
        // Two tries still leave a single copy of the listing.
        EXPECT_EQ(harness::read_file(dir() / "print.out"), printout);
        EXPECT_EQ(status_text(), std::string(80, ' '));
        EXPECT_EQ(pt::keys_left(), 0u);
    }
}

TEST_F(PrintListing, AltPIsTheEntryOfTheEditingScreens) {
    // The two refused calls must leave this F2 in the queue, because the third call takes it as
    // the answer to the output question.
    pt::keys_push_scan(sc::f2);
    EXPECT_FALSE(du::print_listing_key('p', 0, slot, "Heading", "Screen help"));
    EXPECT_FALSE(du::print_listing_key(0, sc::f2, slot, "Heading", "Screen help"));
    EXPECT_TRUE(du::print_listing_key(0, du::alt_p_scan, slot, "Heading", "Screen help"));
    EXPECT_TRUE(exists("print.fil"));
    EXPECT_EQ(status_text().substr(0, 13), " Screen help ");
}

}  // namespace
