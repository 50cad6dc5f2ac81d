// The ten user-defined categories of a catalogued form on the screen: editing them, and showing them
// beside the forms list as the selection moves.
#pragma once

#include <string>

#include "platform/dos_stream.h"
#include "platform/file_lock.h"
#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"
#include "suite/manager/categories.h"

namespace screen {
struct Window;
}

namespace manager {

// update_categories with the categories edited in a 14 by 12 window at row 1, column 59: Enter and
// Down go to the next field, Up to the previous (the first and the last field stay where they
// are), Esc saves all ten, the field it ends included (there is no leaving without saving). Without
// memory for the window nothing is saved.
CategoriesResult edit_categories(const std::string& directory, catalogue::FormEntry& entry);

// The categories view of one browse: the index and the catalogue open for reading, as they were
// when the catalogue had the stamp (read again when it changes).
struct CategoriesView {
    catalogue::CatalogueIndex* index = nullptr;
    platform::OpenStream catalogue;  // only read
    screen::Window* window = nullptr;
    std::string directory;
    platform::FileStamp stamp;
};

// Starts the view on the directory's catalogue. A catalogue that exists but cannot be indexed
// reports " Not enough memory to perform this function... Press any key to continue"; the view
// then shows nothing.
void categories_view_start(CategoriesView& view, const std::string& directory);
// Shows the categories of a catalogued entry (nothing for forms on disk only or names not indexed).
void categories_view_show(CategoriesView& view, const catalogue::FormEntry& entry);
void categories_view_clear(CategoriesView& view);
void categories_view_end(CategoriesView& view);

}  // namespace manager
