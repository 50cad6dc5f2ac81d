#include "suite/manager/formset_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "common/text.h"
#include "platform/bytes.h"
#include "platform/dos_case.h"
#include "platform/dos_find.h"
#include "suite/manager/byte_blocks.h"

using namespace common;

namespace manager {

namespace {

using namespace byte_blocks;

// The length of the run of data[at]'s value that starts at at, up to end.
std::size_t run_length(const uint8_t* data, std::size_t end, std::size_t at) {
    const Block value = repeated(data[at]);
    std::size_t i = at + 1;
    for (; i + block_size <= end; i += block_size) {
        const uint32_t differ = ~equal(load(data + i), value) & all_bytes;
        if (differ != 0) return i + static_cast<std::size_t>(first(differ)) - at;
    }
    while (i < end && data[i] == data[at]) ++i;
    return i - at;
}

}  // namespace

MemberCodes member_codes(const uint8_t* data, std::size_t size) {
    // Which values occur, and what the runs of 3 or more of each would save: a run of r bytes
    // saves r - 2, one for each of its bytes that follows two equal ones.
    std::array<bool, 256> present{};
    std::array<uint64_t, 256> saving{};
    for (std::size_t i = 0; i < size && i < 2; ++i) present[data[i]] = true;
    std::size_t i = 2;
    for (; i + block_size <= size; i += block_size) {
        const Block w = load(data + i);
        uint32_t third = equal(w, load(data + i - 1)) & equal(w, load(data + i - 2));
        uint32_t highs = high(w);
        if ((third | highs) == 0) continue;
        if (third == all_bytes) {
            // A block of one run that started at least two bytes before.
            present[data[i]] = true;
            saving[data[i]] += block_size;
            continue;
        }
        // Each distinct value among the high bytes, and each among the bytes that follow two
        // equal ones, taken once with all its places.
        while (highs != 0) {
            const uint8_t v = data[i + first(highs)];
            present[v] = true;
            highs &= ~equal(w, v);
        }
        while (third != 0) {
            const uint8_t v = data[i + first(third)];
            const uint32_t of_v = third & equal(w, v);
            saving[v] += static_cast<uint64_t>(count(of_v));
            third &= ~of_v;
        }
    }
    // The last bytes one at a time.
    for (; i < size; ++i) {
        const uint8_t v = data[i];
        present[v] = true;
        saving[v] += static_cast<unsigned>(v == data[i - 1]) & static_cast<unsigned>(v == data[i - 2]);
    }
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

namespace {

// The room pack needs for size bytes: no step writes more bytes than it takes, but whole blocks
// are stored.
std::size_t pack_room(std::size_t size) { return size + block_size; }

// Packs data under its codes at o and returns the end.
uint8_t* pack(const uint8_t* data, std::size_t size, const MemberCodes& codes, uint8_t* o) {
    std::array<int, 256> code_of;
    code_of.fill(-1);
    for (const auto& [value, code] : codes.runs) code_of[value] = code;
    const bool line_ends = codes.line_end >= 0;
    // Bytes as they are: up to a block.
    const auto copy = [&](std::size_t at, std::size_t n) {
        if (at + block_size <= size) store(o, load(data + at));
        else std::memcpy(o, data + at, n);
        o += n;
    };
    std::size_t i = 0;
    // A block at a time while two bytes beyond it can be read: where three equal bytes or a line
    // end start, and where a byte equals the next, are found for the whole block, and the runs
    // and line ends in it are taken from those masks; a run that goes on past the block is
    // followed in the data.
    while (i + block_size + 2 <= size) {
        const Block a = load(data + i), b = load(data + i + 1);
        const uint32_t same_next = equal(a, b);
        const uint32_t triples = same_next & equal(a, load(data + i + 2));
        const uint32_t line_end_at = line_ends ? equal(a, 13) & equal(b, 10) : 0;
        const uint32_t starts = triples | line_end_at;
        const std::size_t end = i + block_size;
        std::size_t at = i;
        while (at < end) {
            const int from = static_cast<int>(at - i);
            const uint32_t left = starts & ~first_bytes(from);
            const std::size_t next = left == 0 ? end : i + static_cast<std::size_t>(first(left));
            copy(at, next - at);
            at = next;
            if (left == 0) break;
            const int k = first(left);
            const uint8_t v = data[at];
            if ((triples >> k & 1) != 0 && code_of[v] >= 0) {
                // The first byte from k on that differs from the next ends the run, when the
                // block holds it.
                const int z = std::countr_zero(~(same_next >> k));
                const std::size_t r = z < block_size - k ? static_cast<std::size_t>(z) + 1
                                                         : run_length(data, std::min(size, at + run_max), at);
                *o++ = static_cast<uint8_t>(code_of[v]);
                *o++ = static_cast<uint8_t>(r);
                at += r;
            } else if ((line_end_at >> k & 1) != 0) {
                *o++ = static_cast<uint8_t>(codes.line_end);
                at += 2;
            } else {
                *o++ = v;
                ++at;
            }
        }
        i = at;
    }
    // The last bytes one at a time, by the rule the masks apply above.
    while (i < size) {
        const uint8_t v = data[i];
        if (i + 2 < size && data[i + 1] == v && data[i + 2] == v && code_of[v] >= 0) {
            const std::size_t r = run_length(data, std::min(size, i + run_max), i);
            *o++ = static_cast<uint8_t>(code_of[v]);
            *o++ = static_cast<uint8_t>(r);
            i += r;
        } else if (v == 13 && line_ends && i + 1 < size && data[i + 1] == 10) {
            *o++ = static_cast<uint8_t>(codes.line_end);
            i += 2;
        } else {
            *o++ = v;
            ++i;
        }
    }
    return o;
}

}  // namespace

std::vector<uint8_t> member_pack(const uint8_t* data, std::size_t size, const MemberCodes& codes) {
    std::vector<uint8_t> out(pack_room(size));
    out.resize(static_cast<std::size_t>(pack(data, size, codes, out.data()) - out.data()));
    return out;
}

// The line-end pair must stand last, because member_decode knows it by that position and its value
// 0. At most 127 codes exist, so the table stays within 254 bytes.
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
    // Packed apart and copied once: the room a pack needs is the whole file, most of it unused.
    const std::unique_ptr<uint8_t[]> room = std::make_unique_for_overwrite<uint8_t[]>(pack_room(size));
    const std::size_t packed_size = static_cast<std::size_t>(pack(data, size, codes, room.get()) - room.get());
    if (packed_size > member_data_max) return false;
    const std::vector<uint8_t> table = member_table(codes);
    const std::size_t cut = name.find_last_of('\\');
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    const std::size_t need = 2 + file.size() + 1 + packed_size + 2 + table.size();
    if (out.capacity() - out.size() < need) out.reserve(std::max(out.size() + need, 2 * out.capacity()));
    platform::append_le16(out, static_cast<uint16_t>(packed_size));
    out.insert(out.end(), file.begin(), file.end());
    out.push_back(0);
    out.insert(out.end(), room.get(), room.get() + packed_size);
    platform::append_le16(out, static_cast<uint16_t>(table.size()));
    out.insert(out.end(), table.begin(), table.end());
    return true;
}

MemberRead member_read(const uint8_t* buffer, std::size_t size, std::size_t at, MemberView& member) {
    if (at >= size) return MemberRead::end;
    // The checks compare what is left of the buffer instead of adding offsets, and each
    // subtraction is covered by the test before it, so a large stored length cannot wrap around.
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
    // The view is filled only after the last check, so a damaged member leaves it as it was.
    member.name.assign(reinterpret_cast<const char*>(buffer + name_at), name_end - name_at);
    member.data_at = data_at;
    member.data_size = data_size;
    member.table_at = table_at;
    member.table_size = table_size;
    member.end = table_at + table_size;
    return MemberRead::ok;
}

namespace {

// Walks a member's data and hands what it stands for to the sink, in order: bytes(p, n) for n
// bytes as they are (n <= 16, with 16 bytes readable at p), byte(v), run(value, count) and
// line_end(). False when a run code is the last byte of the data or the sink returns false.
template <class Sink>
bool member_walk(const uint8_t* buffer, const MemberView& member, Sink& sink) {
    // What each byte value stands for: -1 itself, -2 a line end, else the value of a run.
    std::array<int, 256> meaning;
    meaning.fill(-1);
    bool codes_high = true;
    const std::size_t pairs = member.table_size / 2;
    for (std::size_t p = 0; p < pairs; ++p) {
        const uint8_t value = buffer[member.table_at + 2 * p];
        const uint8_t code = buffer[member.table_at + 2 * p + 1];
        meaning[code] = (p + 1 == pairs && value == 0) ? -2 : value;
        if (code < 128) codes_high = false;
    }
    const uint8_t* data = buffer + member.data_at;
    const std::size_t size = member.data_size;
    for (std::size_t i = 0; i < size;) {
        if (codes_high && i + block_size <= size) {
            // Bytes below 128 are themselves when every code is 128 or above: up to the next
            // high byte they go a block at a time.
            const uint32_t highs = high(load(data + i));
            const int k = highs == 0 ? block_size : first(highs);
            if (k > 0) {
                if (!sink.bytes(data + i, k)) return false;
                i += static_cast<std::size_t>(k);
                if (k == block_size) continue;
            }
        }
        const int m = meaning[data[i]];
        if (m == -1) {
            if (!sink.byte(data[i])) return false;
            ++i;
        } else if (m == -2) {
            if (!sink.line_end()) return false;
            ++i;
        } else {
            if (i + 1 == size) return false;
            if (!sink.run(static_cast<uint8_t>(m), data[i + 1])) return false;
            i += 2;
        }
    }
    return true;
}

// Writes what a member stands for into out, which grows as it fills.
class Unpacker {
public:
    explicit Unpacker(std::vector<uint8_t>& out, std::size_t expected) : out_(out) {
        out_.resize(expected + step_room);
        o_ = out_.data();
    }
    bool bytes(const uint8_t* p, int n) {
        room();
        store(o_, load(p));
        o_ += n;
        return true;
    }
    bool byte(uint8_t v) {
        room();
        *o_++ = v;
        return true;
    }
    bool line_end() {
        room();
        *o_++ = 13;
        *o_++ = 10;
        return true;
    }
    bool run(uint8_t value, uint8_t count) {
        room();
        const Block b = repeated(value);
        for (int j = 0; j < count; j += block_size) store(o_ + j, b);
        o_ += count;
        return true;
    }
    // Cuts out to what was written.
    void finish() { out_.resize(written()); }

private:
    // The most one step writes: a run of 255, as whole blocks.
    static constexpr std::size_t step_room = 256;
    std::size_t written() const { return static_cast<std::size_t>(o_ - out_.data()); }
    void room() {
        if (out_.size() - written() >= step_room) return;
        const std::size_t at = written();
        out_.resize(out_.size() * 2);
        o_ = out_.data() + at;
    }
    std::vector<uint8_t>& out_;
    uint8_t* o_;
};

// Compares what a member stands for with the bytes of a file as it walks.
class Comparer {
public:
    Comparer(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool bytes(const uint8_t* p, int n) {
        if (size_ - at_ < block_size) {
            for (int j = 0; j < n; ++j)
                if (!byte(p[j])) return false;
            return true;
        }
        if (!same(load(p), at_, n)) return false;
        at_ += static_cast<std::size_t>(n);
        return true;
    }
    bool byte(uint8_t v) {
        if (at_ == size_ || data_[at_] != v) return false;
        ++at_;
        return true;
    }
    bool line_end() {
        if (size_ - at_ < 2 || data_[at_] != 13 || data_[at_ + 1] != 10) return false;
        at_ += 2;
        return true;
    }
    bool run(uint8_t value, uint8_t count) {
        if (size_ - at_ < count) return false;
        const Block b = repeated(value);
        std::size_t j = 0;
        for (; j + block_size <= count; j += block_size)
            if (!same(b, at_ + j, block_size)) return false;
        if (j < count) {
            if (size_ - at_ - j >= block_size) {
                if (!same(b, at_ + j, static_cast<int>(count - j))) return false;
            } else {
                for (; j < count; ++j)
                    if (data_[at_ + j] != value) return false;
            }
        }
        at_ += count;
        return true;
    }
    bool at_end() const { return at_ == size_; }

private:
    // Whether the first n bytes of b (1 to 16) are the file's at at, with 16 bytes readable there.
    bool same(Block b, std::size_t at, int n) const {
        return (~equal(b, load(data_ + at)) & first_bytes(n)) == 0;
    }
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

bool member_decode(const uint8_t* buffer, const MemberView& member, std::vector<uint8_t>& out) {
    // Form text packs to about a third of its size.
    Unpacker unpacker(out, member.data_size * 4);
    const bool whole = member_walk(buffer, member, unpacker);
    unpacker.finish();
    return whole;
}

bool member_holds(const uint8_t* buffer, const MemberView& member, const uint8_t* data, std::size_t size) {
    Comparer comparer(data, size);
    return member_walk(buffer, member, comparer) && comparer.at_end();
}

bool formset_has_marker(const uint8_t* buffer, std::size_t size) {
    return size >= 6 && std::memcmp(buffer + 2, formset_marker, 4) == 0;
}

bool formset_read_head(const uint8_t* buffer, std::size_t size, FormSetHead& head) {
    if (size < formset_head_size || !formset_has_marker(buffer, size)) return false;
    head.forms = platform::read_le16(buffer);
    head.catalogue_size = platform::read_le32(buffer + 6);
    // The size is at least 10 here, so the subtraction cannot go below 0. head is already filled
    // when this test fails, so it is to be used only on true.
    return head.catalogue_size <= size - formset_head_size;
}

void formset_put_head(std::vector<uint8_t>& out, uint16_t forms, uint32_t catalogue_size) {
    // Serves an empty buffer and a finished one alike: a short buffer grows to 10 bytes, a longer
    // one has only its first 10 replaced.
    if (out.size() < formset_head_size) out.resize(formset_head_size);
    platform::write_le16(out.data(), forms);
    std::memcpy(out.data() + 2, formset_marker, 4);
    // The length goes out as two words, low one first: 70000 is written as 4464 and then 1.
    platform::write_le16(out.data() + 6, static_cast<uint16_t>(catalogue_size & 0xFFFF));
    platform::write_le16(out.data() + 8, static_cast<uint16_t>(catalogue_size >> 16));
}

std::string member_file_name(const std::string& stored) {
    std::string name;
    // Blanks inside the name go too, so two different stored names can give the same file.
    for (char c : stored)
        if (c != ' ') name.push_back(c);
    if (!name_is_valid(name) || !platform::is_valid_83_name(name)) return {};
    return name;
}

std::string form_file_name(const std::string& stored) {
    const std::string name = member_file_name(stored);
    const std::size_t dot = name.rfind('.');
    // A refused name comes back empty and has no dot either, so this one test covers both cases.
    // The extension is compared in upper case, but the name keeps its own case.
    if (dot == std::string::npos) return {};
    const std::string extension = platform::dos_upper(name.substr(dot));
    return extension == ".FRM" || extension == ".TAB" || extension == ".LST" ? name : std::string();
}

}  // namespace manager
