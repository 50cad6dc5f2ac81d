#include "suite/manager/categories.h"

#include <cstring>

#include "platform/dos_stream.h"
#include "screen/safe_file.h"

CategoriesResult update_categories(const std::string& directory, FormEntry& entry, const CategoryEditor& editor) {
    if (!form_catalogued(entry)) return CategoriesResult::not_saved;
    platform::Stream* s = safe_fopen(catalogue_path(directory), "r+b");
    if (s == nullptr) return CategoriesResult::not_saved;
    CategoryTexts categories;
    const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    const long offset = catalogue_find(s, name, &categories);
    if (offset < 0 || !editor.edit(name, categories)) {
        platform::stream_close(s);
        return CategoriesResult::not_saved;
    }
    const bool saved = catalogue_set_categories(s, offset, categories) == CatalogueWrite::ok;
    if (saved) {
        std::memset(entry.category, 0, sizeof entry.category);
        std::strncpy(entry.category, categories[0].c_str(), 8);
    }
    platform::stream_close(s);
    editor.close();
    return saved ? CategoriesResult::saved : CategoriesResult::not_saved;
}
