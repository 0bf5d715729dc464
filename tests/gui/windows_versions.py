#!/usr/bin/python3
"""The installation through the window under each Windows version Wine imitates.

Wine's per-program "Version" setting (HKCU\\Software\\Wine\\AppDefaults\\<program>)
makes the installer and the programs it starts see Windows XP, 7 or 10.  Each
run installs as a user does, with 设为默认浏览器 ticked on the custom page so
that step 3 runs too, and checks what the version changes: the shell requests
of the installer (the verb that starts NuvraCtrl.exe, the pin verbs), read
from Wine's "exec" trace, and the version Wine gave it, from the "ver" trace;
and what it must not change: the links in each folder, the installed files,
the uninstall entry, the browser's launch and the exit code.

    windows_versions.py BUILD_DIR [VERSION ...]     (winxp, win7, win10)
"""
import re
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(TOP / "scripts"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gui_driver as g  # noqa: E402
import gui_e2e as e2e  # noqa: E402

APP_DEFAULTS = r"HKCU\Software\Wine\AppDefaults"
# The installer and the installed programs that it starts.
PROGRAMS = ["NuvraSetup.exe", "NuvraCtrl.exe", "NuvraBrowser.exe"]
GROUP = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Nuvra软件中心/Nuvra游戏浏览器"
LINKS = dict(e2e.LINKS, **{
    "group": f"{GROUP}/{e2e.BROWSER_LINK}",
    "uninstall": f"{GROUP}/卸载Nuvra游戏浏览器.lnk",
})

# Wine's name, the version it reports, and whether the installer's version
# code is 7 or more (Windows 6.0 and later): "runas" and the pins.
VERSIONS = {
    "winxp": ("5.1", False),
    "win7": ("6.1", True),
    "win10": ("10.0", True),
}


def trace_text(text):
    r"""A wide string as Wine's trace writes it (L"C:\\dir\6e38") -> the text."""
    return re.sub(r"\\([0-9a-fA-F]{4})|\\(.)",
                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), text)


def shell_requests(log):
    """[(verb, file, parameters)] of every ShellExecute request in the trace."""
    found = []
    for m in re.finditer(r'trace:exec:SHELL_execute mask=\S+ hwnd=\S+ '
                         r'verb=(?:L"((?:[^"\\]|\\.)*)"|\(null\)) '
                         r'file=L"((?:[^"\\]|\\.)*)" parm=(?:L"((?:[^"\\]|\\.)*)"|\(null\))', log):
        verb, file, parm = (trace_text(x) if x is not None else None for x in m.groups())
        found.append((verb, file, parm))
    return found


def set_version(wine, version):
    lines = [f'reg add "{APP_DEFAULTS}\\{p}" /v Version /t REG_SZ /d {version} /f >nul'
             for p in PROGRAMS] if version else \
            [f'reg delete "{APP_DEFAULTS}\\{p}" /f >nul 2>&1' for p in PROGRAMS]
    wine.run_batch(lines)


def install_under(s, version):
    """Installs through the window under `version`; checks what it left."""
    wanted, windows6 = VERSIONS[version]
    s.reset()
    set_version(s.wine, version)
    log_path = s.wine.build / "gui-e2e" / f"version-{version}.log"
    log_path.parent.mkdir(parents=True, exist_ok=True)
    s.screen.park()
    inst = g.Installer(s.wine, s.screen)
    s.installers.append(inst)
    with open(log_path, "w") as log:
        inst.launch(output=log, env={"WINEDEBUG": "+exec,+ver"})
        s.check_page(inst, g.main_page(), f"{version}: main page as drawn")
        inst.click_button("custom-install")
        s.check_page(inst, g.custom_page(), f"{version}: custom page as drawn")
        inst.click_checkbox("default-browser")
        s.check_page(inst, g.custom_page(**{"default-browser": True}),
                     f"{version}: default browser ticked")
        inst.click_button("install-now")
        s.check_page(inst, g.caption_page(g.DONE_CAPTION), f"{version}: completion caption", 120)
        inst.wait_gone()
        s.expect_exit(inst, f"{version}: installation")
    trace = log_path.read_text(errors="replace")

    seen = re.search(r"trace:ver:version_init got (\d+\.\d+) ", trace)
    s.check(f"{version}: Wine gave the installer Windows {wanted}",
            seen and seen.group(1) == wanted, seen and seen.group(0))
    install_dir = s.wine.default_install_dir()
    requests = shell_requests(trace)
    ctrl = [(verb, parm) for verb, file, parm in requests
            if file.lower() == (install_dir + "NuvraCtrl.exe").lower()]
    verb = "runas" if windows6 else "open"
    s.check(f"{version}: step 3 starts NuvraCtrl.exe with \"{verb}\" and /SetDefBrowser",
            ctrl == [(verb, "/SetDefBrowser")], ctrl)
    pins = sorted((verb, file.lower()) for verb, file, _ in requests
                  if verb in ("startpin", "taskbarpin"))
    user = f"C:\\users\\{s.user.name}\\"
    expected_pins = sorted([("startpin", (user + LINKS["group"]).replace("/", "\\").lower()),
                            ("taskbarpin", (user + LINKS["quick launch"]).replace("/", "\\").lower())]) \
        if windows6 else []
    s.check(f"{version}: pins asked for: {'the group link and the Quick Launch link' if windows6 else 'none'}",
            pins == expected_pins, f"{pins}, expected {expected_pins}")

    links = {where: len(list(s.user.glob(pattern))) for where, pattern in LINKS.items()}
    s.check(f"{version}: one link in each folder", set(links.values()) == {1}, links)
    s.check_installation(install_dir)
    s.check(f"{version}: the control program ran /SetDefBrowser",
            g.wait_for("NuvraCtrl's trace", lambda: s.trace("NuvraCtrl.exe"), 20) == "/SetDefBrowser")
    s.check(f"{version}: browser started with -Setup",
            g.wait_for("the browser's trace", lambda: s.trace("NuvraBrowser.exe"), 20) == "-Setup")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 1
    chosen = argv[2:] or list(VERSIONS)
    started = time.monotonic()
    suite = e2e.Suite(argv[1])
    try:
        for version in chosen:
            print(f"== Windows as Wine's \"{version}\"", flush=True)
            case_started = time.monotonic()
            try:
                install_under(suite, version)
            except Exception as e:  # noqa: BLE001 - the other versions still run
                suite.check(f"{version}: ran to its end", False, e)
            finally:
                for installer in suite.installers:
                    installer.kill()
                suite.installers.clear()
            print(f"   ({time.monotonic() - case_started:.1f} s)", flush=True)
    finally:
        set_version(suite.wine, None)
        suite.reset()
        suite.wine.end_watching()
    print(f"{suite.passed} passed, {suite.failed} failed in {time.monotonic() - started:.0f} s")
    return 0 if suite.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
