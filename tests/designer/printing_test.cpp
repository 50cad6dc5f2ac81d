// Printing a form on each printer the suite ships (the build's printer files, the current printer
// chosen through quillpad.sys as drvdesk keeps it): the exact bytes, written out from the driver
// sources in data/drivers; and the preview's pages.
#include "tests/designer/fixture.h"

#include <filesystem>

#include "designer/preview.h"

using namespace screen;

namespace {

// A small form with box drawing: a double box with a single divider, a letter, an é (130) and a
// full block (219).
const std::string box_form = "\xC9\xCD\xD1\xCD\xBB\r\n"
                             "\xBA" "A" "\xB3\x82\xBA\xDB\r\n"
                             "\xC8\xCD\xCF\xCD\xBC\r\n";

class PrintingTest : public DesignerTest {
protected:
    PrintingTest() {
        for (const char* name : {"QUILLPAD.TBL", "QUILLPAD.CFG"})
            std::filesystem::copy_file(std::string(QP_SUITE_DIR) + "/" + name, host(name));
        write("BOX.FRM", box_form);
    }
    // quillpad.sys naming the current printer (0-based), video mode 3.
    void current_printer(int n) const {
        harness::write_file(host("quillpad.sys"), le16(3) + std::string(3, '\0') + le16(n) + std::string(6, '\0'));
    }
    // F5 then Esc; a message said waits for a key of its own.
    std::string print_box(int cpi, int lpi, bool message = false) {
        write("QUILLPAD.DAT", new_record("BOX     ", 3, 7, 1, cpi, lpi, "94/12/01", "94/12/01"));
        const std::size_t before = env.printed().size();
        push({key_f5});
        if (message) push({key_enter});
        push({key_esc});
        EXPECT_EQ(run({"C:\\FORMS\\BOX"}), 0);
        return env.printed().substr(before);
    }
};

}  // namespace

TEST_F(PrintingTest, TheBytesOfEachShippedPrinter) {
    const struct {
        int printer;  // 0-based, as quillpad.sys holds it
        int cpi, lpi;
        std::string bytes;
    } cases[] = {
        // escp9.src: initialize 27 "@"; 12_cpi_on 18 27 "M"; 6_lines_in_on 27 "2"; cr_lf 13 10;
        // ff_override 12; reset 27 "@". No redefinitions.
        {0, 12, 6, "\x1B@" "\x12\x1BM" "\x1B" "2" + box_form + "\x0C" "\x1B@"},
        // The same printer has no 15 CPI code: none is sent.
        {0, 15, 6, "\x1B@" "\x1B" "2" + box_form + "\x0C" "\x1B@"},
        // escp2.src: 15_cpi_on 18 27 "g"; 8_lines_in_on 27 "0".
        {1, 15, 8, "\x1B@" "\x12\x1Bg" "\x1B" "0" + box_form + "\x0C" "\x1B@"},
        // pcl5.src: initialize 27 "E" 27 "(10U"; 17_cpi_on 27 "(s16.67H"; 8_lines_in_on 27 "&l8D";
        // reset 27 "E".
        {2, 17, 8, "\x1B" "E" "\x1B(10U" "\x1B(s16.67H" "\x1B&l8D" + box_form + "\x0C" "\x1B" "E"},
        // plain.src: no codes but cr_lf; 201 187 200 188 become "+", 205 "=", 186 and 179 "|", 130
        // "e"; 209 and 207 have no entry of their own and take range 3's "+", 219 range 4's "#";
        // without an FF Override a form feed ends the form.
        {3, 10, 6, "+=+=+\r\n|A|e|#\r\n+=+=+\r\n\x0C"},
    };
    for (const auto& c : cases) {
        current_printer(c.printer);
        EXPECT_EQ(print_box(c.cpi, c.lpi), c.bytes) << "printer " << c.printer << ", " << c.cpi << " CPI";
    }
}

TEST_F(PrintingTest, TheCurrentPrinterIsDrvdesksOrTheFirst) {
    const std::string nine_pin = "\x1B@" "\x12\x1BM" "\x1B" "2" + box_form + "\x0C" "\x1B@";
    // No quillpad.sys, or one naming a printer past the table: the first printer.
    EXPECT_EQ(print_box(12, 6), nine_pin);
    current_printer(7);
    EXPECT_EQ(print_box(12, 6), nine_pin);

    // No printer files, or a table without printers: nothing is printed, and the screen says why.
    std::filesystem::remove(host("QUILLPAD.TBL"));
    EXPECT_EQ(print_box(12, 6, true), "");
    EXPECT_TRUE(shown(" Cannot open  Quillpad.tbl  file - nothing printed... Press any key to continue"));
    harness::write_file(host("QUILLPAD.TBL"), "");
    EXPECT_EQ(print_box(12, 6, true), "");
    EXPECT_TRUE(shown(" No printer is installed - nothing printed... Press any key to continue"));
}

TEST(Preview, PagesBreakAtTheLinesPerPage) {
    using designer::PreviewRow;
    const auto rows = designer::preview_rows(5, 2);
    ASSERT_EQ(rows.size(), 7u);
    const int lines[] = {0, 1, -1, 2, 3, -1, 4}, pages[] = {1, 1, 2, 2, 2, 3, 3};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].line, lines[i]) << i;
        EXPECT_EQ(rows[i].page, pages[i]) << i;
    }
    EXPECT_EQ(designer::preview_rows(66, 66).size(), 66u);
    EXPECT_EQ(designer::lines_per_page({1, 10, 6}), 66);
    EXPECT_EQ(designer::lines_per_page({3, 10, 8}), 112);
    EXPECT_EQ(designer::lines_per_page({2, 10, 6}), 51);
    EXPECT_EQ(designer::columns_per_page({1, 10, 6}), 85);
    EXPECT_EQ(designer::columns_per_page({4, 17, 6}), 252);
}
