# The icon that Windows' Explorer shows for a program (SDL gives it to the window too): the
# artwork rendered at the sizes Explorer asks for (cmake/icons.cmake), packed into one .ico.

# Gives target the icon as its first icon resource; does nothing outside Windows.
function(twosets_windows_icon target)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  find_program(TWOSETS_CONVERT convert REQUIRED)  # ImageMagick, which packs the .ico
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon)
  set(pngs)
  foreach(size 256 48 32 24 16)
    twosets_render_icon(${size} ${dir}/${size}.png)
    list(APPEND pngs ${dir}/${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${dir}/${target}.ico
    COMMAND ${TWOSETS_CONVERT} ${pngs} ${dir}/${target}.ico
    DEPENDS ${pngs}
    VERBATIM)
  file(WRITE ${dir}/${target}.rc "1 ICON \"${target}.ico\"\n")
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS ${dir}/${target}.ico)
  target_sources(${target} PRIVATE ${dir}/${target}.rc ${dir}/${target}.ico)
endfunction()
