# Turns a file into a C++ byte array: cmake -DIN=file -DOUT=file.cpp -DSYM=name -P EmbedFile.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR n "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\n#include <cstddef>\nnamespace vorrak::embedded {\nextern const unsigned char ${SYM}[];\nextern const std::size_t ${SYM}_size;\nalignas(16) const unsigned char ${SYM}[] = {\n${body}\n};\nconst std::size_t ${SYM}_size = ${n};\n}  // namespace vorrak::embedded\n")
file(RENAME "${OUT}.tmp" "${OUT}")
