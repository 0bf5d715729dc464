# Byte-identical win32 artefacts: the same sources and payload give the same
# payload programs, package and NuvraSetup.exe, whatever the build folder, the
# time of day or the machine, so that a signed or published installer can be
# rebuilt and compared.  tests/repro/ builds the installer a second time in
# another folder and compares the bytes.
#
#   NUVRA_SOURCE_DATE_EPOCH  the time written into every PE header and export
#                            table, in seconds since 1970 (default: the
#                            SOURCE_DATE_EPOCH environment variable at
#                            configure time, else 0).  For the last commit's
#                            time: SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
#
# The stamp is not taken from git by default: it would tie the bytes to commit
# metadata rather than to the sources (a tarball and a clone of the same tree
# would differ), and an incremental build would keep the stamp of the commit
# it was configured at while a fresh one takes the newest.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(nuvra_default_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(nuvra_default_epoch 0)
endif()
set(NUVRA_SOURCE_DATE_EPOCH "${nuvra_default_epoch}" CACHE STRING
    "Time stamp of the PE files, seconds since 1970 (default: SOURCE_DATE_EPOCH, else 0)")
# The PE header holds the stamp in 32 bits.
if(NOT NUVRA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" OR NUVRA_SOURCE_DATE_EPOCH GREATER 4294967295)
  message(FATAL_ERROR "NUVRA_SOURCE_DATE_EPOCH must be a whole number of seconds "
                      "from 0 to 4294967295, not \"${NUVRA_SOURCE_DATE_EPOCH}\"")
endif()

# The MinGW linker stamps the PE header and the export table with the time of
# the link unless SOURCE_DATE_EPOCH is set in its environment (it has no
# option that takes a time).  The launcher sets it for every link, so a value
# left in the shell of whoever builds cannot leak in either.
foreach(lang IN ITEMS C CXX)
  set(CMAKE_${lang}_LINKER_LAUNCHER
      ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${NUVRA_SOURCE_DATE_EPOCH})
endforeach()

# Static archives without member times, owners or modes (the D modifier),
# whatever the default of the binutils at hand.
foreach(lang IN ITEMS C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()

# Build paths stay out of the objects: __FILE__ (an assert, a log line) and
# any debug information name files relative to the top of the tree.  A
# compiler cache with a base folder (ccache's CCACHE_BASEDIR) hands the
# compiler source paths relative to the build folder, such as
# "../../payload/NuvraWeb.cpp": those are mapped too.  The build folder comes
# last because it usually lies inside the source folder and the compiler
# applies the last map that matches.
file(RELATIVE_PATH nuvra_source_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set(nuvra_path_maps ${PROJECT_SOURCE_DIR}/=)
if(nuvra_source_from_build MATCHES "^\\.\\.")
  string(REGEX REPLACE "/$" "" nuvra_source_from_build "${nuvra_source_from_build}")
  list(APPEND nuvra_path_maps ${nuvra_source_from_build}/=)
endif()
list(APPEND nuvra_path_maps ${PROJECT_BINARY_DIR}/=build/)
foreach(map IN LISTS nuvra_path_maps)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${map}>")
endforeach()
