#!/bin/bash
# bench/extract/run.sh [shipped|large ...]   (default: shipped)
#
# Install step 0 side by side with the stock installer system of Debian's
# nsis package, on the same payload, under the same warm Wine server:
#   A  extract_bench.exe (step 0 of the installer, fresh install), its time
#      taken inside the process around step 0;
#   B  the NSIS installer of the payload (stock-installer.nsi), silent;
#   C  the same NSIS installer built empty.
# NSIS's payload share is B - C.  The runs alternate A, B, C, A, B, C...
# (RUNS times, default 7; 3 for large) and the medians are printed with the
# ratios, and the same from the fastest run of each.  Memory: each
# process's peak resident set (GNU time's %M, what Wine reports as the peak
# working set), and step 0's own PeakWorkingSetSize.  Then one reinstall
# of step 0 over its own installation.
#
# Needs both presets configured (cmake --preset host / win32), makensis
# (apt-get install nsis) and the payload maker of the shared bench folder
# (MAKE_PAYLOAD, else ../shared/bench/make-payload.sh).  Uses a Wine prefix
# of its own, so that the NSIS installer's registry values and links never
# meet the tests' prefix.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
find_shared() {
  for candidate in "$ROOT/../shared/bench/$1" "/work/shared/bench/$1"; do
    [ -e "$candidate" ] && { echo "$candidate"; return; }
  done
}
MAKE_PAYLOAD=${MAKE_PAYLOAD:-$(find_shared make-payload.sh)}
NSI=${NSI:-$(find_shared stock-installer.nsi)}
[ -n "$MAKE_PAYLOAD" ] || { echo "make-payload.sh not found (set MAKE_PAYLOAD)" >&2; exit 2; }
[ -n "$NSI" ] || { echo "stock-installer.nsi not found (set NSI)" >&2; exit 2; }
command -v makensis >/dev/null || { echo "makensis not found: apt-get install nsis" >&2; exit 2; }

WIN=$ROOT/build/win32
STATE=$WIN/bench-extract/wine
WINE_RUN="$ROOT/scripts/wine-run.sh $STATE"
PACK=$ROOT/build/host/bin/nuvra-pack
BENCH_PACKAGE=$WIN/bench-extract/SetupPackage.bin
DRIVE_C=$STATE/prefix/drive_c

cmake --build --preset host --target nuvra-pack >/dev/null
WORK=$(mktemp -d /tmp/nuvra-extract-bench.XXXXXX)
cleanup() {
  rm -rf "$WORK" "$DRIVE_C/bench-step0" "$DRIVE_C/bench-nsis"
  : >"$BENCH_PACKAGE"
  : >"$BENCH_PACKAGE.idx"
  $WINE_RUN --stop >/dev/null 2>&1 || true
}
trap cleanup EXIT
$WINE_RUN --start >/dev/null

