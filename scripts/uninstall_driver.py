#!/usr/bin/python3
"""Drives the real NuvraUninstall.exe under Wine as a person would, and says
what an installation left behind.

The uninstaller's window carries the installer's title; it is found by that
title and used with the keyboard (Tab, Space, Return, Escape), the way the
window is meant to be used without a mouse.  Shared by the uninstaller's
end-to-end test (tests/uninstall/) and the main job.  As a command:

    uninstall_driver.py BUILD_DIR remove OUT_DIR    runs the uninstaller of the
                                                    recorded installation,
                                                    clicks 卸载 with "Data"
                                                    kept, saves the window's
                                                    pictures in OUT_DIR and
                                                    prints what is left
"""
import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from gui_driver import TITLE, Screen, Wine, wait_for  # noqa: E402

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NuvraBrowser"
CLIENT_KEY = r"HKCU\Software\Clients\StartMenuInternet\NuvraBrowser"
PROGID_KEY = r"HKCU\Software\Classes\NuvraBrowserHTML"
REGISTERED_APPS = r"HKCU\Software\RegisteredApplications"
START_MENU_INTERNET = r"HKCU\Software\Clients\StartMenuInternet"
LINK_NAMES = ("Nuvra游戏浏览器.lnk", "卸载Nuvra游戏浏览器.lnk", "Nuvra软件中心", "游戏大全.url")
PROGRAMS = ("NuvraBrowser.exe", "NuvraUpdate.exe", "NuvraWeb.exe", "NuvraCtrl.exe", "NuvraUninstall")


class UninstallWindow:
    """The uninstaller's window on the screen."""

    def __init__(self, screen):
        self.screen = screen
        self.window = None

    def find(self):
        out = self.screen.xdotool("search", "--onlyvisible", "--name", f"^{TITLE}$",
                                  check=False).split()
        return int(out[0]) if out else None

    def wait_shown(self, timeout=30):
        self.window = wait_for("the uninstaller's window", self.find, timeout)
        return self

    def keys(self, *keys):
        self.screen.keys_to(self.window, *keys)

    def shot(self):
        out = self.screen.xdotool("getwindowgeometry", "--shell", self.window, check=False)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        if "X" not in values:
            return None
        x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        return self.screen.grab().crop((x, y, x + w, y + h))

    def wait_gone(self, timeout=30):
        wait_for("the uninstaller's window to go", lambda: self.find() is None, timeout, 0.05)


def remove_through_window(wine, screen, keep_data=True, out_dir=None, timeout=60):
    """With the window shown: optionally unchecks 保留用户数据, presses 卸载,
    waits until the uninstall entry is gone, then 关闭.  Pictures of the
    question and the result go to out_dir when given."""
    window = UninstallWindow(screen).wait_shown()
    time.sleep(0.3)  # the first paint
    if out_dir:
        window.shot().save(out_dir / "uninstall-question.png")
    if not keep_data:
        # The focus starts on 卸载: back to the box, Space unchecks it, on to 卸载.
        window.keys("shift+Tab")
        window.keys("space")
        window.keys("Tab")
    window.keys("Return")
    wait_for("the uninstall entry to go", lambda: wine.reg_values(UNINSTALL_KEY) is None,
             timeout, 0.3)
    time.sleep(0.5)  # the result's paint
    if out_dir:
        window.shot().save(out_dir / "uninstall-done.png")
    window.keys("Return")  # 关闭 has the focus
    window.wait_gone()


def installation_left(wine, unix_dir, user_files=()):
    """What of an installation is still there: files in its folder other
    than the user's, links, registry keys and values.  [] when nothing."""
    left = []
    unix_dir = Path(unix_dir)
    if unix_dir.exists():
        for path in sorted(unix_dir.rglob("*")):
            relative = path.relative_to(unix_dir).as_posix()
            if path.is_file() and relative not in user_files and not relative.startswith("Data/"):
                left.append(f"file {relative}")
    users = wine.prefix / "drive_c" / "users"
    for name in LINK_NAMES:
        left += [f"link {p.relative_to(users)}" for p in users.rglob(name)]
    for key in (UNINSTALL_KEY, CLIENT_KEY, PROGID_KEY):
        if wine.reg_values(key) is not None:
            left.append(f"key {key}")
    if wine.reg_value(REGISTERED_APPS, "NuvraBrowser"):
        left.append(f"value {REGISTERED_APPS}\\NuvraBrowser")
    default = wine.reg_value(START_MENU_INTERNET, "(Default)")
    if default and default[1] == "NuvraBrowser":
        left.append(f"value {START_MENU_INTERNET}\\(Default)")
    return left


def prefix_processes(wine, *names):
    """Host pids of this prefix's processes whose command line holds one of
    the names."""
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            environ = (entry / "environ").read_bytes().split(b"\0")
            cmdline = (entry / "cmdline").read_bytes().decode("utf-8", "replace")
        except OSError:
            continue
        if f"WINEPREFIX={wine.prefix}".encode() in environ and any(n in cmdline for n in names):
            pids.append(int(entry.name))
    return pids


def users_files(unix_dir):
    """The files in an install folder that its manifest does not name: the
    user's own, which an uninstallation keeps."""
    manifest = unix_dir / "NuvraInstall.lst"
    named = {line.strip().replace("\\", "/").lower()
             for line in manifest.read_text(encoding="utf-8").splitlines()[1:]}
    named.add("nuvrainstall.lst")
    return {p.relative_to(unix_dir).as_posix() for p in unix_dir.rglob("*")
            if p.is_file() and p.relative_to(unix_dir).as_posix().lower() not in named}


def main(argv):
    if len(argv) != 4 or argv[2] != "remove":
        print(__doc__, file=sys.stderr)
        return 1
    wine = Wine(argv[1])
    out_dir = Path(argv[3])
    out_dir.mkdir(parents=True, exist_ok=True)
    wine.start()
    screen = Screen(wine.display)
    entry = wine.reg_values(UNINSTALL_KEY)
    if not entry:
        print("no installation recorded: nothing to remove")
        return 1
    location = entry["InstallLocation"][1]
    command = entry["UninstallString"][1].strip('"')
    unix_dir = wine.unix_path(location)
    kept = users_files(unix_dir)
    print(f"uninstalling {location} through {command}", flush=True)
    proc = wine.spawn(command)
    try:
        remove_through_window(wine, screen, out_dir=out_dir)
        code = proc.wait(60)
    finally:
        if proc.poll() is None:
            proc.kill()
        wine.end_watching()
    print(f"NuvraUninstall.exe exit code {code}")
    print(f"pictures: {out_dir / 'uninstall-question.png'}, {out_dir / 'uninstall-done.png'}")
    left = installation_left(wine, unix_dir, kept)
    print("left of the installation:", "nothing" if not left else "")
    for item in left:
        print(f"  {item}")
    if unix_dir.exists():
        print(f"kept in {location} (the user's own files):")
        for path in sorted(unix_dir.rglob("*")):
            print(f"  {path.relative_to(unix_dir).as_posix()}{'/' if path.is_dir() else ''}")
    else:
        print(f"{location} is gone")
    return 0 if code == 0 and not left else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
