#include "checker/check_catalogue.h"

#include <cstring>
#include <map>

#include "suite/catalogue/catalogue_record.h"
#include "suite/manager/formset_codec.h"

using namespace catalogue;
using namespace manager;

namespace checker {

namespace {

std::string record_where(std::size_t n) {
    return "record " + std::to_string(n) + " (offset " + std::to_string(n * record_size) + ")";
}

// A text field as it can be shown in a message: control bytes as ^X, the rest as stored.
std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += static_cast<char>(c == 0x7F ? '?' : c + '@');
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool has_control(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// YY/MM/DD with a month of 1-12 and a day of 1-31, or the blank date "  /  /  ".
bool date_is_sound(const std::string& date) {
    if (date == "  /  /  ") return true;
    if (date.size() != 8 || date[2] != '/' || date[5] != '/') return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (date[i] < '0' || date[i] > '9') return false;
    const int month = (date[3] - '0') * 10 + (date[4] - '0');
    const int day = (date[6] - '0') * 10 + (date[7] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The name a damaged name field stands for: its first 8 bytes without control bytes, trimmed and
// upper-cased as the catalogue compares names.
std::string plain_of(const uint8_t* record) {
    std::string text(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 8));
    std::string kept;
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7F) kept += static_cast<char>(c);
    std::string upper = kept;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t a = upper.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return upper.substr(a, upper.find_last_not_of(' ') - a + 1);
}

bool date_field_sound(const uint8_t* record, std::size_t at) {
    return date_is_sound(record_text(record, at, record_date_width));
}

}  // namespace

bool plain_form_name(const std::string& name) {
    return !name.empty() && name.size() <= 8 && name.find('.') == std::string::npos &&
           !form_file_name(name + ".FRM").empty();
}

namespace {

// A record as a designer or the forms manager writes it: a terminated plain name, two sound dates
// and ten categories of typed text.
bool record_sound(const uint8_t* record) {
    if (std::memchr(record, 0, record_name_width) == nullptr || !plain_form_name(record_plain_name(record)) ||
        !date_field_sound(record, record_created_at) || !date_field_sound(record, record_changed_at))
        return false;
    for (std::size_t i = 0; i < record_category_count; ++i) {
        const std::size_t at = record_categories_at + i * record_category_width;
        if (std::memchr(record + at, 0, record_category_width) == nullptr ||
            has_control(record_text(record, at, record_category_width)))
            return false;
    }
    return true;
}

// The places (record boundaries before the end) at which the stray bytes make every record sound,
// the records after them shifted by stray; end_sound: at the end. Linear in the records: the
// aligned records must be sound up to the place, the shifted ones from it on.
std::vector<std::size_t> sound_places(const uint8_t* data, std::size_t size, std::size_t stray, bool& end_sound) {
    const std::size_t count = size / record_size;
    std::vector<bool> aligned_ok(count + 1, true), shifted_ok(count + 1, true);
    for (std::size_t r = 0; r < count; ++r)  // aligned_ok[r]: records 0..r-1 sound where they stand
        aligned_ok[r + 1] = aligned_ok[r] && record_sound(data + r * record_size);
    for (std::size_t r = count; r-- > 0;)  // shifted_ok[r]: records r..count-1 sound read stray later
        shifted_ok[r] = shifted_ok[r + 1] && record_sound(data + r * record_size + stray);
    end_sound = aligned_ok[count];
    std::vector<std::size_t> places;
    for (std::size_t r = 0; r < count; ++r)
        if (aligned_ok[r] && shifted_ok[r]) places.push_back(r * record_size);
    return places;
}

}  // namespace

CatalogueCheck check_catalogue(const std::string& label, const uint8_t* data_in, std::size_t size) {
    CatalogueCheck out;
    const std::size_t count = size / record_size;
    const std::size_t stray = size % record_size;
    out.repaired.assign(data_in, data_in + count * record_size);
    if (stray != 0) {
        // Usually the piece is at the end (a write cut short). When records were appended after
        // it, the records behind it read shifted; the piece's place is taken as known only when
        // the records are unsound where they stand and exactly one place makes every one sound.
        const std::size_t end = count * record_size;
        bool end_sound = false;
        const std::vector<std::size_t> fits = sound_places(data_in, size, stray, end_sound);
        if (fits.empty() || (!end_sound && fits.size() > 1)) {
            add_damage(out.findings, label, "offset " + std::to_string(end),
                       "a partial record of " + bytes_text(stray) + " after the last whole record",
                       "the partial record is cut off", true);
        } else if (end_sound) {
            add_damage(out.findings, label, "offset " + std::to_string(fits[0]),
                       "a partial record of " + bytes_text(stray) + " whose place is unclear: the records read "
                           "sound whether it stands at the end or at offset " + std::to_string(fits[0]),
                       left_as_is, false);
            out.repaired.assign(data_in, data_in + size);
        } else {
            add_damage(out.findings, label, "offset " + std::to_string(fits[0]),
                       "a partial record of " + bytes_text(stray) + " with whole records appended after it, which "
                           "the programs read shifted",
                       "the partial record is cut out, the records after it moved back", true);
            out.repaired.assign(data_in, data_in + fits[0]);
            out.repaired.insert(out.repaired.end(), data_in + fits[0] + stray, data_in + size);
        }
        out.changed = out.repaired.size() != size;
    }
    // The records are checked as they stand once the partial record is gone.
    const uint8_t* data = out.repaired.data();

    // First pass: the names as the forms list compares them, so a repaired name can be checked
    // against every other record's.
    std::map<std::string, std::size_t> first_of;
    out.names.resize(count);
    for (std::size_t n = 0; n < count; ++n) {
        out.names[n] = record_plain_name(data + n * record_size);
        first_of.emplace(out.names[n], n);
    }

    for (std::size_t n = 0; n < count; ++n) {
        const uint8_t* record = data + n * record_size;
        const std::string where = record_where(n);
        const std::string stored = record_name(record);
        const bool unterminated = std::memchr(record, 0, record_name_width) == nullptr;
        const bool control = has_control(stored);
        if (unterminated || control) {
            const std::string plain = plain_of(record);
            const auto other = first_of.find(plain);
            std::string repair;
            bool repairable = false;
            if (!plain_form_name(plain)) {
                repair = left_as_is + std::string(": no plain form name can be made of it");
            } else if (other != first_of.end() && other->second != n) {
                repair = left_as_is + std::string(": the plain name ") + plain + " is record " +
                         std::to_string(other->second) + "'s";
            } else {
                repair = "the name becomes " + plain;
                repairable = true;
                uint8_t* fixed = out.repaired.data() + n * record_size;
                std::memset(fixed, ' ', 8);
                std::memcpy(fixed, plain.data(), plain.size());
                fixed[8] = 0;
                out.names[n] = plain;
                first_of[plain] = n;
                out.changed = true;
            }
            add_damage(out.findings, label, where,
                       "the name \"" + shown(stored) + "\" " +
                           (unterminated ? "has no terminating zero" : "holds control bytes"),
                       repair, repairable);
        } else if (!plain_form_name(out.names[n])) {
            add_damage(out.findings, label, where,
                       "the name \"" + shown(stored) + "\" is not a plain form name of up to 8 characters",
                       left_as_is, false);
        }
        const auto first = first_of.find(out.names[n]);
        if (!out.names[n].empty() && first != first_of.end() && first->second < n)
            add_damage(out.findings, label, where,
                       "the name " + out.names[n] + " is record " + std::to_string(first->second) +
                           "'s too; the forms list and its commands take the first",
                       left_as_is, false);
        for (auto [at, what] : {std::pair{record_created_at, "date created"}, {record_changed_at, "date changed"}}) {
            const std::string date = record_text(record, at, record_date_width);
            if (!date_is_sound(date))
                add_damage(out.findings, label, where,
                           std::string("the ") + what + " \"" + shown(date) + "\" is not a YY/MM/DD date",
                           left_as_is, false);
        }
    }
    return out;
}

}  // namespace checker
