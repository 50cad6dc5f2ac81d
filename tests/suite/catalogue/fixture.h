// Fixture of the forms catalogue tests: a fresh platform test environment with the forms directory
// C:\FORMS\, catalogue records built byte by byte, host file helpers and scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "platform/keyboard.h"
#include "platform/testing.h"
#include "tests/suite/scripted_keys.h"
#include "suite/catalogue/catalogue_record.h"

namespace pt = platform::testing;
// The tests name the catalogue's calls as the code that uses them does.
using namespace catalogue;

// A record of 799 bytes: name, page size, CPI, LPI, option bits, date created and changed
// (YY/MM/DD), category 1; tab stops and field table as a new record has them.
struct RecordFields {
    RecordFields(std::string n, int p = 5, std::string c = "", unsigned o = 0)
        : name(std::move(n)), page(p), options(o), category(std::move(c)) {}
    std::string name;
    int page = 5, cpi = 10, lpi = 6;
    unsigned options = 0;
    std::string created = "94/12/01", changed = "94/12/24";
    std::string category;
};

inline std::string record_bytes(const RecordFields& fields) {
    CatalogueRecord r = record_new("X", 0, 0, fields.created, fields.changed);
    std::memset(r.bytes, 0, record_name_width);
    std::memcpy(r.bytes, fields.name.data(), fields.name.size() < 9 ? fields.name.size() : 9);
    record_put_int16(r.bytes, record_page_at, fields.page);
    record_put_int16(r.bytes, record_cpi_at, fields.cpi);
    record_put_int16(r.bytes, record_lpi_at, fields.lpi);
    record_put_int16(r.bytes, record_options_at, static_cast<int>(fields.options));
    if (!fields.category.empty()) record_put_text(r.bytes, record_categories_at, 11, fields.category);
    return std::string(reinterpret_cast<const char*>(r.bytes), record_size);
}

inline std::string records(std::initializer_list<RecordFields> all_fields) {
    std::string all;
    for (const auto& s : all_fields) all += record_bytes(s);
    return all;
}

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() { std::filesystem::create_directory(host("FORMS")); }

    std::string host(const std::string& name) const { return env.host_dir('C') + "/" + name; }
    // A file of C:\FORMS\ by its host name.
    std::string form_host(const std::string& name) const { return host("FORMS/" + name); }
    void write(const std::string& name, const std::string& bytes, std::time_t when = 0) const {
        const std::string path = form_host(name);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (when != 0) {
            utimbuf times{when, when};
            utime(path.c_str(), &times);
        }
    }
    std::string read(const std::string& name) const {
        std::ifstream in(form_host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(form_host(name)); }

    static std::time_t local(int year, int month, int day) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

    static void push_keys(std::initializer_list<int> codes) { push_key_codes(codes); }

    const std::string dir = "C:\\FORMS\\";
    pt::Environment env;
};
