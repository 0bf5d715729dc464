#!/bin/bash
# bench/package/run.sh [shipped|large]   (default: shipped)
# Builds the browser-like payload of make-payload.sh, packs it with
# nuvra-pack and prints, each beside its peer from the same run:
#   - the package's size beside 7zz's solid plain LZMA of the same files
#     (7zz a -mx9 -m0=LZMA -mf=off), and beside 7zz's default for them,
#     which adds the BCJ2 filter for executables (a format the installer's
#     raw LZMA package cannot carry);
#   - decoding speed on the host: the SDK in one piece, the streaming
#     reader, liblzma;
#   - peak memory of nuvra-pack verify (streaming) beside 7zz t;
#   - with the win32 preset configured: decoding speed under Wine of the
#     decoder built three ways (2011 SDK for size, current SDK for size,
#     current SDK for speed as the installer has it) and their code size.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
profile=${1:-shipped}
host=$top/build/host
win=$top/build/win32
make_payload=${MAKE_PAYLOAD:-}
for candidate in "$top/../shared/bench/make-payload.sh" /work/shared/bench/make-payload.sh; do
  [ -z "$make_payload" ] && [ -x "$candidate" ] && make_payload=$candidate
done
[ -n "$make_payload" ] || { echo "run.sh: make-payload.sh not found (set MAKE_PAYLOAD)" >&2; exit 2; }
command -v 7zz >/dev/null || { echo "run.sh: 7zz not found (scripts/bootstrap.sh installs 7zip)" >&2; exit 2; }

if [ -f "$host/CMakeCache.txt" ]; then cmake "$host" >/dev/null; else (cd "$top" && cmake --preset host >/dev/null); fi
cmake --build "$host" --target nuvra-pack package_bench -j2 >/dev/null
work=$(mktemp -d "$host/bench-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$make_payload" "$work/payload" "$profile" >/dev/null
echo "payload ($profile): $(find "$work/payload" -type f | wc -l) files, $(du -sb "$work/payload" | cut -f1) bytes"

echo "-- size"
start=$(date +%s.%N)
"$host/bin/nuvra-pack" pack "$work/payload" -o "$work/SetupPackage.bin" --no-require >/dev/null
end=$(date +%s.%N)
(cd "$work/payload" && 7zz a -mx9 -m0=LZMA -mf=off -ms=on "$work/plain.7z" . >/dev/null)
(cd "$work/payload" && 7zz a -mx9 -m0=LZMA -ms=on "$work/default.7z" . >/dev/null)
package=$(stat -c %s "$work/SetupPackage.bin")
plain=$(stat -c %s "$work/plain.7z")
default=$(stat -c %s "$work/default.7z")
printf '%-44s %10d bytes  (packed in %.1f s)\n' "nuvra-pack package" "$package" "$(awk "BEGIN{print $end - $start}")"
printf '%-44s %10d bytes\n' "7zz -mx9 -m0=LZMA -mf=off (plain LZMA)" "$plain"
printf '%-44s %10d bytes\n' "7zz -mx9 -m0=LZMA (adds BCJ2 for .exe/.dll)" "$default"
awk -v p="$package" -v a="$plain" -v b="$default" \
  'BEGIN { printf "ratio package / 7zz plain LZMA:   %.4f\nratio package / 7zz with BCJ2:    %.4f\n", p / a, p / b }'

echo "-- decoding on the host"
"$host/bin/package_bench" "$work/SetupPackage.bin" 5

echo "-- peak memory"
/usr/bin/time -f "nuvra-pack verify (streaming)   %e s, peak RSS %M KiB" \
  "$host/bin/nuvra-pack" verify "$work/SetupPackage.bin" --no-require >/dev/null
/usr/bin/time -f "7zz t (solid plain LZMA)         %e s, peak RSS %M KiB" \
  7zz t "$work/plain.7z" >/dev/null

if [ -f "$win/CMakeCache.txt" ]; then
  echo "-- the decoder's build, under Wine (mean CPU time per decode; rounds alternate)"
  variants=(decode_bench_2011 decode_bench_os decode_bench_o2)
  cmake --build "$win" --target "${variants[@]}" >/dev/null
  wine_run="$top/scripts/wine-run.sh $win/wine"
  package_win="Z:${work//\//\\}\\SetupPackage.bin"
  for round in 1 2 3; do
    for v in "${variants[@]}"; do
      [ -f "$win/bin/$v.exe" ] || continue
      printf '%-20s round %d: ' "$v" "$round"
      $wine_run "$win/bin/$v.exe" "$package_win" 10 2>&1 | tr -d '\r'
    done
  done
  for lib in lzma_bench_dec_2011 lzma_bench_dec_os lzma_sdk_dec; do
    [ -f "$win/lib/lib$lib.a" ] || continue
    printf '%-20s code: %6d bytes of .text\n' "$lib" \
      "$(i686-w64-mingw32-size -t "$win/lib/lib$lib.a" | awk 'END { print $1 }')"
  done
fi
