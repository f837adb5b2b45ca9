# Writes a file's bytes into a C++ source as an array: cmake -DINPUT=... -DOUTPUT=... -DNAME=...
# -P embed_file.cmake. The array is NAME and its size NAME + "Size", both in namespace twosets.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable in a diff or a debugger.
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${source}: its bytes, as they are in the file.\n"
  "#include <cstddef>\n\n"
  "namespace twosets {\n\n"
  "extern const unsigned char ${NAME}[];\n"
  "extern const size_t ${NAME}Size;\n"
  "const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n"
  "const size_t ${NAME}Size = ${size};\n\n"
  "}  // namespace twosets\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
