#!/bin/bash
# nuvra_pack_cli_test.sh NUVRA_PACK
# The command line itself: usage errors exit 1 naming the option, bad
# input exits 2 naming the file (the output's folder before any work),
# success exits 0, and progress appears on a terminal or when asked for.
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect CODE DESCRIPTION -- COMMAND...
  local want=$1 what=$2; shift 3
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat "$work/err"; failures=$((failures + 1))
  fi
}

mkdir -p "$work/payload/sub"
for f in NuvraBrowser.exe NuvraUninstall.exe NuvraCtrl.exe sub/data.txt; do
  echo "$f" > "$work/payload/$f"
done
head -c 3000000 /dev/urandom > "$work/payload/sub/random.bin"

expect 0 "--help" -- "$tool" --help
grep -q "nuvra-pack pack DIR -o FILE" "$work/out" || { echo "FAIL: --help text"; failures=$((failures + 1)); }
expect 1 "no command" -- "$tool"
expect 1 "unknown command" -- "$tool" frobnicate
expect 1 "pack without -o" -- "$tool" pack "$work/payload"
expect 1 "unknown flag" -- "$tool" pack "$work/payload" -o "$work/p.bin" --fast
expect 1 "unpack without folder" -- "$tool" unpack "$work/p.bin"
expect 1 "unknown option" -- "$tool" verify "$work/p.bin" --bogus
grep -q "unknown option --bogus" "$work/err" || { echo "FAIL: unknown option not named"; cat "$work/err"; failures=$((failures + 1)); }
expect 0 "--version" -- "$tool" --version
grep -q "^nuvra-pack [0-9]" "$work/out" || { echo "FAIL: --version text"; cat "$work/out"; failures=$((failures + 1)); }
expect 1 "unknown code page" -- "$tool" pack "$work/payload" -o "$work/p.bin" --codepage 437
# The output's folder is checked before anything is read: with --progress
# the reading would show.
expect 2 "output folder missing" -- "$tool" pack "$work/payload" -o "$work/no/such/p.bin" --progress
grep -q "no/such/p.bin: cannot be written" "$work/err" || { echo "FAIL: output folder not named"; cat "$work/err"; failures=$((failures + 1)); }
if grep -q "reading\|compressing" "$work/err"; then echo "FAIL: packed before checking the output"; failures=$((failures + 1)); fi
expect 2 "missing payload folder" -- "$tool" pack "$work/none" -o "$work/p.bin"
[ "$(wc -l < "$work/err")" = 1 ] || { echo "FAIL: more than one line for a missing folder"; cat "$work/err"; failures=$((failures + 1)); }

expect 0 "pack" -- "$tool" pack "$work/payload" -o "$work/p.bin"
if [ -s "$work/err" ]; then echo "FAIL: pack wrote to stderr without a terminal"; cat -A "$work/err"; failures=$((failures + 1)); fi
[ -s "$work/p.bin.idx" ] || { echo "FAIL: pack wrote no index"; failures=$((failures + 1)); }
expect 0 "verify" -- "$tool" verify "$work/p.bin"
expect 0 "verify against the index" -- "$tool" verify "$work/p.bin" --index "$work/p.bin.idx"
# A byte after the stream: the package still decodes, but is not the one
# the index describes.
{ cat "$work/p.bin"; printf 'x'; } > "$work/longer.bin"
expect 0 "verify a longer package" -- "$tool" verify "$work/longer.bin"
expect 2 "verify a longer package against the index" -- "$tool" verify "$work/longer.bin" --index "$work/p.bin.idx"
grep -q "differs from its index" "$work/err" || { echo "FAIL: index mismatch not named"; cat "$work/err"; failures=$((failures + 1)); }
expect 2 "names too long for a deep directory" -- "$tool" verify "$work/p.bin" --dir-chars 250
grep -q "random.bin\": too long for the install directory" "$work/err" || { echo "FAIL: refusal does not name the record and rule"; cat "$work/err"; failures=$((failures + 1)); }
expect 1 "--dir-chars out of range" -- "$tool" verify "$work/p.bin" --dir-chars 260
expect 1 "--index given twice" -- "$tool" verify "$work/p.bin" --index a --index b
expect 0 "list" -- "$tool" list "$work/p.bin"
grep -q '^        13  sub\\data.txt$' "$work/out" || { echo "FAIL: list line"; cat "$work/out"; failures=$((failures + 1)); }
expect 0 "unpack" -- "$tool" unpack "$work/p.bin" "$work/out-dir"
diff -r "$work/payload" "$work/out-dir" || { echo "FAIL: unpack differs"; failures=$((failures + 1)); }

expect 2 "verify a missing file" -- "$tool" verify "$work/missing.bin"
grep -q "missing.bin" "$work/err" || { echo "FAIL: error does not name the file"; failures=$((failures + 1)); }
head -c 100 "$work/p.bin" > "$work/short.bin"
expect 2 "verify a truncated package" -- "$tool" verify "$work/short.bin"
grep -q "short.bin" "$work/err" || { echo "FAIL: error does not name the file"; failures=$((failures + 1)); }

# --progress: lines without a terminal (a build log), the same bytes.
expect 0 "pack --progress" -- "$tool" pack "$work/payload" -o "$work/lines.bin" --progress
grep -q "^compressing .*100%" "$work/err" || { echo "FAIL: no progress lines"; cat "$work/err"; failures=$((failures + 1)); }
cmp -s "$work/p.bin" "$work/lines.bin" || { echo "FAIL: output differs with progress lines"; failures=$((failures + 1)); }

# On a terminal (script(1) gives one) the progress line shows.
if command -v script >/dev/null; then
  script -qec "'$tool' pack '$work/payload' -o '$work/tty.bin'" /dev/null > "$work/tty-out" 2>&1
  grep -q "compressing" "$work/tty-out" || { echo "FAIL: no progress on a terminal"; failures=$((failures + 1)); }
  cmp -s "$work/p.bin" "$work/tty.bin" || { echo "FAIL: output differs with progress"; failures=$((failures + 1)); }
fi

[ "$failures" -eq 0 ] && echo "all nuvra-pack command-line checks passed"
exit $((failures > 0))
