#!/bin/bash
# The maker's one command: NuvraSetup.exe around a folder of your files.
#
#   build-installer.sh PAYLOAD_DIR [-o OUT.exe] [--codepage N] [--version a.b.c.d]
#
# PAYLOAD_DIR   the files to install, as they are to lie in the install
#               directory (NuvraBrowser.exe, NuvraUninstall.exe and
#               NuvraCtrl.exe at its top; README "Building an installer for
#               your own files")
# -o OUT.exe    where the installer goes (default: NuvraSetup.exe in the
#               current folder)
# --codepage N  the Windows code page the names are stored in (936 for
#               Simplified Chinese; 65001 holds every name); without it,
#               names must be ASCII
# --version V   the version NuvraSetup.exe states (default: the file version
#               of the payload's NuvraBrowser.exe)
#
# Configures a build tree of its own (build/installer, or
# NUVRA_INSTALLER_BUILD_DIR), never the one the tests use; packs the
# payload first, so a refused payload stops the build before the installer
# is compiled; builds only NuvraSetup.exe; prints its path, size and
# SHA-256.
#
# Exit status: 0 built, 1 bad usage, 2 the payload was refused or the build
# failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '4,5p' "$0" | sed 's/^# *//' >&2
  [ -n "${1:-}" ] && echo "build-installer: $1" >&2
  exit 1
}

payload="" out="$PWD/NuvraSetup.exe" codepage="" version=""
while [ $# -gt 0 ]; do
  case $1 in
    -o) [ $# -ge 2 ] || usage "-o needs a file"; out=$2; shift 2 ;;
    --codepage) [ $# -ge 2 ] || usage "--codepage needs a number"; codepage=$2; shift 2 ;;
    --version) [ $# -ge 2 ] || usage "--version needs a.b.c.d"; version=$2; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) usage "unknown option $1" ;;
    *) [ -z "$payload" ] || usage "one payload folder only"; payload=$1; shift ;;
  esac
done
[ -n "$payload" ] || usage "no payload folder given"
[ -d "$payload" ] || { echo "build-installer: $payload: no such folder" >&2; exit 2; }
payload=$(cd "$payload" && pwd)
if [ -n "$version" ] && ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  usage "--version takes four numbers a.b.c.d"
fi
out_dir=$(dirname "$out")
[ -d "$out_dir" ] && [ -w "$out_dir" ] || { echo "build-installer: $out_dir: no folder to write into" >&2; exit 2; }
out="$(cd "$out_dir" && pwd)/$(basename "$out")"

build=${NUVRA_INSTALLER_BUILD_DIR:-$top/build/installer}
echo "== configuring $build"
configure=(-DNUVRA_PAYLOAD_DIR="$payload" -DNUVRA_PAYLOAD_CODEPAGE="$codepage"
           -DNUVRA_PRODUCT_VERSION="$version")
if [ -z "${NUVRA_INSTALLER_BUILD_DIR:-}" ]; then
  (cd "$top" && cmake --preset installer "${configure[@]}" >/dev/null)
else
  (cd "$top" && cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
     -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686-posix.cmake" "${configure[@]}" >/dev/null)
fi

# The package tool and the payload's listing first, quietly: the maker
# needs no compiler lines, only their log when they fail.
echo "== packing $payload"
prepare_log=$build/maker-prepare.log
if ! cmake --build "$build" --target nuvra_host_tools nuvra_payload_listing >"$prepare_log" 2>&1; then
  tail -n 30 "$prepare_log" >&2
  echo "build-installer: the package tool did not build (log: $prepare_log)" >&2
  exit 2
fi
# Then the packing alone: nuvra-pack's progress and its reasons for
# refusing the payload (stderr) reach the terminal; ninja's own lines (the
# failed command line) go to a log.  A refusal ends the build here, before
# anything of the installer is compiled.
pack_log=$build/maker-packing.log
if ! cmake --build "$build" --target nuvra_package_file >"$pack_log"; then
  echo "build-installer: nuvra-pack refused $payload (reasons above); nothing of the installer was built" >&2
  exit 2
fi
grep -F ' bytes packed into ' "$pack_log" || true
"$build/host-tools/nuvra-pack" verify "$build/package/SetupPackage.bin" \
  --index "$build/package/SetupPackage.idx"

echo "== building NuvraSetup.exe"
cmake --build "$build" --target NuvraSetup
cp "$build/bin/NuvraSetup.exe" "$out"

echo
echo "installer: $out"
echo "size:      $(stat -c %s "$out") bytes"
echo "sha256:    $(sha256sum "$out" | cut -d' ' -f1)"
echo "version:   $(sed -n 's/^#define NUVRA_VERSION_TEXT "\(.*\)"/\1/p' "$build/package/NuvraVersion.h")"
