/*
 * Turns the bytes of QP3.SYS into a Settings value and back. Reading starts from the defaults and
 * replaces only what proves valid, so damage costs single values rather than the whole set.
 * Writing builds the complete image in memory first and refuses one that is too long before the
 * file is touched.
 */
#include "suite/setup/settings_file.h"

#include "platform/dos_file.h"
#include "platform/dos_rewrite.h"
#include "platform/video.h"

namespace setup {

namespace {

// A digit byte of the file in 0..max, or nothing.
bool digit_value(uint8_t byte, int max, int& out) {
    int value = byte - '0';
    if (value < 0 || value > max) return false;
    out = value;
    return true;
}

}  // namespace

Settings settings_defaults() {
    Settings s;
    s.postscript_text = postscript_text_build(s.options);
    return s;
}

int settings_parse(const uint8_t* buffer, std::size_t got, Settings& out) {
    int status = got < 5 || got > static_cast<std::size_t>(settings_file_max) ? settings_invalid : settings_ok;
    Settings s = settings_defaults();
    const auto digit = [&](std::size_t at, int max, int& value) {
        // A failing digit leaves the default in place: '7' for the monitor gives 7 > 2, so 1
        // stays. A status of invalid is never softened to repaired.
        if (at >= got || !digit_value(buffer[at], max, value)) status = status == settings_ok ? settings_repaired : status;
    };
    digit(0, 2, s.monitor);
    digit(1, 1, s.port_init);
    digit(2, 1, s.sounds);
    digit(3, 1, s.preview);
    if (got <= 4) {
        // Cut short before the PostScript part: the default part stands.
        out = s;
        return status;
    }
    // The byte after the four digits is both the on/off flag and the first character of the text,
    // which is why the loop below starts at 4 again.
    s.postscript = buffer[4] != 0 ? 1 : 0;
    if (s.postscript) {
        std::string text;
        for (std::size_t i = 4; i < got && buffer[i] != 0; ++i) text += static_cast<char>(buffer[i]);
        s.options = PostScriptOptions{};
        // The text can fill 86 of the 90 bytes, so one that parses without error is still rebuilt
        // when it is over 45.
        if (postscript_text_parse(text, s.options) != 0 ||
            text.size() > static_cast<std::size_t>(postscript_text_max)) {
            // Keep what was valid and write it back cleanly on the next save.
            text = postscript_text_build(s.options);
            if (status == settings_ok) status = settings_repaired;
        }
        s.postscript_text = text;
    } else {
        s.postscript_text.clear();
    }
    out = s;
    return status;
}

int settings_read(Settings& out) {
    out = settings_defaults();
    if (!platform::file_exists(settings_file_name)) return settings_missing;
    std::vector<uint8_t> buffer;
    // Under 5 bytes this returns before parsing, so out holds pure defaults, where settings_parse
    // would keep the digits it found.
    if (platform::file_read_whole(settings_file_name, settings_file_max, buffer) != platform::WholeRead::ok ||
        buffer.size() < 5)
        return settings_invalid;
    return settings_parse(buffer.data(), buffer.size(), out);
}

void settings_apply_monitor(const Settings& settings) { platform::video_set_monochrome(settings.monitor == 0); }

std::vector<uint8_t> settings_bytes(const Settings& s) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>('0' + s.monitor), static_cast<uint8_t>('0' + s.port_init),
                               static_cast<uint8_t>('0' + s.sounds), static_cast<uint8_t>('0' + s.preview)};
    std::string text = s.postscript ? s.postscript_text.substr(0, s.postscript_text.find('\0')) : std::string();
    // An empty text is written as support off, even when postscript is 1.
    if (text.empty()) {
        bytes.push_back(0);
        bytes.push_back(0);
    } else {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    return bytes;
}

int settings_write(const Settings& settings) {
    std::vector<uint8_t> bytes = settings_bytes(settings);
    // Never write what settings_read would refuse.
    if (bytes.size() > static_cast<std::size_t>(settings_file_max)) return -1;
    return platform::file_rewrite(settings_file_name, {bytes.data(), bytes.size()}) ? 0 : -1;
}

}  // namespace setup
