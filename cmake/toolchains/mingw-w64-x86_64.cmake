# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TWOSETS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TWOSETS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TWOSETS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TWOSETS_MINGW_TRIPLET}-windres)

# Libraries come from the MinGW sysroot (zlib) and from the folder where the Windows builds of
# SDL2 and libpng were installed; programs (the host's tools) never come from there.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TWOSETS_MINGW_TRIPLET})
# scripts/windows/deps.sh installs them in the build folder's deps/prefix.
if(NOT TWOSETS_WINDOWS_DEPS)
  set(TWOSETS_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps/prefix)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TWOSETS_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static linking throughout: the programs carry their libraries and the C and C++ runtimes, so
# the two programs need no DLL beside them.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# The same programs from any folder, and no builder's folders inside them: source paths (SDL's
# __FILE__) relative to the project's, and to its build folder's (the later map wins), and no
# link time in the PE header (above).
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
