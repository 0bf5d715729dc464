#!/bin/bash
# check_static_imports.sh OBJDUMP EXE
#
# The loader resolves an executable's static imports before its entry point
# runs, and looks for a DLL in the program's own folder first unless the
# DLL is on the system's known-DLL list (which it then always takes from
# the system folder).  A setup program runs from a download folder, so it
# may import statically only known DLLs; everything else is delay-loaded
# after the entry point has restricted the search.  The list below holds
# the known DLLs of Windows 7 and later that the program uses.
set -euo pipefail
objdump=${1:?usage: check_static_imports.sh OBJDUMP EXE}
exe=${2:?usage: check_static_imports.sh OBJDUMP EXE}
known="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll psapi.dll
shell32.dll shlwapi.dll user32.dll ws2_32.dll comdlg32.dll"

imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
if [ -z "$imports" ]; then
  echo "check_static_imports: no import table read from $exe" >&2
  exit 1
fi
status=0
for dll in $imports; do
  if ! grep -qw -- "$dll" <<<"$known"; then
    echo "static import of $dll, which is not a known DLL: delay-load it (shell/CMakeLists.txt)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "static imports, all known DLLs: $(echo $imports)"
exit $status
