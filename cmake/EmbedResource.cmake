# Script mode: writes OUTPUT, a C++ source holding the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){24})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"#include <string_view>\n\n"
"std::string_view RuvexResource_${ID}() {\n"
"  static constexpr char kBytes[] = {\n    ${bytes}'\\0'};\n"
"  return std::string_view(kBytes, ${size});\n"
"}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
