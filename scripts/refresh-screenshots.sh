#!/bin/bash
# Refreshes the README's pictures of the installer window (docs/main-page.png,
# docs/custom-page.png) from the real NuvraSetup.exe of build/win32, shown
# under Wine in the virtual display.  Needs a win32 build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/win32
# End what runs in the prefix (a running browser would add its warning).
scripts/wine-run.sh "$BUILD/wine" --flush
/usr/bin/python3 scripts/gui_driver.py "$BUILD" screenshots docs
if command -v optipng >/dev/null; then
  optipng -quiet -o5 -strip all docs/main-page.png docs/custom-page.png
fi
ls -l docs/main-page.png docs/custom-page.png
