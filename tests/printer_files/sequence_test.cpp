// Many rounds of copy, delete, save-section and write-record on a generated installation, checked
// against a model of what every printer should hold after each round.
#include <algorithm>
#include <random>
#include <set>

#include "printer_files/controls_file.h"
#include "printer_files/results.h"
#include "printer_files/table_file.h"
#include "tests/printer_files/installation.h"

using namespace printer_files;
using namespace pf_test;

namespace {

// Runs 300 random rounds on the installed files and on an in-memory model side by side, then
// compares the two after each round. A round picks a printer by its 1-based number and copies it,
// deletes a random set, saves a new section or rewrites its record; the model is changed only as
// the successful call should have changed the files. The model ties a record to its section by
// list position, whereas the files tie them by the slot number in byte 30 of the record.
// Comparison therefore blanks that byte and checks slots for uniqueness and for leading to the
// right section.
struct ModelPrinter {
    Bytes record;   // slot byte excluded from comparison (slots are checked separately)
    Bytes section;  // as a save writes it
};

// Sparse by design: unset entries keep their defaults. The same index can be drawn twice, and then
// the later draw replaces the length and that many leading bytes.
ControlsSection random_section(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ControlsSection s;
    for (auto& w : s.head.words) w = static_cast<uint16_t>(pick(0, 65535));
    // Must follow the random fill, which would otherwise leave an arbitrary word where the mark
    // belongs.
    s.head.words[head_mark] = head_mark_value;
    for (int i = pick(0, 6); i > 0; --i) {
        EscapeCode& c = s.codes[static_cast<std::size_t>(pick(0, 60))];
        c.length = static_cast<uint8_t>(pick(1, 151));
        for (std::size_t k = 0; k < c.length; ++k) c.code[k] = static_cast<uint8_t>(pick(0, 255));
    }
    for (int i = pick(0, 8); i > 0; --i) {
        int ch = pick(1, 254);
        s.regular[ch] = static_cast<uint16_t>(pick(0, 255));
        // Half the entries get equal regular and bold values, so both equal and differing pairs
        // occur.
        s.bold[ch] = pick(0, 1) ? s.regular[ch] : static_cast<uint16_t>(pick(0, 255));
    }
    if (pick(0, 1)) {
        int r = pick(0, 3);
        s.ranges[r] = {255, static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(pick(0, 255)), range_bits[r]};
    }
    return s;
}

// Takes the record by value, so the caller's copy keeps its slot byte.
Bytes without_slot(Bytes record) {
    record[30] = 0;
    return record;
}

}  // namespace

using Sequence = PrinterFilesTest;

TEST_F(Sequence, RandomRoundsKeepEveryPrinterWithItsOwnSection) {
    const unsigned seed = 20240611;
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    SCOPED_TRACE("seed " + std::to_string(seed));

    // Four printers, sections in shuffled file order, one with stray bytes after its end mark.
    std::vector<ModelPrinter> model;
    std::vector<int> order{1, 2, 3, 4};
    std::shuffle(order.begin(), order.end(), rng);
    CfgBuilder cfg(4, 61);
    Bytes tbl;
    // Index 0 stays unused so that a printer number can serve as the index.
    std::vector<Bytes> sections(5);
    for (int p = 1; p <= 4; ++p) sections[p] = controls_section_bytes(random_section(rng));
    for (int p : order) {
        cfg.section(p, sections[p]);
        // The stray bytes follow the second section in the file, so two more sections have to be
        // found beyond them.
        if (p == order[1]) cfg.stray({0x00, 0x11, 0x22});
    }
    for (int p = 1; p <= 4; ++p) {
        Bytes r = installer_record("Generated " + std::to_string(p), static_cast<uint8_t>(p), static_cast<uint16_t>(pick(0, 65535)));
        tbl = concat({tbl, r});
        model.push_back({r, sections[p]});
    }
    put_pair(tbl, cfg.bytes());

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int count = static_cast<int>(model.size());
        const int n = pick(1, count);
        switch (pick(0, 3)) {
        case 0: {  // copy
            std::string name = "Copy " + std::to_string(round);
            int rc = printer_copy(n, name, backup);
            // A refused copy leaves the model alone, and the checks after the switch then prove
            // the files did not change either.
            if (rc == pf_no_free_slot) break;
            ASSERT_EQ(rc, count + 1);
            Bytes r = model[static_cast<std::size_t>(n - 1)].record;
            // The name takes the first 29 bytes, padded with blanks; everything after it comes
            // from the source record.
            std::fill(r.begin(), r.begin() + 29, uint8_t{' '});
            std::copy(name.begin(), name.end(), r.begin());
            model.push_back({r, model[static_cast<std::size_t>(n - 1)].section});
            break;
        }
        case 1: {  // delete some, never all
            if (count < 3) break;
            std::vector<int> gone;
            for (int p = 1; p <= count; ++p)
                if (pick(0, 3) == 0) gone.push_back(p);
            // Keeps at least one printer, since pick(1, count) needs a count of 1 or more. The
            // list may also be empty, which must succeed and change nothing.
            if (static_cast<int>(gone.size()) == count) gone.pop_back();
            int current = 1;
            ASSERT_EQ(printer_delete(gone, backup, current), 0);
            // Erases from the highest number down so the remaining positions stay valid: for {2,
            // 4}, index 3 goes first, then index 1.
            for (auto it = gone.rbegin(); it != gone.rend(); ++it) model.erase(model.begin() + (*it - 1));
            break;
        }
        case 2: {  // save a changed section
            ControlsView v;
            ASSERT_GT(controls_open(n, true, v), 0);
            ControlsSection s = random_section(rng);
            // The head read from the file is kept, so a save changes only the codes, characters
            // and ranges.
            s.head = v.section.head;
            // Saving goes by slot, not by printer number; the two drift apart once printers have
            // been deleted.
            ASSERT_EQ(controls_save_section(v.slot, s, backup), 0);
            model[static_cast<std::size_t>(n - 1)].section = controls_section_bytes(s);
            break;
        }
        default: {  // rewrite a record
            PrinterRecord r;
            ASSERT_EQ(table_read_record(n, r), 129);
            r.features = feature_toggle(r.features, pick(0, 11));
            attribute_name_set(r, pick(1, 8), "R" + std::to_string(round));
            ASSERT_EQ(table_write_record(n, r, backup), 0);
            model[static_cast<std::size_t>(n - 1)].record = record_bytes(r);
            break;
        }
        }

        const Bytes t = get_file("quillpad.tbl");
        ASSERT_EQ(t.size() % 129, 0u);
        ASSERT_EQ(t.size() / 129, model.size());
        std::set<int> slots;
        for (std::size_t p = 1; p <= model.size(); ++p) {
            SCOPED_TRACE("printer " + std::to_string(p));
            Bytes rec = slice(t, (p - 1) * 129, 129);
            EXPECT_EQ(without_slot(rec), without_slot(model[p - 1].record));
            // insert reports false for a slot already seen, which would mean two printers share
            // one section.
            EXPECT_TRUE(slots.insert(rec[30]).second) << "two records name slot " << int{rec[30]};
            ControlsView v;
            ASSERT_EQ(controls_open(static_cast<int>(p), true, v), rec[30]);
            EXPECT_EQ(v.load.stop, LoadStop::end_mark);
            EXPECT_EQ(controls_section_bytes(v.section), model[p - 1].section);
        }
        // EXPECT failures do not stop the test, so it ends at the first bad round instead of
        // repeating the same damage in later ones.
        if (HasFailure()) return;
    }
    expect_no_scratch();
}
