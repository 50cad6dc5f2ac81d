#include "launcher/launcher.h"

#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "suite/setup/handoff_files.h"

namespace launcher {

bool settings_load(LaunchState& state) {
    std::memset(state.settings, 0, sizeof state.settings);
    // Opened for writing too: a file that cannot be opened so (a read-only one) counts as missing.
    // The buffer holds 120 bytes: a longer file is read that far (the setup screens never write
    // more than 50).
    std::vector<uint8_t> bytes;
    platform::WholeRead read = platform::file_read_whole("qp3.sys", settings_buffer_size, bytes, platform::open_read_write);
    if (read != platform::WholeRead::ok && read != platform::WholeRead::too_long) return false;
    // An empty file holds no settings at all; it counts as missing.
    if (bytes.empty()) return false;
    std::memcpy(state.settings, bytes.data(), bytes.size());
    return true;
}

std::string designer_options(const uint8_t* settings) {
    std::string options = settings[0] == '0' ? "/M=M " : settings[0] == '1' ? "/M=C " : "/M=B ";
    if (settings[1] == '1') options += "/I ";
    if (settings[2] == '0') options += "/N ";
    return options;
}

std::size_t transfer_room(const std::string& options) {
    // One blank before each argument: the options' argument, then the blank before the text.
    std::vector<std::string> args;
    if (!options.empty()) args.push_back(options);
    const std::size_t used = platform::command_tail(args).size() + 1;
    const auto limit = static_cast<std::size_t>(platform::max_command_tail);
    return used < limit ? limit - used : 0;
}

std::vector<std::string> designer_arguments(const std::string& options, const std::string& transfer_text) {
    std::vector<std::string> args;
    if (!options.empty()) args.push_back(options);
    if (!transfer_text.empty() && transfer_text.size() <= transfer_room(options)) args.push_back(transfer_text);
    return args;
}

namespace {

// The transfer text for the designer. A text too long for its command tail stays in its file and
// the designer starts without a form: a cut name would open a different form.
std::string take_transfer_text(const std::string& options) {
    std::string text;
    if (setup::transfer_take_form(text, transfer_room(options)) != 0) return {};
    return text;
}

}  // namespace

void designer_run(LaunchState& state, const ProgramRunner& runner) {
    state.settings_present = settings_load(state);
    if (state.settings_present) {
        if (state.postscript_state < 0) {
            state.postscript_state = static_cast<int16_t>(postscript_load(state.settings, runner));
            if (state.postscript_state != -1 && fonts_question()) fonts_download(runner);
        }
        if (state.preview_state < 0) state.preview_state = static_cast<int16_t>(preview_load(state.settings, runner));
        if (program_disk_prompt(designer_test_name, designer_label, runner)) {
            std::string options = designer_options(state.settings);
            state.transfer_text = take_transfer_text(options);
            runner.run(designer_run_name, designer_arguments(options, state.transfer_text));
        }
    } else if (program_disk_prompt(designer_test_name, designer_label, runner)) {
        state.transfer_text = take_transfer_text("");
        runner.run(designer_run_name, designer_arguments("", state.transfer_text));
    }
    return_to_start(state.start_directory);
    addons_unload(state, runner);
}

}  // namespace launcher
