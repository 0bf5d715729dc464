#!/bin/bash
# maker_refusal_test.sh SAMPLE_PAYLOAD_DIR WORK_DIR
#
# scripts/build-installer.sh on payloads that nuvra-pack refuses: each run
# ends with exit status 2 and nuvra-pack's reason naming the file, then one
# line of the script's own naming the payload, without ninja's failed
# command line; nothing of the installer is compiled (no Windows object in
# the tree) and no installer is written.  The build tree is WORK_DIR/tree.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
sample=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
export NUVRA_INSTALLER_BUILD_DIR=$work/tree

# case name | file added to a copy of the sample payload (or removed: -NAME)
#           | the name nuvra-pack's reason must quote
cases=(
  "reserved name|SetupPacket.7z|SetupPacket.7z"
  "non-ASCII name without a code page|说明.txt|说明.txt"
  "required program missing|-NuvraCtrl.exe|NuvraCtrl.exe"
)

failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }

for entry in "${cases[@]}"; do
  IFS='|' read -r name change quoted <<<"$entry"
  failed_before=$failures
  payload=$work/payload
  rm -rf "$payload" "$work/out.exe"
  cp -r "$sample" "$payload"
  case $change in
    -*) rm -f "$payload/${change#-}" ;;
    *) echo "a maker's file" > "$payload/$change" ;;
  esac

  output=$(bash "$top/scripts/build-installer.sh" "$payload" -o "$work/out.exe" 2>&1)
  status=$?
  last=$(tail -n 1 <<<"$output")
  [ "$status" -eq 2 ] || fail "$name" "exit status $status, not 2"
  grep -q "^nuvra-pack: .*$quoted" <<<"$output" || fail "$name" "no reason naming $quoted"
  [[ $last == "build-installer: "*"$payload"* ]] || fail "$name" "last line: $last"
  if grep -qE '^(FAILED:|ninja: )' <<<"$output"; then
    fail "$name" "ninja's own lines shown: $(grep -E '^(FAILED:|ninja: )' <<<"$output" | head -n 1)"
  fi
  objects=$(find "$NUVRA_INSTALLER_BUILD_DIR" -name '*.obj' | head -n 1)
  [ -z "$objects" ] || fail "$name" "compiled for Windows: $objects"
  [ ! -e "$work/out.exe" ] || fail "$name" "an installer was written"
  if [ "$failures" -gt "$failed_before" ]; then
    echo "--- output of build-installer.sh ($name):"
    echo "$output"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "maker_refusal_test: $failures check(s) failed; kept in $work" >&2
  exit 1
fi
rm -rf "$work"
echo "maker_refusal_test: every refused payload stopped before the installer was compiled"
