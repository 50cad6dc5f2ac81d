#include "suite/manager/categories.h"

#include <cstring>

#include "common/safe_file.h"
#include "platform/dos_stream.h"

using namespace common;
using namespace catalogue;

namespace manager {

CategoriesResult update_categories(const std::string& directory, FormEntry& entry, const CategoryEditor& editor) {
    if (!form_catalogued(entry)) return CategoriesResult::not_saved;
    platform::OpenStream catalogue(safe_fopen(catalogue_path(directory), "r+b"));
    if (!catalogue) return CategoriesResult::not_saved;
    CategoryTexts categories;
    const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    const long offset = catalogue_find(catalogue.get(), name, &categories);
    if (offset < 0 || !editor.edit(name, categories)) return CategoriesResult::not_saved;
    // The write is flushed before the close, which then has nothing left to fail on but the
    // handle: both count.
    const bool written = catalogue_set_categories(catalogue.get(), offset, categories) == CatalogueWrite::ok;
    const bool saved = catalogue.close() && written;
    if (saved) {
        std::memset(entry.category, 0, sizeof entry.category);
        std::strncpy(entry.category, categories[0].c_str(), 8);
    }
    editor.close();
    return saved ? CategoriesResult::saved : CategoriesResult::not_saved;
}

}  // namespace manager