# timed OUT CMD...: runs CMD, writes "seconds maxrss_kib" to OUT.time and
# the program's output to OUT.out.
timed() {
  local out=$1
  shift
  /usr/bin/time -o "$out.time" -f "%e %M" "$@" >"$out.out" 2>&1 || echo "failed: $* (see $out.out)" >&2
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
value() { tr -d '\r' <"$1" | awk -v k="$2" '$1==k {print $2}'; }

for profile in "${@:-shipped}"; do
  runs=${RUNS:-$([ "$profile" = large ] && echo 3 || echo 7)}
  echo "== profile $profile ($runs alternating runs each)"
  "$MAKE_PAYLOAD" "$WORK/payload" "$profile" >/dev/null
  echo "payload: $(find "$WORK/payload" -type f | wc -l) files, $(du -sb "$WORK/payload" | cut -f1) bytes"
  "$PACK" pack "$WORK/payload" -o "$BENCH_PACKAGE" >/dev/null
  echo "package: $(stat -c %s "$BENCH_PACKAGE") bytes"
  cmake --build --preset win32 --target extract_bench >/dev/null
  makensis -V1 -DPAYLOAD="$WORK/payload" -DOUTFILE="$WORK/setup.exe" "$NSI"
  makensis -V1 -DPAYLOAD="$WORK/payload" -DOUTFILE="$WORK/setup-empty.exe" -DEMPTY "$NSI"
  echo "NSIS installer: $(stat -c %s "$WORK/setup.exe") bytes, empty $(stat -c %s "$WORK/setup-empty.exe") bytes"

  : >"$WORK/a"; : >"$WORK/a_ws"; : >"$WORK/a_rss"; : >"$WORK/b"; : >"$WORK/b_rss"; : >"$WORK/c"
  for i in $(seq "$runs"); do
    rm -rf "$DRIVE_C/bench-step0"
    timed "$WORK/run" $WINE_RUN "$WIN/bin/extract_bench.exe" 'C:\bench-step0\'
    value "$WORK/run.out" step0_seconds >>"$WORK/a"
    value "$WORK/run.out" end_peak_working_set_mib >>"$WORK/a_ws"
    awk '{print $2/1024}' "$WORK/run.time" >>"$WORK/a_rss"
    for side in b c; do
      exe=$WORK/setup.exe
      [ $side = c ] && exe=$WORK/setup-empty.exe
      rm -rf "$DRIVE_C/bench-nsis"
      timed "$WORK/run" $WINE_RUN "$exe" /S '/D=C:\bench-nsis'
      awk '{print $1}' "$WORK/run.time" >>"$WORK/$side"
      [ $side = b ] && awk '{print $2/1024}' "$WORK/run.time" >>"$WORK/b_rss"
    done
  done
  a=$(median <"$WORK/a"); b=$(median <"$WORK/b"); c=$(median <"$WORK/c")
  a_ws=$(median <"$WORK/a_ws"); a_rss=$(median <"$WORK/a_rss"); b_rss=$(median <"$WORK/b_rss")
  share=$(awk "BEGIN{print $b - $c}")
  printf '%-44s %10s %10s %8s\n' "" "step 0" "NSIS" "ratio"
  printf '%-44s %9.3fs %9.3fs %8.2f\n' "time, medians (NSIS payload share $b - $c s)" "$a" "$share" \
    "$(awk "BEGIN{print ($share > 0) ? $a / $share : 0}")"
  # The fastest runs are the ones the shared machine disturbed least.
  a_min=$(sort -g "$WORK/a" | head -1); b_min=$(sort -g "$WORK/b" | head -1); c_min=$(sort -g "$WORK/c" | head -1)
  share_min=$(awk "BEGIN{print $b_min - $c_min}")
  printf '%-44s %9.3fs %9.3fs %8.2f\n' "time, fastest runs ($b_min - $c_min s)" "$a_min" "$share_min" \
    "$(awk "BEGIN{print ($share_min > 0) ? $a_min / $share_min : 0}")"
  printf '%-44s %7.1fMiB %7.1fMiB %8.2f\n' "peak resident set of the process" "$a_rss" "$b_rss" \
    "$(awk "BEGIN{print $a_rss / $b_rss}")"
  printf '%-44s %7.1fMiB\n' "step 0's PeakWorkingSetSize (in the process)" "$a_ws"
  printf '%-44s %s\n' "step 0 runs (s)" "$(tr '\n' ' ' <"$WORK/a")"
  printf '%-44s %s\n' "NSIS payload runs (s)" "$(tr '\n' ' ' <"$WORK/b")"
  printf '%-44s %s\n' "NSIS empty runs (s)" "$(tr '\n' ' ' <"$WORK/c")"
  timed "$WORK/run" $WINE_RUN "$WIN/bin/extract_bench.exe" 'C:\bench-step0\'
  printf '%-44s %9.3fs, peak %s MiB\n' "step 0, reinstall over its own installation" \
    "$(value "$WORK/run.out" step0_seconds)" "$(value "$WORK/run.out" end_peak_working_set_mib)"
  rm -rf "$WORK/payload" "$DRIVE_C/bench-step0" "$DRIVE_C/bench-nsis"
done
