# SPDX-License-Identifier: MIT
# Run as a build step (cmake -P): refuses any #include "../..." or <../...>
# in the sources under ROOT/FOLDERS, naming each file and line, and touches
# STAMP when there is none.
set(found "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name ${ROOT} ${source})
      string(STRIP "${line}" line)
      string(APPEND found "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include climbs out of its folder; include through the library's own root "
                      "(\"folder/file.h\") instead:\n${found}")
endif()
file(TOUCH ${STAMP})
