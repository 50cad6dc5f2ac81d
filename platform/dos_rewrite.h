// Whole-file rewrites through a scratch file: the new bytes are written under the scratch name
// (every write checked) and forced to disk, then the scratch file takes the target's name
// (file_replace), so a target is either its old file or its whole new one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The contents of a file, held by the caller.
struct FileBytes {
    const void* data = nullptr;
    std::size_t size = 0;
};

// Creates scratch, writes the bytes whole (a short count is a failure), commits and closes it.
// True; or false with the scratch file removed.
bool scratch_write(const std::string& scratch, FileBytes bytes);

// Puts a written scratch file in target's place (a missing target is created). True; or false
// with the scratch file removed and target as it was.
bool scratch_replace(const std::string& scratch, const std::string& target);

// scratch_write, then scratch_replace. True, or false with target as it was and no scratch left.
bool file_rewrite(const std::string& target, const std::string& scratch, FileBytes bytes);

// One file of a rewrite_files list.
struct FileRewrite {
    std::string target;
    std::string scratch;              // in the target's directory
    FileBytes bytes;                  // the new contents
    std::optional<FileBytes> old;     // the target's contents now; none: it does not exist
};

// Rewrites several files together. Every scratch file is written before any target is replaced;
// the targets are then replaced in order. When a write fails nothing is replaced; when a replace
// fails the targets already replaced get their old contents back (a target that did not exist is
// deleted again), the last replaced first. Should a put-back fail too, that target keeps its new
// contents: callers order the list so that this state is still consistent. No scratch file is
// left. 0, or the 1-based position of the file whose write or replace failed.
int rewrite_files(const std::vector<FileRewrite>& files);

}  // namespace platform
