#include "suite/manager/formset_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/text.h"
#include "platform/bytes.h"
#include "platform/dos_case.h"
#include "platform/dos_find.h"

using namespace common;

namespace manager {

namespace {

std::size_t run_length(const uint8_t* data, std::size_t size, std::size_t at) {
    std::size_t r = 1;
    while (at + r < size && data[at + r] == data[at]) ++r;
    return r;
}

// Eight bytes at a time, for the stretches of plain text where nothing is coded.
constexpr uint64_t every_byte = 0x0101010101010101ULL;
constexpr uint64_t high_bits = 0x8080808080808080ULL;

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when one of the eight bytes of w is 0.
bool has_zero_byte(uint64_t w) { return ((w - every_byte) & ~w & high_bits) != 0; }

}  // namespace

MemberCodes member_codes(const uint8_t* data, std::size_t size) {
    // Which values occur, and what the runs of 3 or more of each would save: a run of r bytes
    // saves r - 2, one for each of its bytes that follows two equal ones. The counts are kept in
    // four tables taken in turn, so that the bytes of a run do not each wait for the previous
    // byte's count.
    std::array<bool, 256> present{};
    std::array<std::array<uint64_t, 256>, 4> part{};
    for (std::size_t i = 0; i < size && i < 2; ++i) present[data[i]] = true;
    for (std::size_t i = 2; i < size;) {
        if (i + 8 <= size) {
            const uint64_t a = load8(data + i);
            const uint64_t differ = (a ^ load8(data + i - 1)) | (a ^ load8(data + i - 2));
            // Eight bytes below 128 none of which follows two equal ones: nothing to count.
            if ((a & high_bits) == 0 && !has_zero_byte(differ)) {
                i += 8;
                continue;
            }
            // Eight bytes of one run that started at least two bytes before.
            if (differ == 0) {
                part[0][data[i]] += 8;
                present[data[i]] = true;
                i += 8;
                continue;
            }
        }
        const uint8_t v = data[i];
        present[v] = true;
        part[i & 3][v] += static_cast<unsigned>(v == data[i - 1]) & static_cast<unsigned>(v == data[i - 2]);
        ++i;
    }
    std::array<uint64_t, 256> saving{};
    for (int v = 0; v < 256; ++v) saving[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];
    std::vector<uint8_t> values;
    for (int v = 0; v < 256; ++v)
        if (saving[v] > 0) values.push_back(static_cast<uint8_t>(v));
    std::stable_sort(values.begin(), values.end(), [&](uint8_t a, uint8_t b) { return saving[a] > saving[b]; });

    std::vector<uint8_t> free_codes;
    for (int c = 128; c <= 254; ++c)
        if (!present[c]) free_codes.push_back(static_cast<uint8_t>(c));

    MemberCodes codes;
    std::size_t next = 0;
    for (uint8_t v : values) {
        if (next == free_codes.size()) break;
        codes.runs.emplace_back(v, free_codes[next++]);
    }
    if (next < free_codes.size()) {
        codes.line_end = free_codes[next];
    } else if (!codes.runs.empty() && codes.runs.back().first == 0) {
        codes.line_end = codes.runs.back().second;
        codes.runs.pop_back();
    }
    return codes;
}

std::vector<uint8_t> member_pack(const uint8_t* data, std::size_t size, const MemberCodes& codes) {
    std::array<int, 256> code_of;
    code_of.fill(-1);
    for (const auto& [value, code] : codes.runs) code_of[value] = code;
    // No step writes more bytes than it takes, so the input's size is room enough.
    std::vector<uint8_t> out(size);
    uint8_t* o = out.data();
    for (std::size_t i = 0; i < size;) {
        const uint8_t v = data[i];
        if (i + 2 < size && data[i + 1] == v && data[i + 2] == v && code_of[v] >= 0) {
            const std::size_t r = std::min<std::size_t>(run_length(data, size, i), run_max);
            *o++ = static_cast<uint8_t>(code_of[v]);
            *o++ = static_cast<uint8_t>(r);
            i += r;
        } else if (v == 13 && codes.line_end >= 0 && i + 1 < size && data[i + 1] == 10) {
            *o++ = static_cast<uint8_t>(codes.line_end);
            i += 2;
        } else {
            *o++ = v;
            ++i;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::vector<uint8_t> member_table(const MemberCodes& codes) {
    std::vector<uint8_t> table;
    for (const auto& [value, code] : codes.runs) {
        table.push_back(value);
        table.push_back(code);
    }
    if (codes.line_end >= 0) {
        table.push_back(0);
        table.push_back(static_cast<uint8_t>(codes.line_end));
    }
    return table;
}

bool member_append(std::vector<uint8_t>& out, const std::string& name, const uint8_t* data, std::size_t size) {
    const MemberCodes codes = member_codes(data, size);
    const std::vector<uint8_t> packed = member_pack(data, size, codes);
    if (packed.size() > member_data_max) return false;
    const std::vector<uint8_t> table = member_table(codes);
    const std::size_t cut = name.find_last_of('\\');
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    platform::append_le16(out, static_cast<uint16_t>(packed.size()));
    out.insert(out.end(), file.begin(), file.end());
    out.push_back(0);
    out.insert(out.end(), packed.begin(), packed.end());
    platform::append_le16(out, static_cast<uint16_t>(table.size()));
    out.insert(out.end(), table.begin(), table.end());
    return true;
}

MemberRead member_read(const uint8_t* buffer, std::size_t size, std::size_t at, MemberView& member) {
    if (at >= size) return MemberRead::end;
    if (size - at < 2) return MemberRead::damaged;
    const std::size_t data_size = platform::read_le16(buffer + at);
    const std::size_t name_at = at + 2;
    const void* nul = std::memchr(buffer + name_at, 0, size - name_at);
    if (nul == nullptr) return MemberRead::damaged;
    const std::size_t name_end = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - buffer);
    const std::size_t data_at = name_end + 1;
    if (size - data_at < data_size || size - data_at - data_size < 2) return MemberRead::damaged;
    const std::size_t table_at = data_at + data_size + 2;
    const std::size_t table_size = platform::read_le16(buffer + data_at + data_size);
    if (table_size > member_table_max || table_size % 2 != 0 || size - table_at < table_size)
        return MemberRead::damaged;
    member.name.assign(reinterpret_cast<const char*>(buffer + name_at), name_end - name_at);
    member.data_at = data_at;
    member.data_size = data_size;
    member.table_at = table_at;
    member.table_size = table_size;
    member.end = table_at + table_size;
    return MemberRead::ok;
}

bool member_decode(const uint8_t* buffer, const MemberView& member, std::vector<uint8_t>& out) {
    // What each byte value stands for: -1 itself, -2 a line end, else the value of a run.
    std::array<int, 256> meaning;
    meaning.fill(-1);
    const std::size_t pairs = member.table_size / 2;
    for (std::size_t p = 0; p < pairs; ++p) {
        const uint8_t value = buffer[member.table_at + 2 * p];
        const uint8_t code = buffer[member.table_at + 2 * p + 1];
        meaning[code] = (p + 1 == pairs && value == 0) ? -2 : value;
    }
    // Written in place, with room for the longest step (a run of 255) kept ahead of the write.
    const uint8_t* data = buffer + member.data_at;
    out.resize(member.data_size * 4 + 256);
    uint8_t* o = out.data();
    for (std::size_t i = 0; i < member.data_size; ++i) {
        if (static_cast<std::size_t>(out.data() + out.size() - o) < 256) {
            const std::size_t at = static_cast<std::size_t>(o - out.data());
            out.resize(out.size() * 2);
            o = out.data() + at;
        }
        const int m = meaning[data[i]];
        if (m == -1) {
            *o++ = data[i];
        } else if (m == -2) {
            *o++ = 13;
            *o++ = 10;
        } else {
            if (i + 1 == member.data_size) return false;
            const uint8_t n = data[++i];
            std::memset(o, m, n);
            o += n;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

bool formset_has_marker(const uint8_t* buffer, std::size_t size) {
    return size >= 6 && std::memcmp(buffer + 2, formset_marker, 4) == 0;
}

bool formset_read_head(const uint8_t* buffer, std::size_t size, FormSetHead& head) {
    if (size < formset_head_size || !formset_has_marker(buffer, size)) return false;
    head.forms = platform::read_le16(buffer);
    head.catalogue_size = platform::read_le32(buffer + 6);
    return head.catalogue_size <= size - formset_head_size;
}

void formset_put_head(std::vector<uint8_t>& out, uint16_t forms, uint32_t catalogue_size) {
    if (out.size() < formset_head_size) out.resize(formset_head_size);
    platform::write_le16(out.data(), forms);
    std::memcpy(out.data() + 2, formset_marker, 4);
    platform::write_le16(out.data() + 6, static_cast<uint16_t>(catalogue_size & 0xFFFF));
    platform::write_le16(out.data() + 8, static_cast<uint16_t>(catalogue_size >> 16));
}

std::string member_file_name(const std::string& stored) {
    std::string name;
    for (char c : stored)
        if (c != ' ') name.push_back(c);
    if (!name_is_valid(name) || !platform::is_valid_83_name(name)) return {};
    return name;
}

std::string form_file_name(const std::string& stored) {
    const std::string name = member_file_name(stored);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string extension = platform::dos_upper(name.substr(dot));
    return extension == ".FRM" || extension == ".TAB" || extension == ".LST" ? name : std::string();
}

}  // namespace manager
