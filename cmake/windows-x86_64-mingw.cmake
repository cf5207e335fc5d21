# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which Qt and
# std::thread need). Libraries come from the MinGW sysroot and from the folders listed in
# BRINDLEMARK_WINDOWS_PREFIXES; programs (moc, rcc, ...) from the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRINDLEMARK_WINDOWS_PREFIXES)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BRINDLEMARK_WINDOWS_PREFIXES})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the .pc files of those folders only, never the host's.
set(pkg_config_dirs)
foreach(prefix IN LISTS BRINDLEMARK_WINDOWS_PREFIXES)
    list(APPEND pkg_config_dirs ${prefix}/lib/pkgconfig ${prefix}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# Every program links the C++ runtime, libgcc and winpthreads in, so no MinGW DLL travels with it
# (the project also looks for static archives only; see CMakeLists.txt).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Release programs carry no symbols (the converter is embedded in the program as it is linked).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
