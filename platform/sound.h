// The speaker.
#pragma once

namespace platform {

// A tone of the PC timer's divisor and a duration count; sounds the terminal bell (or nothing, as
// configured) and returns within a few milliseconds.
void sound_tone(unsigned divisor, unsigned duration);

}  // namespace platform
