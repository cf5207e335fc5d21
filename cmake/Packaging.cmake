# The Debian package, made by CPack from the install rules (scripts/package.sh, or
# `cpack --preset deb` after building the release tree). Its Depends line is worked out from the
# installed binaries by dpkg-shlibdeps, and the libraries opened at run time are added to it.
set(CPACK_PACKAGE_NAME brindlemark)
set(CPACK_PACKAGE_VENDOR Tevalon)
set(CPACK_PACKAGE_CONTACT "Brindlemark <${BRINDLEMARK_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join GIF pictures side by side or stacked into one GIF")
# The long description keeps its lines under 80 columns, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
    "Brindlemark joins several GIF pictures into one: side by side or stacked,
at full size or reduced to a percentage, without gaps, and writes the result
as one GIF with 256, 216, 128, 64, 32, 16 or 8 colours, optionally dithered
and optionally interlaced. The batch command brindlemark-join runs the same
join from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BRINDLEMARK_SOURCE_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its windowing plugin at run time, so no binary names it: without the X11 one the window
# program cannot start on a desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Nor does any name the picture libraries the converter opens when it first needs one: the
# packages that hold them are added here.
foreach(library IN LISTS BRINDLEMARK_LOADED_LIBRARIES)
    execute_process(COMMAND dpkg-query --search ${library}
        OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:,]+)")
        message(FATAL_ERROR "no Debian package holds ${library}")
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
endforeach()

include(CPack)
