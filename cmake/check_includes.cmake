cmake_minimum_required(VERSION 3.25)
# Fails when a source of a library includes a project header from a folder the library
# may not use, so that dependencies keep pointing down: core <- layouts, output <- batch
# <- cli, app. Run by the build before the library's sources are compiled.
#   -DLIBRARY=name -DALLOWED=core;layouts -DSOURCES=a.cpp;b.h -DSTAMP=file
foreach(source IN LISTS SOURCES)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" folder "${line}")
    if(NOT folder IN_LIST ALLOWED)
      string(STRIP "${line}" line)
      list(JOIN ALLOWED ", " allowed_text)
      message(FATAL_ERROR "${source}: ${line}\n"
              "${LIBRARY} may include only headers of: ${allowed_text}")
    endif()
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
