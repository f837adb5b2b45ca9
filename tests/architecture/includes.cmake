# The includes follow the layers of docs/architecture.md: a module includes only the headers of
# the modules its arrows reach, and no SDL, X11 or Emscripten header stands outside the host that
# owns it. Lists every include that breaks the rule and fails; run as
#   cmake -DROOT=<the checkout> -P includes.cmake

cmake_minimum_required(VERSION 3.21)

# The arrows, as the architecture's table draws them (each module also reaches what its arrows
# reach). The devices' folders are modules of their own: the hosts and the virtual device stand
# on the common window device.
set(uses_platform "")
set(uses_graphics platform)
set(uses_mouse platform)
set(uses_geometry graphics platform)
set(uses_screen graphics mouse geometry)
set(uses_analysis platform graphics mouse geometry screen)
set(uses_progress graphics)
set(uses_files "")
set(uses_app "")
set(uses_devices/common platform)
set(uses_devices/sdl devices/common)
set(uses_devices/browser devices/common)
set(uses_devices/virtual devices/common)
# Single headers a module may take from one it does not stand on: the report rows' layout and the
# sets' colours are what the progress tracker reads the program's drawing by.
set(also_progress analysis/report_layout.h analysis/set_colours.h)
# The programs put the layers together and may include any of them.
set(programs src/devices/sdl/main.cpp src/devices/sdl/play_file.cpp src/devices/sdl/play_file.h
  src/devices/sdl/screenshot_file.cpp
  src/devices/sdl/screenshot_file.h src/devices/browser/main.cpp src/devices/browser/player_main.cpp
  src/devices/browser/page_progress.cpp src/devices/browser/page_progress.h)
# Which module alone may include a system's headers.
set(system_headers "SDL[A-Za-z0-9_]*\\.h:devices/sdl" "X11/.*:devices/sdl"
  "emscripten(/.*|\\.h):devices/browser")

function(reach module out)
  set(seen "")
  set(todo ${uses_${module}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${uses_${next}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(modules platform graphics mouse geometry screen analysis progress files app devices/common
  devices/sdl devices/browser devices/virtual)
set(broken "")
set(checked 0)
foreach(module IN LISTS modules)
  reach(${module} allowed)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/${module}/*.h ${ROOT}/src/${module}/*.cpp
    ${ROOT}/src/${module}/*.in)
  foreach(source IN LISTS sources)
    if(source IN_LIST programs)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      if(line MATCHES "\"")
        # One of the project's own: "module/file.h" or "devices/folder/file.h".
        if(header MATCHES "^(devices/[^/]+)/")
          set(target ${CMAKE_MATCH_1})
        elseif(header MATCHES "^([^/]+)/")
          set(target ${CMAKE_MATCH_1})
        else()
          continue()  # beside the file itself
        endif()
        if(target STREQUAL module OR target IN_LIST allowed OR header IN_LIST also_${module})
          continue()
        endif()
        if(NOT target IN_LIST modules)
          continue()  # a generated header or a folder of the build
        endif()
        list(APPEND broken "${source}: includes ${header}, but ${module} may not use ${target}")
      else()
        foreach(rule IN LISTS system_headers)
          string(REGEX REPLACE ":[^:]*$" "" pattern "${rule}")
          string(REGEX REPLACE "^.*:" "" owner "${rule}")
          if(header MATCHES "^(${pattern})$" AND NOT module STREQUAL owner)
            list(APPEND broken "${source}: includes <${header}>, which only ${owner} may")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}/src")
endif()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes across the architecture's layers:\n  ${text}")
endif()
message(STATUS "${checked} files include only what their layer may use")
