# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Programs are linked statically so that they need no mingw DLL at run time;
# with wine installed, ctest runs the test programs through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
# The posix-threads flavour: the win32 one has no std::mutex, which
# GoogleTest needs.
find_program(CMAKE_C_COMPILER NAMES ${mingw_triple}-gcc-posix ${mingw_triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_triple}-g++-posix ${mingw_triple}-g++ REQUIRED)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Headers and libraries come from the mingw sysroot (GL/gl.h, GL/glu.h,
# libopengl32.a, libglu32.a, and zlib from libz-mingw-w64-dev) and from the
# folders where scripts/mingw-freeglut.sh builds freeglut and
# scripts/mingw-image-libs.sh libpng and libjpeg-turbo from Debian's source
# packages; never from the build machine.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(dolmira_cache $ENV{XDG_CACHE_HOME})
else()
  set(dolmira_cache $ENV{HOME}/.cache)
endif()
set(DOLMIRA_MINGW_PREFIX ${dolmira_cache}/dolmira/mingw-w64 CACHE PATH
    "Libraries built for mingw-w64 by the set-up (freeglut)")
set(DOLMIRA_MINGW_IMAGE_PREFIX ${dolmira_cache}/dolmira/mingw-w64-images CACHE PATH
    "Map decoders built for mingw-w64 by the set-up (libpng, libjpeg-turbo)")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${DOLMIRA_MINGW_PREFIX} ${DOLMIRA_MINGW_IMAGE_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config likewise: the build machine's .pc files (assimp, OSMesa) describe
# libraries that cannot be linked into a Windows program.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${mingw_triple}/lib/pkgconfig)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(DOLMIRA_WINE NAMES wine wine64)
if(DOLMIRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DOLMIRA_WINE})
endif()
