# Third-party code that the build compiles from Debian's packages, never
# copied into this repository:
#   lzma_sdk_dec  - the LZMA SDK's C decoder (Debian source package 7zip,
#                   unpacked by scripts/bootstrap.sh)
#   lzma_sdk      - the decoder plus the encoder and match finder
#   GTest         - GoogleTest's sources (package googletest)

set(NUVRA_LZMA_SDK_SOURCES /usr/local/src/nuvra-deps/7zip/C CACHE PATH
    "LZMA SDK C sources (Debian source package 7zip)")
if(NOT EXISTS ${NUVRA_LZMA_SDK_SOURCES}/LzmaDec.c)
  message(FATAL_ERROR "LZMA SDK sources not found in ${NUVRA_LZMA_SDK_SOURCES}: run scripts/bootstrap.sh")
endif()

# The SDK headers live beside the sources; reach them as <lzma/LzmaDec.h>
# without putting the whole source folder on a compiler's search path.
set(NUVRA_LZMA_INCLUDE ${CMAKE_BINARY_DIR}/lzma_sdk_include)
file(MAKE_DIRECTORY ${NUVRA_LZMA_INCLUDE})
file(CREATE_LINK ${NUVRA_LZMA_SDK_SOURCES} ${NUVRA_LZMA_INCLUDE}/lzma SYMBOLIC)

# The decoder is compiled for speed even in a build for size: -O2 decodes
# the package markedly faster for a few KB of code (bench/package prints
# both).  Z7_ST: single-threaded, so no thread library is needed.  Like the
# product's own code it carries no unwind tables: nothing unwinds through
# it, and in the installer they were 716 bytes.
add_library(lzma_sdk_dec STATIC ${NUVRA_LZMA_SDK_SOURCES}/LzmaDec.c)
target_compile_definitions(lzma_sdk_dec PUBLIC Z7_ST)
target_compile_options(lzma_sdk_dec PRIVATE -O2 -fno-asynchronous-unwind-tables)
target_include_directories(lzma_sdk_dec SYSTEM PUBLIC ${NUVRA_LZMA_INCLUDE})
set_target_properties(lzma_sdk_dec PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(lzma_sdk STATIC
  ${NUVRA_LZMA_SDK_SOURCES}/LzmaEnc.c
  ${NUVRA_LZMA_SDK_SOURCES}/LzFind.c
  ${NUVRA_LZMA_SDK_SOURCES}/LzFindOpt.c
  ${NUVRA_LZMA_SDK_SOURCES}/CpuArch.c)
target_link_libraries(lzma_sdk PUBLIC lzma_sdk_dec)
set_target_properties(lzma_sdk PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(NUVRA_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian googletest)")
if(NOT EXISTS ${NUVRA_GTEST_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${NUVRA_GTEST_DIR}: run scripts/bootstrap.sh")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${NUVRA_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
