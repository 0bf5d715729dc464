# win32 tree: packs the payload folder into package/SetupPackage.bin and its
# index package/SetupPackage.idx, which res/ embeds as resources FILE 143
# and FILE 144 of NuvraSetup.exe, and writes package/NuvraVersion.h, the
# version NuvraSetup.exe's own version resource states.
#
#   NUVRA_PAYLOAD_DIR       folder to pack; empty: the staged sample payload
#   NUVRA_PAYLOAD_CODEPAGE  Windows code page of the names (nuvra-pack
#                           --codepage); empty: ASCII names only
#   NUVRA_PRODUCT_VERSION   a.b.c.d for the version resource; empty: the file
#                           version of the payload's NuvraBrowser.exe
#   NUVRA_PACKAGE_FILE      the package file (set for res/ and tests)
#   NUVRA_PACKAGE_INDEX     its index
#
# The win32 preset sets the first three empty on every configure, so the
# tree the tests use always holds the sample payload, whatever was given
# before; scripts/build-installer.sh builds a maker's payload in a tree of
# its own.
include(ExternalProject)

set(NUVRA_PAYLOAD_DIR "" CACHE PATH "Folder whose files NuvraSetup.exe installs (empty: the sample payload)")
set(NUVRA_PAYLOAD_CODEPAGE "" CACHE STRING "Windows code page of the payload's names (empty: ASCII only)")
set(NUVRA_PRODUCT_VERSION "" CACHE STRING "Version a.b.c.d of NuvraSetup.exe (empty: NuvraBrowser.exe's)")
if(NUVRA_PAYLOAD_DIR)
  get_filename_component(payload_dir "${NUVRA_PAYLOAD_DIR}" ABSOLUTE)
else()
  set(payload_dir ${CMAKE_BINARY_DIR}/payload-stage)
endif()
# The folder this tree packs, for tests/ and res/.
set(NUVRA_PACKED_PAYLOAD_DIR ${payload_dir} CACHE INTERNAL "")
set(pack_options)
if(NUVRA_PAYLOAD_CODEPAGE)
  list(APPEND pack_options --codepage ${NUVRA_PAYLOAD_CODEPAGE})
endif()
if(NUVRA_PRODUCT_VERSION AND NOT NUVRA_PRODUCT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "NUVRA_PRODUCT_VERSION must be four numbers a.b.c.d, not ${NUVRA_PRODUCT_VERSION}")
endif()
set(NUVRA_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(NUVRA_PACK_TOOL ${NUVRA_HOST_TOOLS_DIR}/nuvra-pack CACHE INTERNAL "")
set(NUVRA_PACKAGE_FILE ${CMAKE_BINARY_DIR}/package/SetupPackage.bin CACHE INTERNAL "")
set(NUVRA_PACKAGE_INDEX ${CMAKE_BINARY_DIR}/package/SetupPackage.idx CACHE INTERNAL "")
set(payload_listing ${CMAKE_BINARY_DIR}/package/payload-files.txt)

# The tool is built natively with the host's cc/c++: no toolchain file is
# passed on, so nothing of the MinGW cross setup reaches it.  BUILD_ALWAYS
# lets the inner build notice source changes; the binary only changes when
# they do.
ExternalProject_Add(nuvra_host_tools
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/host-build
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools-build
  CMAKE_ARGS
    -DCMAKE_C_COMPILER=cc
    -DCMAKE_CXX_COMPILER=c++
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${NUVRA_HOST_TOOLS_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target nuvra-pack -j 2
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${NUVRA_PACK_TOOL})

# The payload may be staged by the build, so its files are unknown at
# configure time.  A listing of names and content hashes is refreshed on
# every build and rewritten only when it changes; the package depends on it.
add_custom_target(nuvra_payload_listing
  COMMAND ${CMAKE_COMMAND} -DPAYLOAD_DIR=${payload_dir} -DLISTING=${payload_listing}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/PayloadListing.cmake
  BYPRODUCTS ${payload_listing}
  VERBATIM)
if(TARGET nuvra_payload_stage AND NOT NUVRA_PAYLOAD_DIR)
  add_dependencies(nuvra_payload_listing nuvra_payload_stage)
endif()

# The packing takes minutes for a large payload: it has the terminal, and
# prints its progress as lines where there is none (a log).  The options
# are part of the listing's neighbour: a changed code page repacks.
set(pack_settings ${CMAKE_BINARY_DIR}/package/pack-options.txt)
file(CONFIGURE OUTPUT ${pack_settings} CONTENT "${pack_options}\n")
add_custom_command(OUTPUT ${NUVRA_PACKAGE_FILE} ${NUVRA_PACKAGE_INDEX}
  COMMAND ${NUVRA_PACK_TOOL} pack ${payload_dir} -o ${NUVRA_PACKAGE_FILE}
          --index ${NUVRA_PACKAGE_INDEX} --progress ${pack_options}
  DEPENDS ${payload_listing} ${pack_settings} ${NUVRA_PACK_TOOL} nuvra_host_tools
          nuvra_payload_listing
  COMMENT "Packing ${payload_dir} into package/SetupPackage.bin"
  USES_TERMINAL
  VERBATIM)
add_custom_target(nuvra_package_file ALL DEPENDS ${NUVRA_PACKAGE_FILE} ${NUVRA_PACKAGE_INDEX})

# The version NuvraSetup.exe states: given, or NuvraBrowser.exe's.
set(NUVRA_VERSION_HEADER ${CMAKE_BINARY_DIR}/package/NuvraVersion.h CACHE INTERNAL "")
add_custom_command(OUTPUT ${NUVRA_VERSION_HEADER}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/version-header.py
          ${payload_dir}/NuvraBrowser.exe ${NUVRA_VERSION_HEADER} "${NUVRA_PRODUCT_VERSION}"
          ${PROJECT_VERSION}.0
  DEPENDS ${payload_listing} ${CMAKE_CURRENT_SOURCE_DIR}/version-header.py nuvra_payload_listing
  COMMENT "Taking the version of NuvraSetup.exe"
  VERBATIM)
add_custom_target(nuvra_version_header DEPENDS ${NUVRA_VERSION_HEADER})
