#include "suite/setup/printer_backup.h"

#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/table_backup.h"
#include "printer_files/whole_file.h"

namespace setup {

namespace pf = printer_files;

int printer_files_backup() {
    std::vector<uint8_t> table, controls, old_table, old_controls;
    if (pf::read_whole_file(pf::table_file, table) != pf::ReadWhole::ok ||
        pf::read_whole_file(pf::controls_file, controls) != pf::ReadWhole::ok)
        return 1;
    // The old backups are what a failed second replace puts back.
    auto old_of = [](const char* name, std::vector<uint8_t>& bytes) -> std::optional<platform::FileBytes> {
        if (pf::read_whole_file(name, bytes) != pf::ReadWhole::ok) return std::nullopt;
        return platform::FileBytes{bytes.data(), bytes.size()};
    };
    std::optional<platform::FileBytes> table_was = old_of(table_backup_name, old_table);
    std::optional<platform::FileBytes> controls_was = old_of(controls_backup_name, old_controls);
    return platform::rewrite_files({
               {table_backup_name, pf::scratch_name(table_backup_name), {table.data(), table.size()}, table_was},
               {controls_backup_name, pf::scratch_name(controls_backup_name), {controls.data(), controls.size()},
                controls_was},
           }) == 0
               ? 0
               : 1;
}

}  // namespace setup
