#!/bin/bash
# The main job: installs what is missing, builds the installer from the
# default sample payload, then installs it under Wine the way a user does:
# starts NuvraSetup.exe in the virtual display, clicks 一秒安装 and waits
# until the window has closed and the process has ended.  Screenshots of
# what the window showed go to build/main-job/; then it prints what the
# installation left (uninstall entry, files, links).  Last it removes the
# installation through the uninstaller's window, as the user would, and
# prints what is left: nothing but the user's own files.
#
#   main-job.sh [--watch]
#
# --watch shows the window on the caller's X display ($DISPLAY) instead of
# the virtual one (the same as NUVRA_DISPLAY=$DISPLAY); the clicks then move
# the real pointer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--watch" ]; then
  export NUVRA_DISPLAY=${DISPLAY:?--watch needs DISPLAY}
fi

bash scripts/bootstrap.sh
# Only what the job runs: the installer (with the sample payload and the
# package tool it needs), never the tests or the host preset.  The preset
# sets the payload back to the sample one, whatever was configured before.
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target NuvraSetup

BUILD=build/win32
STATE=$BUILD/wine
OUT=build/main-job
RUN() { scripts/wine-run.sh "$STATE" "$@"; }

echo
exe=$BUILD/bin/NuvraSetup.exe
echo "installer: $exe, $(stat -c %s "$exe") bytes, sha256 $(sha256sum "$exe" | cut -d' ' -f1)"
"$BUILD/host-tools/nuvra-pack" verify "$BUILD/package/SetupPackage.bin" --index "$BUILD/package/SetupPackage.idx"

echo
echo "== NuvraSetup.exe under Wine: 一秒安装 clicked as a user would"
rm -rf "$OUT"
/usr/bin/python3 scripts/gui_driver.py "$BUILD" install "$OUT"

echo
echo "== what it left"
# reg.exe's console output holds only what the console's code page can
# (the Chinese name would show as "?"): the key is exported as UTF-16 and
# shown as UTF-8.
echo "uninstall entry HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NuvraBrowser:"
RUN reg export 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NuvraBrowser' \
  "$(RUN winepath -w "$STATE/uninstall-entry.reg" | tr -d '\r')" /y >/dev/null
iconv -f UTF-16 -t UTF-8 "$STATE/uninstall-entry.reg" | tr -d '\r' |
  sed -n -e 's/^"\([^"]*\)"="\(.*\)"$/  \1 = \2/p' -e 's/^"\([^"]*\)"=dword:\(.*\)$/  \1 = 0x\2 (REG_DWORD)/p' |
  sed 's/\\\\/\\/g'
dir=$(RUN reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NuvraBrowser' /v InstallLocation |
      tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p')
unix_dir=$(RUN winepath -u "$dir" | tr -d '\r')
echo "install directory: $dir ($unix_dir)"
find "$unix_dir" -type f | sed "s|^$unix_dir||" | sort
echo
echo "links:"
find "$STATE/prefix/drive_c/users" \( -name '*.lnk' -o -name '*.url' \) | sed "s|^$STATE/prefix/drive_c/||" | sort
echo
echo "screenshots: $(ls "$OUT" | tr '\n' ' ')in $OUT/"

echo
echo "== NuvraUninstall.exe under Wine: 卸载 pressed in its window (保留用户数据 left checked)"
# The user's own files, which the uninstaller must keep.
mkdir -p "$unix_dir/Data"
echo "a saved game" >"$unix_dir/Data/save.txt"
echo "the user's notes" >"$unix_dir/notes.txt"
/usr/bin/python3 scripts/uninstall_driver.py "$BUILD" remove "$OUT"
links_left=$(find "$STATE/prefix/drive_c/users" \( -name '*.lnk' -o -name '*.url' -o -name 'Nuvra软件中心' \) |
             sed "s|^$STATE/prefix/drive_c/||" | sort)
echo "links left: ${links_left:-none}"

if [ -n "${NUVRA_DISPLAY:-}" ]; then
  # Later runs get the virtual display again.
  RUN --flush
  echo "main job done; Wine ended on $NUVRA_DISPLAY (the browser with it)"
else
  echo "main job done; Wine's server ends by itself, or now with: scripts/wine-run.sh $STATE --stop"
fi
