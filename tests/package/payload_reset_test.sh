#!/bin/bash
# payload_reset_test.sh CMAKE SOURCE_DIR SCRATCH_DIR
#
# A maker configures a tree with a payload folder, a code page and a
# version of their own; the plain `cmake --preset win32` that the main job
# and the test command run must then pack the sample payload again.  Both
# configures run the real preset in SCRATCH_DIR (configure only, nothing is
# built); the checks read the tree's cache and the packing and version
# commands it generated.
#
# Exit status: 0 the sample payload is back, 1 a maker's setting survived,
# 2 a configure failed.
set -euo pipefail
cmake=$1 source=$2 scratch=$3
maker=$scratch/maker-payload
rm -rf "$scratch"
mkdir -p "$maker"
echo "a maker's file" > "$maker/readme.txt"

configure() {
  if ! (cd "$source" && "$cmake" --preset win32 -B "$scratch/tree" "$@") >"$scratch/configure.log" 2>&1; then
    tail -n 30 "$scratch/configure.log" >&2
    echo "payload_reset_test: configure failed: cmake --preset win32 $*" >&2
    exit 2
  fi
}
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$scratch/tree/CMakeCache.txt" | head -n 1; }
# The arguments of the generated command that runs TOOL ("nuvra-pack pack",
# "version-header.py").
command_args() {
  grep '^ *COMMAND = ' "$scratch/tree/build.ninja" | grep -F "$1 " | head -n 1 | sed "s|.*$1 ||"
}

failures=0
expect() {
  local what=$1 got=$2 wanted=$3
  if [ "$got" != "$wanted" ]; then
    echo "FAIL $what"
    echo "     is:        $got"
    echo "     should be: $wanted"
    failures=$((failures + 1))
  fi
}

tree=$scratch/tree
sample=$tree/payload-stage
pack_sample="$sample -o $tree/package/SetupPackage.bin --index $tree/package/SetupPackage.idx --progress"
version_sample="$sample/NuvraBrowser.exe $tree/package/NuvraVersion.h \"\""

# The maker's configure takes: otherwise the checks below could not see a
# setting survive.
configure -DNUVRA_PAYLOAD_DIR="$maker" -DNUVRA_PAYLOAD_CODEPAGE=936 -DNUVRA_PRODUCT_VERSION=2.3.4.5
expect "maker's packing command" "$(command_args "nuvra-pack pack")" \
  "$maker -o $tree/package/SetupPackage.bin --index $tree/package/SetupPackage.idx --progress --codepage 936"
maker_ok=$failures

configure
expect "NUVRA_PAYLOAD_DIR" "$(cache_value NUVRA_PAYLOAD_DIR)" ""
expect "NUVRA_PAYLOAD_CODEPAGE" "$(cache_value NUVRA_PAYLOAD_CODEPAGE)" ""
expect "NUVRA_PRODUCT_VERSION" "$(cache_value NUVRA_PRODUCT_VERSION)" ""
expect "the folder the tests compare with" "$(cache_value NUVRA_PACKED_PAYLOAD_DIR)" "$sample"
expect "packing command" "$(command_args "nuvra-pack pack")" "$pack_sample"
expect "version command" "$(command_args "version-header.py")" "$version_sample 1.0.0.0"
expect "pack options" "$(cat "$tree/package/pack-options.txt")" ""
if grep -qF "$maker" "$tree/build.ninja"; then
  expect "the maker's folder in build.ninja" "$(grep -cF "$maker" "$tree/build.ninja") lines" "0 lines"
fi

if [ "$failures" -gt 0 ]; then
  [ "$maker_ok" -gt 0 ] && echo "payload_reset_test: the maker's configure did not take"
  echo "payload_reset_test: $failures check(s) failed; the tree is kept in $tree" >&2
  exit 1
fi
rm -rf "$scratch"
echo "payload_reset_test: the preset packs the sample payload again"
