// The speaker.
#pragma once

namespace platform {

// A tone of the PC timer's divisor and a duration count; sounds the terminal bell (or nothing, as
// configured) and returns within a few milliseconds.
void sound_tone(unsigned divisor, unsigned duration);
// A short key click of the speaker. No speaker here can make one, so nothing is heard: a click is
// never the terminal bell, which stands for tones that call for attention.
void sound_click(unsigned divisor, unsigned duration);

}  // namespace platform
