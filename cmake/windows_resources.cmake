# The resources a Windows program carries: version details for Explorer, a manifest (the user's
# rights, per-monitor DPI awareness, the supported systems, UTF-8) and the icon that Explorer shows
# (the artwork rendered at the sizes Explorer asks for, cmake/icons.cmake, packed into one .ico).

# Gives target its resources, with description as what Explorer and the Task Manager call the
# file (a few words); WITH_ICON: the icon too. Does nothing outside Windows.
function(twosets_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WITH_ICON" "" "")
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(NAME ${target})
  set(DESCRIPTION "${description}")
  set(VERSION ${PROJECT_VERSION})
  set(VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  string(REPLACE "." "," VERSION_COMMAS ${VERSION4})
  # The copyright line and its holder, as the licence states them.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" HOLDER "${COPYRIGHT}")
  set(ICON_LINE "")
  set(depends ${dir}/${target}.manifest)
  if(arg_WITH_ICON)
    find_program(TWOSETS_CONVERT convert REQUIRED)  # ImageMagick, which packs the .ico
    set(pngs)
    foreach(size 256 48 32 24 16)
      twosets_render_icon(${size} ${dir}/${size}.png)
      list(APPEND pngs ${dir}/${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${dir}/${target}.ico
      COMMAND ${TWOSETS_CONVERT} ${pngs} ${dir}/${target}.ico
      DEPENDS ${pngs}
      VERBATIM)
    set(ICON_LINE "1 ICON \"${target}.ico\"")
    list(APPEND depends ${dir}/${target}.ico)
    target_sources(${target} PRIVATE ${dir}/${target}.ico)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in
    ${dir}/${target}.manifest @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${dir}/${target}.rc @ONLY)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
