#include "suite/setup/printer_backup.h"

#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "printer_files/table_backup.h"

namespace setup {

namespace pf = printer_files;

int printer_files_backup() {
    std::vector<uint8_t> table, controls, old_table, old_controls;
    auto read = [](const char* name, std::vector<uint8_t>& bytes) {
        return platform::file_read_whole(name, platform::whole_file_unlimited, bytes) == platform::WholeRead::ok;
    };
    if (!read(pf::table_file, table) || !read(pf::controls_file, controls)) return 1;
    // The old backups are what a failed second replace puts back.
    auto old_of = [&read](const char* name, std::vector<uint8_t>& bytes) -> std::optional<platform::FileBytes> {
        if (!read(name, bytes)) return std::nullopt;
        return platform::FileBytes{bytes.data(), bytes.size()};
    };
    std::optional<platform::FileBytes> table_was = old_of(table_backup_name, old_table);
    std::optional<platform::FileBytes> controls_was = old_of(controls_backup_name, old_controls);
    return platform::rewrite_files({
               {table_backup_name, {table.data(), table.size()}, table_was},
               {controls_backup_name, {controls.data(), controls.size()}, controls_was},
           }) == 0
               ? 0
               : 1;
}

}  // namespace setup
