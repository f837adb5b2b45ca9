# Turns SDL2_gfx's 8 x 8 font header into the build's own table, so that no compiler reads the
# header and its comments (Latin-1 there, an error to a strict compiler):
# cmake -DINPUT=SDL2_gfxPrimitives_font.h -DOUTPUT=rom_font.cpp -P rom_font_table.cmake
# The header must hold one array of exactly 2048 bytes, written as hex numbers, and nothing else
# between its braces.
file(READ "${INPUT}" text)
string(FIND "${text}" "gfxPrimitivesFontdata[" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${INPUT}: no gfxPrimitivesFontdata array")
endif()
string(SUBSTRING "${text}" ${start} -1 text)
string(FIND "${text}" "{" open)
string(FIND "${text}" "};" close)
if(open EQUAL -1 OR close LESS open)
  message(FATAL_ERROR "${INPUT}: the gfxPrimitivesFontdata array has no braces")
endif()
math(EXPR open "${open} + 1")
math(EXPR length "${close} - ${open}")
string(SUBSTRING "${text}" ${open} ${length} body)
# The comments go first: they name the glyphs and show their rows, and may hold any byte.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" body "${body}")
string(REGEX MATCHALL "0[xX][0-9a-fA-F][0-9a-fA-F]?" bytes "${body}")
string(REGEX REPLACE "0[xX][0-9a-fA-F][0-9a-fA-F]?|[ \t\r\n,]" "" rest "${body}")
list(LENGTH bytes count)
if(NOT count EQUAL 2048 OR NOT rest STREQUAL "")
  message(FATAL_ERROR "${INPUT}: expected 2048 hex bytes in gfxPrimitivesFontdata, found "
    "${count} and \"${rest}\"")
endif()
# Eight bytes, one glyph, a line.
set(rows "")
foreach(glyph RANGE 0 2040 8)
  list(SUBLIST bytes ${glyph} 8 row)
  list(JOIN row ", " row)
  string(APPEND rows "    ${row},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from SDL2_gfx's SDL2_gfxPrimitives_font.h: its 2048 bytes of glyphs.\n"
  "#include \"platform/rom_font.h\"\n\n"
  "namespace twosets {\n\n"
  "namespace {\n"
  "const uint8_t kRomFont[2048] = {\n${rows}};\n"
  "}  // namespace\n\n"
  "const uint8_t* RomFont8x8() { return kRomFont; }\n\n"
  "}  // namespace twosets\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
