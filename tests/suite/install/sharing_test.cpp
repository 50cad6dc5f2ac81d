// Several users on one set of printer files at once: three processes copying printers, deleting
// them and merging drivers in, through the store's and the installer's own operations; afterwards
// every printer is there exactly once with a section of its own, and the pair is whole. The same
// run with the locks turned off loses printers, which shows that the check catches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/dos_file.h"
#include "platform/testing.h"
#include "printer_files/controls_file.h"
#include "printer_files/table_file.h"
#include "suite/install/merge.h"
#include "tests/harness/child_process.h"
#include "tests/printer_files/fixtures.h"
#include "tests/suite/install/driver_fixture.h"

namespace {

namespace pf = printer_files;
namespace pt = platform::testing;

constexpr int workers = 3;
constexpr int operations = 60;
// The printers every run starts with: copies are made of the first, and none is deleted.
const std::string base_names[] = {"BASE ONE", "BASE TWO"};

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The printers of the table by name, with their number and slot.
std::map<std::string, std::pair<int, int>> printers_now() {
    std::map<std::string, std::pair<int, int>> out;
    pf::TableList list;
    int current = 0;
    if (pf::table_list(list, current) < 0) return out;
    for (int n = 1; n <= list.count; ++n) {
        pf::PrinterRecord r;
        if (pf::table_read_record(n, r) == static_cast<long>(pf::record_size))
            out[trimmed(pf::record_name(r))] = {n, r.controls_slot};
    }
    return out;
}

// One worker's run. Its printers are named after it and the operation that made them ("P1-7");
// the last lines tell the parent which of them it left ("name type"), a line "fault ..." an
// operation that went wrong.
int work(int worker, int out) {
    std::mt19937 pick(static_cast<unsigned>(worker) * 104729u + 3u);
    std::map<std::string, int> mine;  // name -> the printer type its section must hold
    std::ostringstream said;
    pf::FirstSaveBackup backup;
    backup.pending = false;
    const std::string drivers = "C:\\DRV" + std::to_string(worker) + "\\";
    // A directory that could not be made fails the merges into it, which are told as faults.
    static_cast<void>(platform::make_directory(drivers.substr(0, drivers.size() - 1)));
    for (int op = 0; op < operations; ++op) {
        const std::string name = "P" + std::to_string(worker) + "-" + std::to_string(op);
        const int kind = static_cast<int>(mine.empty() ? pick() % 2 : pick() % 3);
        // One try at the operation; true when it was done.
        auto attempt = [&]() -> bool {
            if (kind == 0) {  // copy the first base printer under a new name
                const auto now = printers_now();
                const auto base = now.find(base_names[0]);
                if (base == now.end() || pf::printer_copy(base->second.first, name, backup, base->second.second) <= 0)
                    return false;
                mine[name] = 1;
                return true;
            }
            if (kind == 1) {  // merge a driver of the worker's own in, added to the others
                const int id = worker * 1000 + op;
                const std::string path = drivers + "D" + std::to_string(op) + ".DRV";
                pf_test::put_file(path, install_test::bytes_of(install_test::sample_driver(name, id)));
                install::MergeReport report;
                install::install_merge(install::merge_add, {path}, report);
                if (report.installed != 1) return false;
                mine[name] = id;
                return true;
            }
            // delete one of the worker's printers
            auto victim = mine.begin();
            std::advance(victim, static_cast<long>(pick() % mine.size()));
            const auto now = printers_now();
            const auto found = now.find(victim->first);
            int current = 0;
            if (found == now.end() ||
                pf::printer_delete({found->second.first}, backup, current, {found->second.second}) != 0)
                return false;
            mine.erase(victim);
            return true;
        };
        // A change refused while another program's commit of the pair is under way (what the pair
        // commit does by itself without the locks) is tried again, as its user would.
        bool done = false;
        for (int tries = 0; !done && tries < 50; ++tries) done = attempt();
        if (!done) said << "fault op " << op << " kind " << kind << " " << name << "\n";
    }
    for (const auto& [name, type] : mine) said << name << " " << type << "\n";
    harness::tell_parent(out, said.str());
    return 0;
}

class PrinterSharingTest : public ::testing::Test {
protected:
    PrinterSharingTest() {
        EXPECT_EQ(platform::make_directory("C:\\BASE"), 0);
        std::vector<std::string> paths;
        for (int i = 0; i < 2; ++i) {
            paths.push_back("C:\\BASE\\B" + std::to_string(i + 1) + ".DRV");
            pf_test::put_file(paths.back(), install_test::bytes_of(install_test::sample_driver(base_names[i], i + 1)));
        }
        install::MergeReport report;
        install::install_merge(install::merge_overwrite, paths, report);
        EXPECT_EQ(report.installed, 2);
    }

    // Everything in the printer files that does not match what the workers did.
    std::vector<std::string> discrepancies() {
        std::vector<std::string> wrong;
        std::map<std::string, int> expected{{base_names[0], 1}, {base_names[1], 2}};
        for (const harness::ChildEnd& end : harness::run_in_children(workers, work)) {
            if (end.exit_code != 0) wrong.push_back("a worker ended with signal " + std::to_string(end.signal));
            std::istringstream lines(end.said);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("fault", 0) == 0) {
                    wrong.push_back(line);
                    continue;
                }
                std::istringstream words(line);
                std::string name;
                int type = 0;
                words >> name >> type;
                expected[name] = type;
            }
        }
        const pf_test::Bytes table = pf_test::get_file("quillpad.tbl");
        if (table.size() % pf::record_size != 0) wrong.push_back("the table ends inside a record");
        std::map<std::string, int> seen;
        std::set<int> slots;
        for (int n = 1; static_cast<std::size_t>(n) * pf::record_size <= table.size(); ++n) {
            const pf::PrinterRecord r = pf::record_decode(table.data() + (n - 1) * pf::record_size);
            const std::string name = trimmed(pf::record_name(r));
            if (++seen[name] > 1) wrong.push_back(name + " twice");
            if (!slots.insert(r.controls_slot).second) wrong.push_back(name + " shares its slot");
            const auto e = expected.find(name);
            if (e == expected.end()) {
                wrong.push_back(name + " should be gone");
                continue;
            }
            pf::ControlsView view;
            if (pf::controls_open(n, true, view) < 0) wrong.push_back(name + " has no section");
            else if (view.section.head.words[1] != e->second) wrong.push_back(name + " has another printer's section");
        }
        for (const auto& [name, type] : expected)
            if (seen.count(name) == 0) wrong.push_back(name + " lost");
        return wrong;
    }

    pt::Environment env;
};

TEST_F(PrinterSharingTest, ThreeUsersAtOnceLoseNoPrinterAndMixNoSections) {
    const std::vector<std::string> wrong = discrepancies();
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    EXPECT_TRUE(wrong.empty()) << all;
    EXPECT_EQ(pt::scratch_files_left(), 0);
}

TEST_F(PrinterSharingTest, WithoutTheLocksTheSameRunLosesPrinters) {
    pt::locks_off(true);
    const std::vector<std::string> wrong = discrepancies();
    // Not only operations refused: printers lost, doubled or back from their deletion.
    EXPECT_TRUE(std::any_of(wrong.begin(), wrong.end(), [](const std::string& w) { return w.rfind("fault", 0) != 0; }))
        << "the check would not see a lost printer";
}

}  // namespace
