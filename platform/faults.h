// Faults injected into the file services, for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FaultPlan {
    std::string drives_not_ready;           // letters of drives that report "not ready"
    std::string drives_write_protected;     // letters of drives that report write-protect
    std::optional<long> disk_full_after;    // bytes written (across calls) before writes come up short
    std::optional<long> max_write;          // at most this many bytes per write call
    bool fail_create = false;               // file_create / file_create_new / stream_open for writing fail
    bool fail_rename = false;               // file_rename / file_replace fail
    bool fail_commit = false;               // file_commit / files_commit fail (general failure)
    long fail_call = 0;                     // the Nth file call from now fails (1-based, 0 = none)
    bool fail_from_then_on = false;         // with fail_call: every call from the Nth on fails
    std::optional<uint64_t> free_bytes;     // disk_free reports this many free bytes
    // A small file system mounted at a host directory: the disk figures of directories at or
    // below it are its own (free_bytes above applies elsewhere).
    struct SmallDisk {
        std::string host_dir;
        uint64_t total_bytes = 0, free_bytes = 0;
    };
    std::optional<SmallDisk> small_disk;
    long signal_call = 0;                   // the Nth file call from now first sends the process
    int signal_number = 9;                  //   this signal before it does anything: SIGKILL (9)
                                            //   ends it there (a power cut), SIGSTOP holds it there
                                            //   still running, SIGHUP and SIGTERM ask it to end
};

// Installs a plan (replacing the previous one) and resets the call counter.
void faults_set(const FaultPlan& plan);
void faults_clear();
// File calls made since the last faults_set / faults_clear.
long faults_call_count();

}  // namespace platform
