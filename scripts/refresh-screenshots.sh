#!/bin/bash
# Refreshes the README's pictures of the installer window (docs/main-page.png,
# docs/custom-page.png) from the real NuvraSetup.exe of build/win32, and of
# the uninstaller's window (docs/uninstall-window.png) from the
# NuvraUninstall.exe that installation put there, shown under Wine in the
# virtual display.  Needs a win32 build; installs and uninstalls in its
# prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/win32
# End what runs in the prefix (a running browser would add its warning).
scripts/wine-run.sh "$BUILD/wine" --flush
/usr/bin/python3 scripts/gui_driver.py "$BUILD" screenshots docs
shots=$(mktemp -d)
/usr/bin/python3 scripts/gui_driver.py "$BUILD" install "$shots" >/dev/null
/usr/bin/python3 scripts/uninstall_driver.py "$BUILD" remove "$shots" >/dev/null
cp "$shots/uninstall-question.png" docs/uninstall-window.png
rm -rf "$shots"
pictures="docs/main-page.png docs/custom-page.png docs/uninstall-window.png"
if command -v optipng >/dev/null; then
  optipng -quiet -o5 -strip all $pictures
fi
ls -l $pictures
