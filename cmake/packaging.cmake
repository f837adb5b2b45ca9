# The Debian packages, made by CPack from the install rules (scripts/package.sh deb runs it):
# twosets (the window program and what a desktop needs), and twosets-replay (the headless replay
# tool, which needs no SDL), on which twosets depends.
set(CPACK_PACKAGE_NAME twosets)
set(CPACK_PACKAGE_VENDOR "The TwoSets developers")
set(CPACK_PACKAGE_CONTACT "The TwoSets developers <twosets@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL twosets replay)
set(CPACK_DEBIAN_TWOSETS_PACKAGE_NAME twosets)
set(CPACK_DEBIAN_REPLAY_PACKAGE_NAME twosets-replay)
set(CPACK_DEBIAN_PACKAGE_SOURCE twosets)
set(CPACK_COMPONENT_TWOSETS_DEPENDS replay)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Where no window surface can be had (an X screen of 8 or 30 bits), SDL's renderer needs OpenGL.
set(CPACK_DEBIAN_TWOSETS_PACKAGE_RECOMMENDS libgl1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories 0755 and files 0644 or 0755, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# CPack puts its one summary above every package's description, unless it is CPack's own default:
# so it is, and each package's description starts with a summary line of its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
# Each package's summary line, then its extended description; CPack indents the lines and marks
# the empty one as Debian asks.
set(CPACK_DEBIAN_TWOSETS_DESCRIPTION "plane-geometry exercise on two point sets
TwoSets brings back an interactive plane-geometry exercise from the DOS era
as a native program. On a 640 x 480 plot frame in 16 colours you click a
first point set (white) and a second one (magenta); four analysis screens
follow: a circle around the first set, then the nearest pair, the farthest
pair and the two centroids, each with its separating line and every point's
distance to it.

It depends on twosets-replay, which runs the same program on a script of
clicks and keys and writes its screens as PNG files and its report as text.")
set(CPACK_DEBIAN_REPLAY_DESCRIPTION "replays TwoSets sessions headless, writing screens and report
twosets-replay runs the program of TwoSets, a plane-geometry exercise on two
point sets, on a script of clicks and keys instead of a window, in virtual
time: it writes the screens the window would show as PNG files and the
analysis report as text. It needs no display and no SDL; twosets --record
writes such scripts.")

# The source tarball as scripts/package.sh source makes it from a commit: the tracked tree,
# nothing built, named twosets-VERSION.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME twosets-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/dist/" "/node_modules/"
  "/web/dist" "/web/\\\\.dist" "/\\\\.cache/")

include(CPack)
