# Fails when a source of FOLDER includes a header of a folder FOLDER did not
# declare as used. Called with -DFOLDER=name -DALLOWED=a;b;c -DSOURCES=files
# -DSTAMP=file.
cmake_minimum_required(VERSION 3.25)
set(bad "")
foreach(file IN LISTS SOURCES)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_0-9]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_0-9]+)/.*$" "\\1" target "${line}")
    if(NOT target STREQUAL FOLDER AND NOT target IN_LIST ALLOWED)
      string(APPEND bad "\n  ${file}: includes ${target}/, which ${FOLDER}/ does not declare")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Dependencies: a folder may include only the folders it declares "
                      "in CMakeLists.txt (talmir_library … USES).${bad}")
endif()
file(WRITE "${STAMP}" "")
