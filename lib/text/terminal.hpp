#pragma once
// Names and lines read from disk are written to the terminal only through this, so a
// hostile file name cannot move the cursor, rewrite earlier lines or retitle the window.
#include <string>
#include <string_view>

namespace relvet::text {

// Text as it may be written to a terminal. Unchanged except for control characters:
// C0 (0x00-0x1F, tab and line feed included) and DEL become \xHH; C1 controls
// (U+0080-U+009F, written in UTF-8 as C2 80..C2 9F) become \u0080..\u009f; a lone byte
// 0x80-0x9F that starts no valid UTF-8 sequence becomes \xHH, because a terminal reading
// 8-bit controls takes it for one (0x9B is CSI). Other bytes, invalid UTF-8 included,
// pass through.
std::string TerminalSafe(std::string_view text);

}  // namespace relvet::text
