#!/bin/bash
# fresh_start_test.sh BUILD_DIR [RUNS]
#
# Starts the real NuvraSetup.exe the moment Wine is up, as a user's first
# double-click after the prefix has booted: the first run on a prefix made
# just before, every later run on a freshly started Wine server and display
# (default 5 runs).  Each start must show the installer window, or tell the
# user (a message box titled "Nuvra游戏浏览器") and then end with a non-zero
# exit code; when Wine found no display, where no message box can show, the
# program must say so on its debugger output and end non-zero.  A start
# that ends without any of these fails the test.  A last start is given a
# display that is not there, which must end that way.
#
# The runs use a Wine state folder of their own (BUILD_DIR/wine-fresh-start),
# since each run stops and starts its server.  Takes about half a minute.
#
# NUVRA_TEST_REFUSE_WINDOW=always refuses the installer window (through
# tests/shell/refuse_window_hook.dll, held by refuse_hook_holder.exe), to see
# what the test says about a window that cannot be made.
set -u
BUILD=$(cd "${1:?usage: fresh_start_test.sh BUILD_DIR [RUNS]}" && pwd)
RUNS=${2:-5}
TOP=$(cd "$(dirname "$0")/../.." && pwd)
WINE_RUN=$TOP/scripts/wine-run.sh
STATE=$BUILD/wine-fresh-start
EXE=$BUILD/bin/NuvraSetup.exe
WINDOW_TITLE='^Nuvra游戏浏览器安装/卸载程序$'
BOX_TITLE='^Nuvra游戏浏览器$'
unset NUVRA_DISPLAY  # the runs need the state's own virtual display

now() { date +%s%3N; }      # milliseconds
since() { echo $(($(now) - $1)); }

find_window() {  # find_window TITLE_REGEX: its X window id, if shown
  DISPLAY=":$(cat "$STATE/display")" xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1
}

# One start; prints what it saw and returns 0 when the start was sound.
one_run() {
  local run=$1 log=$STATE/run-$1.log
  if [ "$run" -eq 1 ]; then rm -rf "$STATE/prefix"; fi
  "$WINE_RUN" "$STATE" --stop >/dev/null 2>&1
  "$WINE_RUN" "$STATE" --start >/dev/null 2>&1 || { echo "run $run: Wine did not start"; return 1; }
  if [ -n "${NUVRA_TEST_REFUSE_WINDOW:-}" ]; then
    "$WINE_RUN" "$STATE" "$BUILD/bin/refuse_hook_holder.exe" >/dev/null 2>&1 &
    sleep 2
  fi

  local start=$(now)
  WINEDEBUG=warn+debugstr "$WINE_RUN" "$STATE" "$EXE" >"$log" 2>&1 &
  local pid=$! box="" window=""
  while kill -0 "$pid" 2>/dev/null && [ "$(since "$start")" -lt 60000 ]; do
    window=$(find_window "$WINDOW_TITLE")
    [ -n "$window" ] && break
    box=$(find_window "$BOX_TITLE")
    if [ -n "$box" ]; then
      DISPLAY=":$(cat "$STATE/display")" xdotool key --window "$box" Return 2>/dev/null
      break
    fi
    sleep 0.05
  done
  if [ -n "$window" ]; then
    echo "run $run: window shown after $(since "$start") ms"
    "$WINE_RUN" "$STATE" --stop >/dev/null 2>&1
    wait "$pid"
    return 0
  fi
  # No window: the program must have told the user and must say so in its
  # exit code.
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run $run: FAIL: no window and no end after $(since "$start") ms"
    "$WINE_RUN" "$STATE" --stop >/dev/null 2>&1
    wait "$pid"
    return 1
  fi
  wait "$pid"
  local code=$?
  echo "run $run: no window; message box $([ -n "$box" ] && echo shown || echo NOT shown); exit code $code"
  sed 's/^/    /' "$log"
  [ "$code" -ne 0 ] || return 1
  [ -n "$box" ] && return 0
  # Without a display driver no message box can show: the program must
  # have said so on its debugger output.
  told_without_display "$log"
}

# True when the log shows the program's own account of a start without a
# display: the window failed, and so did the message box.
told_without_display() {
  grep -q 'NuvraSetup: CreateMainWindow failed' "$1" &&
    grep -q 'NuvraSetup: the message box could not be shown either' "$1"
}

# A start whose X display cannot be reached (a display number with no
# server), on a freshly started Wine server: Wine then has no display
# driver for the program.  It must end at once with a non-zero exit code and
# say why, not hang and not end with 0.
no_display_run() {
  local log=$STATE/no-display.log number=900
  while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  "$WINE_RUN" "$STATE" --stop >/dev/null 2>&1
  "$WINE_RUN" "$STATE" --start >/dev/null 2>&1 || { echo "no display: Wine did not start"; return 1; }
  NUVRA_DISPLAY=":$number" WINEDEBUG=warn+debugstr timeout 60 "$WINE_RUN" "$STATE" "$EXE" >"$log" 2>&1
  local code=$?
  echo "no display (:$number): exit code $code"
  sed 's/^/    /' "$log"
  [ "$code" -ne 0 ] && [ "$code" -ne 124 ] && told_without_display "$log"
}

failed=0
for run in $(seq 1 "$RUNS"); do
  one_run "$run" || failed=1
done
no_display_run || failed=1
"$WINE_RUN" "$STATE" --stop >/dev/null 2>&1
[ $failed -eq 0 ] && echo "every start showed the window or told the user"
exit $failed
