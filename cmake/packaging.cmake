# The Debian package, made by CPack from the install rules (scripts/package.sh deb runs it).
set(CPACK_PACKAGE_NAME twosets)
set(CPACK_PACKAGE_VENDOR "The TwoSets developers")
set(CPACK_PACKAGE_CONTACT "The TwoSets developers <twosets@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plane-geometry exercise on two point sets")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories 0755 and files 0644 or 0755, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The extended description; CPack indents its lines and marks the empty one as Debian asks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TwoSets brings back an interactive plane-geometry exercise from the DOS era
as a native program. On a 640 x 480 plot frame in 16 colours you click a
first point set (white) and a second one (magenta); four analysis screens
follow: a circle around the first set, then the nearest pair, the farthest
pair and the two centroids, each with its separating line and every point's
distance to it.

The package also holds twosets-replay, which runs the same program on a
script of clicks and keys and writes its screens as PNG files and its
report as text.")

include(CPack)
