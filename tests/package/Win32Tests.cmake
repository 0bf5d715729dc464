# win32 tree: a test program built like NuvraSetup.exe, with the package and
# its index as its own resources FILE 143 and 144, reads them under Wine and
# compares them with the payload folder they were packed from.
nuvra_add_test(package_resource_test
  SOURCES package_resource_test.cpp package_resource_test.rc
  LIBS nuvra_package)
add_dependencies(package_resource_test nuvra_package_file)
# windres finds "SetupPackage.bin" through the include path, as res/ does.
target_include_directories(package_resource_test PRIVATE ${CMAKE_BINARY_DIR}/package)
set_source_files_properties(package_resource_test.rc PROPERTIES
  OBJECT_DEPENDS "${NUVRA_PACKAGE_FILE};${NUVRA_PACKAGE_INDEX}")
set_source_files_properties(package_resource_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "NUVRA_TEST_PAYLOAD_DIR=\"${NUVRA_PACKED_PAYLOAD_DIR}\"")

# The package that the build embeds passes the tool's own check, and is the
# package its embedded index describes.
nuvra_add_command_test(package_embedded_verify
  COMMAND ${NUVRA_PACK_TOOL} verify ${NUVRA_PACKAGE_FILE} --index ${NUVRA_PACKAGE_INDEX})

# The maker's one command on a payload with Chinese and accented names, and
# its installer run through the window: the files arrive intact.
nuvra_add_command_test(maker_install
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/maker_install_test.py ${CMAKE_BINARY_DIR}
  LOCKS hkcu_uninstall shortcuts desktop processes trace nuvra_browser default_browser display
  TIMEOUT 900)

# NuvraSetup.exe's file properties: the product, and the sample
# NuvraBrowser.exe's version.
nuvra_add_command_test(setup_version_resource
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_version_resource.py
          $<TARGET_FILE:NuvraSetup> ${NUVRA_PACKED_PAYLOAD_DIR}/NuvraBrowser.exe)

# A maker's payload, code page and version do not outlive the next plain
# `cmake --preset win32`: a scratch tree is configured (not built) both
# ways.  No Wine: it runs cmake only.
add_test(NAME package_inputs_reset
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/payload_reset_test.sh ${CMAKE_COMMAND}
          ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/payload-reset-check)
set_tests_properties(package_inputs_reset PROPERTIES TIMEOUT 120)

# The maker's one command on payloads nuvra-pack refuses: a clear refusal,
# and nothing of the installer compiled.  A tree of its own beside this one
# (at the same depth, so a compiler cache serves its package tool).  No
# Wine.
add_test(NAME maker_refusal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/maker_refusal_test.sh ${NUVRA_PACKED_PAYLOAD_DIR}
          ${CMAKE_BINARY_DIR}-maker-refusal)
set_tests_properties(maker_refusal PROPERTIES TIMEOUT 300)
