# Writes a C++ source holding the bytes of INPUT as DefaultPresetContent().
# Run as: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Break the array into lines of 16 bytes to keep the file readable.
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from presets.yaml at build time; do not edit.
#include \"preset/preset.hpp\"

namespace relvet::preset {
namespace {
constexpr char kBytes[] = {
  ${bytes}
};
}  // namespace

std::string_view DefaultPresetContent() { return std::string_view(kBytes, ${size}); }

}  // namespace relvet::preset
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
