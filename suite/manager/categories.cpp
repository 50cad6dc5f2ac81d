/*
 * Takes one form's categories from its catalogue record through an editor supplied by the caller
 * and back again. The catalogue is closed again before the editor runs, and the entry in memory
 * changes only after a successful write.
 */
#include "suite/manager/categories.h"

#include <cstring>

#include "common/safe_file.h"
#include "platform/dos_stream.h"

using namespace common;
using namespace catalogue;

namespace manager {

CategoriesResult update_categories(const std::string& directory, FormEntry& entry, const CategoryEditor& editor) {
    if (!form_catalogued(entry)) return CategoriesResult::not_saved;
    CategoryTexts categories;
    const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    long offset;
    {
        // Only read here: the categories are written under the catalogue's lock once edited, their
        // record looked for again there.
        const platform::OpenStream catalogue(safe_fopen(catalogue_path(directory), "r+b"));
        if (!catalogue) return CategoriesResult::not_saved;
        offset = catalogue_find(catalogue.get(), name, &categories);
    }
    // Both ways out here skip close, so an edit that returns false must have left nothing of its
    // own to take away.
    if (offset < 0 || !editor.edit(name, categories)) return CategoriesResult::not_saved;
    const bool saved = catalogue_set_categories(directory, name, categories) == CatalogueWrite::ok;
    if (saved) {
        std::memset(entry.category, 0, sizeof entry.category);
        std::strncpy(entry.category, categories[0].c_str(), 8);
    }
    editor.close();
    return saved ? CategoriesResult::saved : CategoriesResult::not_saved;
}

}  // namespace manager
