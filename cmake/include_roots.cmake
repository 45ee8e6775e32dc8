# SPDX-License-Identifier: MIT
# Every library sees only the folders it may use. No source folder is an
# include folder: each library gets a root generated in the build tree that
# holds links to just the permitted folders (or single headers), so an include
# across a layer is "file not found" at compile time instead of a habit. Links
# rather than copies keep edits, dependency tracking and debuggers on the real
# files; a whole folder is linked wherever a library may use all of it, so
# files can move inside that folder without touching the lists.
set(ZUMBO_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# zumbo_include_root(NAME ENTRY...): a root named NAME holding each ENTRY (a
# folder or file path relative to the calling CMakeLists.txt's folder) under
# the same relative path, so it is included as "folder/file.h".
function(zumbo_include_root name)
  set(root ${ZUMBO_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(entry IN LISTS ARGN)
    set(target ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
    if(NOT EXISTS ${target})
      message(FATAL_ERROR "include root ${name}: ${here}/${entry} does not exist")
    endif()
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${target} ${root}/${entry} SYMBOLIC)
  endforeach()
endfunction()

# The roots hold only what they name, but a quoted include is looked up
# beside the including file first, so "../shell/session.h" would reach any
# folder. A build step refuses such includes in the game's and the tools'
# sources, and every program and library of theirs waits for it.
function(zumbo_check_includes)
  set(folders ${ARGN})
  set(globs "")
  foreach(folder IN LISTS folders)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.c ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  set(stamp ${PROJECT_BINARY_DIR}/include-check.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} "-DFOLDERS=${folders}" -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that no include climbs out of its folder"
    VERBATIM)
  add_custom_target(zumbo_include_check DEPENDS ${stamp})
  foreach(folder IN LISTS folders)
    zumbo_targets_under(${PROJECT_SOURCE_DIR}/${folder} targets)
    foreach(target IN LISTS targets)
      add_dependencies(${target} zumbo_include_check)
    endforeach()
  endforeach()
endfunction()

# The build targets defined in DIR and the folders below it.
function(zumbo_targets_under dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zumbo_targets_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
