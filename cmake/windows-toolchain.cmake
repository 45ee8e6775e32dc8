# SPDX-License-Identifier: MIT
# Cross-building the Windows game with Debian's mingw-w64. The -posix
# compilers: the sound thread and std::thread need their thread model.
# The libraries come from scripts/build-windows-deps, whose folder is
# ZUMBO_WINDOWS_DEPS (cmake/windows_libraries.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZUMBO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZUMBO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUMBO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUMBO_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZUMBO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
