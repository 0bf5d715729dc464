#!/bin/bash
# check_repro.sh BUILD_DIR [WORK_DIR]
#
# Builds the installer a second time and compares it with BUILD_DIR's byte
# for byte: the payload programs, the package, the compiled resources,
# NuvraSetup.exe and its import library (BUILD_DIR/repro-artefacts.txt lists
# them in the order they are made).  The second tree is configured like
# BUILD_DIR (generator, build type, toolchain, time stamp, payload folder) in
# WORK_DIR (default BUILD_DIR/repro-check), reaching the sources through a
# symbolic link so that the source path differs as well as the build path,
# and without a compiler cache so that every object is compiled again.
#
# Exit status: 0 every file is the same, 1 a file differs (the first one is
# named with its first differing offset), 2 bad usage or a failed build.
set -euo pipefail

usage="usage: check_repro.sh BUILD_DIR [WORK_DIR]"
build=$(cd "${1:?$usage}" && pwd)
work=${2:-$build/repro-check}
cache=$build/CMakeCache.txt
artefacts=$build/repro-artefacts.txt
for needed in "$cache" "$artefacts"; do
  if [ ! -f "$needed" ]; then
    echo "check_repro: $needed not found; configure and build the win32 tree first" >&2
    exit 2
  fi
done

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }

source_dir=$(cache_value CMAKE_HOME_DIRECTORY)
rm -rf "$work"
mkdir -p "$work"
ln -s "$source_dir" "$work/src"
second=$work/build

# The settings that decide the bytes, taken from the first tree.  A toolchain
# file inside the sources is reached through the link too.
toolchain=$(cache_value CMAKE_TOOLCHAIN_FILE)
case $toolchain in
  "$source_dir"/*) toolchain=$work/src/${toolchain#"$source_dir"/} ;;
esac
configure=(-G "$(cache_value CMAKE_GENERATOR)"
           -DCMAKE_BUILD_TYPE="$(cache_value CMAKE_BUILD_TYPE)"
           -DNUVRA_SOURCE_DATE_EPOCH="$(cache_value NUVRA_SOURCE_DATE_EPOCH)")
[ -n "$toolchain" ] && configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
# The default payload is the tree's own staging folder: the second tree
# stages its own.  Any other folder is packed by both.
payload=$(cache_value NUVRA_PAYLOAD_DIR)
[ -n "$payload" ] && [ "$payload" != "$build/payload-stage" ] && configure+=(-DNUVRA_PAYLOAD_DIR="$payload")
configure+=(-DNUVRA_PAYLOAD_CODEPAGE="$(cache_value NUVRA_PAYLOAD_CODEPAGE)"
            -DNUVRA_PRODUCT_VERSION="$(cache_value NUVRA_PRODUCT_VERSION)")

mapfile -t targets < <(sed -n 's/^target //p' "$artefacts")
mapfile -t files < <(sed -n 's/^file //p' "$artefacts")

# A compiler cache would hand back the first tree's objects instead of
# compiling them again.
run_logged() {
  local log=$1; shift
  if ! env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DISABLE=1 \
       "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "check_repro: failed: $* (log: $log)" >&2
    exit 2
  fi
}
started=$(date +%s)
echo "check_repro: second build in $second (sources through $work/src)"
run_logged "$work/configure.log" cmake -S "$work/src" -B "$second" "${configure[@]}"
run_logged "$work/build.log" cmake --build "$second" --target "${targets[@]}" -j 2
echo "check_repro: configured and built in $(( $(date +%s) - started )) s"

# "PE header time stamp", "section .rsrc", ... for an offset in a PE file or
# a COFF object.
coff_place() {
  local file=$1 offset=$2 pe index name size vma lma start rest
  if [ "$(head -c 2 "$file")" = MZ ]; then
    pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
    if [ "$offset" -ge $(( pe + 8 )) ] && [ "$offset" -lt $(( pe + 12 )) ]; then
      echo "PE header time stamp"
      return
    fi
    # The checksum covers the whole file: it differs whenever any byte does.
    if [ "$offset" -ge $(( pe + 88 )) ] && [ "$offset" -lt $(( pe + 92 )) ]; then
      echo "PE checksum, see the next difference"
      return
    fi
  fi
  while read -r index name size vma lma start rest; do
    [[ $index =~ ^[0-9]+$ ]] || continue
    if (( offset >= 16#$start && offset < 16#$start + 16#$size )); then
      echo "section $name"
      return
    fi
  done < <(i686-w64-mingw32-objdump -h "$file" 2>/dev/null)
  echo "headers or padding"
}

# "offset 0x1234 (4660): 0x5f here, 0x60 in the second build" or a length
# difference when one file is the start of the other.
first_difference() {
  local a=$1 b=$2 line offset
  line=$(cmp -l "$a" "$b" 2>/dev/null | head -n 1 || true)
  if [ -z "$line" ]; then
    offset=$(( $(stat -c %s "$a") < $(stat -c %s "$b") ? $(stat -c %s "$a") : $(stat -c %s "$b") ))
    printf 'the shorter file ends at offset 0x%x (%d)' "$offset" "$offset"
  else
    read -r offset here there <<<"$line"
    offset=$(( offset - 1 ))
    printf 'offset 0x%x (%d): 0x%02x here, 0x%02x in the second build' \
      "$offset" "$offset" "0$here" "0$there"
  fi
  case $a in
    *.exe|*.obj|*.res) printf ' [%s]' "$(coff_place "$a" "$offset")" ;;
  esac
  printf '; sizes %d and %d bytes\n' "$(stat -c %s "$a")" "$(stat -c %s "$b")"
}

differing=()
for name in "${files[@]}"; do
  a=$build/$name
  b=$second/$name
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "check_repro: $name missing in $([ -f "$a" ] && echo "$second" || echo "$build")" >&2
    exit 2
  fi
  if cmp -s "$a" "$b"; then
    echo "same      $name"
  else
    echo "DIFFERENT $name: $(first_difference "$a" "$b")"
    differing+=("$name")
  fi
done

if [ ${#differing[@]} -gt 0 ]; then
  echo "check_repro: ${#differing[@]} of ${#files[@]} files differ; the first is ${differing[0]}" \
       "(second build kept in $second)" >&2
  exit 1
fi
installer=$(grep -m1 'NuvraSetup\.exe$' <<<"$(printf '%s\n' "${files[@]}")")
echo "check_repro: all ${#files[@]} files identical; $installer sha256" \
     "$(sha256sum "$build/$installer" | cut -d' ' -f1)"
