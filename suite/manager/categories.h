// Updating the ten user-defined categories of a catalogued form, apart from the window the user
// edits them in (categories_screen.h).
#pragma once

#include <functional>
#include <string>

#include "suite/catalogue/catalogue.h"
#include "suite/catalogue/form_list.h"

namespace manager {

// The editing of one form's categories.
struct CategoryEditor {
    // Shows the form's name and categories and lets the user change them in place; false when they
    // cannot be shown (nothing is then saved).
    std::function<bool(const std::string& name, catalogue::CategoryTexts& categories)> edit;
    // Takes the editing away again once the categories were saved or could not be.
    std::function<void()> close;
};

enum class [[nodiscard]] CategoriesResult : int { saved = 0, not_saved = 1 };

// Finds the entry's record in the directory's catalogue, has the editor change its categories, and
// writes all ten back (the record's other bytes untouched); the entry's category becomes the first
// 8 characters of category 1. Forms not in the catalogue (status 45, or a name the catalogue does
// not hold) are left alone, without the editor.
CategoriesResult update_categories(const std::string& directory, catalogue::FormEntry& entry,
                                   const CategoryEditor& editor);

}  // namespace manager
