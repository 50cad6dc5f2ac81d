/*
 * Shows a form's ten categories in a small popup window, either to be edited or as a view that
 * follows the selection in a list. For editing, a pair of callbacks goes to update_categories,
 * which does the catalogue reading and writing; the two share the window and its legend through
 * captured locals. The view keeps an index, an open catalogue and a window between start and end,
 * and compares the file's stamp before it uses an offset from the index.
 */
#include "suite/manager/categories_screen.h"

#include <cstring>

#include "common/safe_file.h"
#include "common/text.h"
#include "screen/field.h"
#include "screen/message.h"
#include "screen/msgline.h"
#include "screen/popup.h"
#include "screen/screen.h"

using namespace common;
using namespace screen;
using namespace catalogue;

namespace manager {

namespace {

// Row 0 is the frame, 1 the name, 2 the divider, 3 to 12 the ten categories and 13 the frame
// again; the 12 columns are 10 of text between two of frame. A change to one number needs the
// others checked.
constexpr int window_rows = 14, window_columns = 12;
constexpr int window_top = 1, window_left = 59;
constexpr int first_category_row = 3;
constexpr int category_width = 10;

Window* categories_window() {
    return popup_create(window_rows, window_columns, 1, screen_colour(2), nullptr, screen_colour(2));
}

std::string padded(const std::string& text) {
    std::string field = blank_fill(category_width);
    overlay_text(field, text);
    return field;
}

// The name and the ten categories, the window shown, and the divider under the name over the frame.
void draw(Window* w, const std::string& name, const CategoryTexts& categories) {
    const int a = screen_colour(2);
    std::string shown_name = blank_fill(8);
    overlay_text(shown_name, name);
    popup_print(w, 1, 2, shown_name, a);
    for (std::size_t i = 0; i < record_category_count; ++i)
        popup_print(w, first_category_row + static_cast<int>(i), 1, padded(categories[i]), a);
    popup_show(w, window_top, window_left);
    // In code page 437 these are a left tee, ten horizontal bars and a right tee: 12 characters,
    // so the line joins both sides of the frame.
    popup_print(w, 2, 0, "\xC3" + char_fill('\xC4', category_width) + "\xB4", a);
}

}  // namespace

CategoriesResult edit_categories(const std::string& directory, FormEntry& entry) {
    Window* w = nullptr;
    MessageLine* legend = nullptr;
    CategoryEditor editor;
    editor.edit = [&](const std::string& name, CategoryTexts& categories) {
        w = categories_window();
        if (w == nullptr) return false;
        legend = message_show(" ALT+H=Help     Type in user defined category (10 chars. Max.)       ESC=Exit");
        draw(w, name, categories);
        const int a = screen_colour(2);
        for (int n = 0;;) {
            std::string& category = categories[static_cast<std::size_t>(n)];
            std::string value = padded(category);
            // Esc ends the editing and saves, the field it ends included.
            const int key = edit_field_kept(w->top + first_category_row + n, w->left + 1, value, "bbbbbbbbbb",
                                            {key_esc, key_enter, key_down, key_up}, a, a, 22);
            // An untouched field keeps its text as stored, without the field's padding.
            if (value != padded(category)) category = value;
            if (key == key_esc) return true;
            if (key == key_up) n = n > 0 ? n - 1 : 0;
            else n = n < 9 ? n + 1 : 9;
        }
    };
    // Reached only after an edit that returned true, so w is a real window here. The captured
    // locals are still alive, because update_categories runs both callbacks before edit_categories
    // returns.
    editor.close = [&] {
        popup_hide(w);
        popup_free(w);
        message_remove(legend);
    };
    return update_categories(directory, entry, editor);
}

void categories_view_start(CategoriesView& view, const std::string& directory) {
    view.index = catalogue_index_load(directory);
    if (view.index == nullptr) {
        // A directory without a catalogue simply has no categories to show.
        if (safe_access(catalogue_path(directory)) == 0)
            message_wait(" Not enough memory to perform this function... Press any key to continue");
        // The null index left here is what makes every later categories_view_show return at once.
        return;
    }
    view.directory = directory;
    view.stamp = platform::file_stamp(catalogue_path(directory));
    view.catalogue.reset(safe_fopen(catalogue_path(directory), "rb"));
    view.window = categories_window();
}

void categories_view_show(CategoriesView& view, const FormEntry& entry) {
    if (view.index == nullptr || !view.catalogue || view.window == nullptr || !form_catalogued(entry))
        return;
    const std::string name = std::string(entry.name, strnlen(entry.name, sizeof entry.name));
    const std::string path = catalogue_path(view.directory);
    // A catalogue another user changed is read again, its record found by name.
    if (const platform::FileStamp now = platform::file_stamp(path); now != view.stamp) {
        CatalogueIndex* index = catalogue_index_load(view.directory);
        // The old index is freed only once the new one is there. On this way out the old index and
        // stamp both stay, so the next show sees the difference and tries again.
        if (index == nullptr) return;
        catalogue_index_free(view.index);
        view.index = index;
        view.catalogue.reset(safe_fopen(path, "rb"));
        // The stamp taken before the reload is the one kept: a change made while the index was
        // being read then differs from it at the next show and causes another reading.
        view.stamp = now;
        if (!view.catalogue) return;
    }
    const CatalogueIndexEntry* found = catalogue_index_find(*view.index, name);
    CategoryTexts categories;
    if (found == nullptr || !catalogue_read_categories(view.catalogue.get(), found->offset, categories)) return;
    draw(view.window, name, categories);
}

void categories_view_clear(CategoriesView& view) {
    if (view.window != nullptr) popup_hide(view.window);
}

void categories_view_end(CategoriesView& view) {
    view.catalogue.reset();
    catalogue_index_free(view.index);
    if (view.window != nullptr) {
        popup_hide(view.window);
        popup_free(view.window);
    }
    // Drops the freed pointers along with the old directory and stamp, so the view can be started
    // again.
    view = CategoriesView{};
}

}  // namespace manager
