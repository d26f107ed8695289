# Compiles the Windows branches of the platform units with the MinGW-w64 cross compiler
# and the project's warnings, so that code no Linux build compiles at least stays valid
# C++ for Windows. Nothing is linked and nothing runs.
#   cmake -DCOMPILER=... -DSOURCE_DIR=src -DWORK_DIR=... "-DFLAGS=..." "-DUNITS=..."
#         "-DHEADER_DIRS=..." -P windows_compile.cmake
# poppler, Tesseract, Leptonica and Hunspell have no Windows headers on this machine; their
# Debian headers are platform-neutral C++, and only their folders (not the rest of
# /usr/include, whose POSIX headers would hide a missing Windows branch) are offered to
# the compiler, through links in WORK_DIR.
cmake_minimum_required(VERSION 3.25)
if(NOT COMPILER)
  message(FATAL_ERROR "MinGW-w64 cross compiler x86_64-w64-mingw32-g++-posix not found; "
                      "scripts/install-deps installs it (g++-mingw-w64-x86-64)")
endif()

set(headers ${WORK_DIR}/include)
file(REMOVE_RECURSE ${headers})
file(MAKE_DIRECTORY ${headers})
foreach(dir IN LISTS HEADER_DIRS)
  get_filename_component(name ${dir} NAME)
  file(CREATE_LINK ${dir} ${headers}/${name} SYMBOLIC)
endforeach()

set(failed)
foreach(unit IN LISTS UNITS)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -fopenmp ${FLAGS} -I${SOURCE_DIR}
            -isystem ${headers} ${SOURCE_DIR}/${unit}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(STATUS "Windows: ${unit} compiles")
  else()
    message("${output}")
    message(STATUS "Windows: ${unit} does NOT compile")
    list(APPEND failed ${unit})
  endif()
endforeach()
if(failed)
  list(JOIN failed ", " failed_text)
  message(FATAL_ERROR "Units that do not compile for Windows: ${failed_text}")
endif()
