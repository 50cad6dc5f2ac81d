// The checks the FormSet reader and restore stream fuzz targets run on each input, shared with the
// seed replay of the normal test run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archive_fuzz {

// The bytes as a FormSet file: every member that reads decodes within its buffer, decodes to what
// packing it again and decoding gives back, and yields a name that is empty or a plain file name.
// "" when every check held, else what went wrong.
std::string check_formset_reader(const uint8_t* data, std::size_t size);

// The bytes as a backup stream: the files read back from it, written out as a stream again, read
// back the same; names stay short and usable names are plain.
std::string check_restore_stream(const uint8_t* data, std::size_t size);

}  // namespace archive_fuzz
