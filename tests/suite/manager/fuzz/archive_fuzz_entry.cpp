/*
 * Feeds arbitrary bytes to the formset and backup stream readers and tests properties of the
 * outcome instead of expected values. Both entry points return an empty string when the properties
 * hold, or a message for the first one broken; input that a reader turns down counts as a pass.
 * The formset check walks the members behind the head and catalogue, decoding and repacking as it
 * goes. The stream check parses the input whole and in pieces, then builds a new stream from the
 * files it got and parses that too.
 */
#include "tests/suite/manager/fuzz/archive_fuzz_entry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "checker/check_catalogue.h"
#include "checker/check_files.h"
#include "suite/manager/backup_stream.h"
#include "suite/manager/formset_codec.h"

using namespace manager;

namespace archive_fuzz {

namespace {

// A name kept by the safety check is one file name of the current directory.
bool plain(const std::string& kept) {
    if (kept.empty()) return true;
    if (kept.size() > 12 || kept == "." || kept == "..") return false;
    // Plain char may be signed, so without the cast a byte from 0x80 up could be negative and be
    // refused as a control character.
    for (char c : kept)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32 || c == ' ') return false;
    return true;
}

// The checker's catalogue repair is a fixed point: the repaired bytes check without a repair left.
std::string check_catalogue_repair(const uint8_t* data, std::size_t size) {
    const checker::CatalogueCheck first = checker::check_catalogue("C", data, size);
    // The division drops a partial record at the end: 1600 bytes must give 2 names, and fewer than
    // 799 bytes none.
    if (first.names.size() != size / 799) return "the checker lost a record";
    if (!first.changed) return "";
    const checker::CatalogueCheck second = checker::check_catalogue("C", first.repaired.data(), first.repaired.size());
    if (second.changed) return "the checker's catalogue repair is not a fixed point";
    return "";
}

}  // namespace

std::string check_formset_reader(const uint8_t* data, std::size_t size) {
    checker::check_formset("F", data, size);
    if (std::string err = check_catalogue_repair(data, size); !err.empty()) return err;
    FormSetHead head;
    if (!formset_read_head(data, size, head)) return "";
    std::size_t at = formset_head_size + head.catalogue_size;
    std::vector<uint8_t> decoded, again, repacked;
    // The loop has no bound of its own; it ends because each pass must move the offset forward
    // within the buffer.
    for (int n = 0;; ++n) {
        MemberView m;
        const MemberRead read = member_read(data, size, at, m);
        if (read != MemberRead::ok) return "";
        if (m.end <= at || m.end > size) return "member " + std::to_string(n) + " does not move on within the buffer";
        if (!plain(member_file_name(m.name))) return "member name '" + m.name + "' kept but not plain";
        const bool whole = member_decode(data, m, decoded);
        // The two must agree both ways: when decoding fails, the comparison has to say no as well,
        // even to the bytes left in the output.
        if (member_holds(data, m, decoded.data(), decoded.size()) != whole)
            return "member " + std::to_string(n) + " holds other bytes than it decodes to";
        if (whole) {
            repacked.clear();
            // A refused append is no error; the round trip is tested just for content that could
            // be packed.
            if (member_append(repacked, "X", decoded.data(), decoded.size())) {
                MemberView r;
                if (member_read(repacked.data(), repacked.size(), 0, r) != MemberRead::ok ||
                    !member_decode(repacked.data(), r, again) || again != decoded)
                    return "member " + std::to_string(n) + " does not pack and decode back";
            }
        }
        at = m.end;
    }
}

std::string check_restore_stream(const uint8_t* data, std::size_t size) {
    checker::check_backup({{"B", std::vector<uint8_t>(data, data + size)}});
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The stream taken in pieces of `piece` bytes, as the restore takes it from its buffers.
    auto read_stream = [](const uint8_t* bytes, std::size_t n, std::size_t piece,
                          std::vector<std::pair<std::string, std::vector<uint8_t>>>& out) {
        RestoreParser parser;
        std::vector<uint8_t> content;
        for (std::size_t i = 0; i < n;) {
            std::size_t used = 0;
            // Offers no more than the rest of the current piece: with pieces of 4 and i at 5, the
            // limit is 8, so 3 bytes go in.
            const StreamEvent e = restore_take(parser, bytes + i, std::min(n, (i / piece + 1) * piece) - i, used, content);
            i += used;
            if (e == StreamEvent::damaged) return;
            if (e == StreamEvent::name_read) {
                if (parser.name == backup_end_name) return;
                out.emplace_back(parser.name, std::vector<uint8_t>());
                content.clear();
            } else if (e == StreamEvent::file_ended) {
                out.back().second = content;
            }
        }
        if (parser.in_file) out.pop_back();  // cut short: never kept
    };
    // A piece larger than the input puts the limit at n for every i, so the parser sees all
    // remaining bytes at once.
    read_stream(data, size, size + 1, files);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> in_pieces;
    // The first byte picks a piece size from 1 to 16, so a failing input repeats exactly; empty
    // input has no first byte to read.
    read_stream(data, size, size == 0 ? 1 : 1 + data[0] % 16, in_pieces);
    if (in_pieces != files) return "the stream reads differently in pieces";
    std::vector<uint8_t> stream;
    for (const auto& [name, bytes] : files) {
        if (name.size() > backup_name_max) return "a name longer than the limit was read";
        if (!plain(member_file_name(name))) return "name '" + name + "' kept but not plain";
        if (cut_on_restore(bytes.data(), bytes.size())) return "a file read back would be cut short";
        stream.insert(stream.end(), name.begin(), name.end());
        stream.push_back(0);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        // No end name follows the last file, so the second parse stops when the bytes run out and
        // keeps that file only if its end marker was recognised.
        stream.insert(stream.end(), std::begin(backup_file_end), std::end(backup_file_end));
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> again;
    read_stream(stream.data(), stream.size(), stream.size() + 1, again);
    return again == files ? "" : "the files read back do not read back the same";
}

}  // namespace archive_fuzz
