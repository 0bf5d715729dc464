# cmake -DFILE=... -P ReportFile.cmake
# Prints where a built file is and how big, the last line of its build:
#   NuvraSetup.exe: /path/to/bin/NuvraSetup.exe, 206848 bytes (202 KiB)
# It reads the file only.
file(SIZE "${FILE}" bytes)
math(EXPR kib "(${bytes} + 512) / 1024")
get_filename_component(name "${FILE}" NAME)
message(NOTICE "${name}: ${FILE}, ${bytes} bytes (${kib} KiB)")
