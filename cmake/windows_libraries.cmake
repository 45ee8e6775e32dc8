# SPDX-License-Identifier: MIT
# The Windows build's libraries: static, from the folder
# scripts/build-windows-deps printed (ZUMBO_WINDOWS_DEPS). Named as the
# Linux build names what pkg-config finds, so the targets link the same way.
set(ZUMBO_WINDOWS_DEPS "" CACHE PATH "Folder of the Windows libraries (scripts/build-windows-deps)")
if(NOT EXISTS "${ZUMBO_WINDOWS_DEPS}/.built")
  message(FATAL_ERROR "ZUMBO_WINDOWS_DEPS (${ZUMBO_WINDOWS_DEPS}) holds no built libraries: "
                      "run scripts/build-windows-deps and pass its folder, or use `make windows`")
endif()
set(deps ${ZUMBO_WINDOWS_DEPS})

function(zumbo_windows_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
endfunction()

# What SDL itself needs of Windows when linked statically.
set(sdl_system_libs m user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32 dinput8)
zumbo_windows_library(PkgConfig::SDL2 INCLUDES ${deps}/include/SDL2
  LIBS ${deps}/lib/libSDL2.a ${sdl_system_libs})
zumbo_windows_library(PNG::PNG INCLUDES ${deps}/include LIBS ${deps}/lib/libpng16.a ${deps}/lib/libz.a)
zumbo_windows_library(ZLIB::ZLIB INCLUDES ${deps}/include LIBS ${deps}/lib/libz.a)
zumbo_windows_library(PkgConfig::SDL2_TTF INCLUDES ${deps}/include/SDL2
  LIBS ${deps}/lib/libSDL2_ttf.a ${deps}/lib/libfreetype.a ${deps}/lib/libz.a PkgConfig::SDL2)
zumbo_windows_library(PkgConfig::MINIZIP INCLUDES ${deps}/include/minizip
  LIBS ${deps}/lib/libminizip.a ${deps}/lib/libz.a)
