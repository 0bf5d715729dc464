#!/usr/bin/python3
"""End-to-end suite of the installer window, driven as a person would.

Runs the real NuvraSetup.exe of a win32 build tree under Wine, clicks at
the window's client coordinates, compares screenshots with the skin as the
window composes it, and reads the registry and the files it leaves.

    gui_e2e.py BUILD_DIR [CASE ...]     (no CASE: every case, in order)
"""
import re
import subprocess
import sys
import time
import traceback
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(TOP / "scripts"))
import gui_driver as g  # noqa: E402

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NuvraBrowser"
PRODUCT_KEY = r"HKCU\SOFTWARE\NuvraBrowser"
TRACE_KEY = PRODUCT_KEY + r"\Trace"
MARKER = "INSTALLERROR"
COMPAT_ROOT = (r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags"
               r"\Compatibility Assistant")
COMPAT_KEY = COMPAT_ROOT + r"\Persisted"
# A file: a directory below it can be neither created nor written.
BLOCKER = r"C:\nuvra-gui-blocker"
BLOCKED_DIR = BLOCKER + r"\NuvraBrowser" + "\\"
BROWSER_LINK = "Nuvra游戏浏览器.lnk"
LINKS = {  # where: glob below the user's folder
    "desktop": f"Desktop/{BROWSER_LINK}",
    "quick launch": f"AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/{BROWSER_LINK}",
    "programs": f"AppData/Roaming/Microsoft/Windows/Start Menu/Programs/{BROWSER_LINK}",
}


class Suite:
    def __init__(self, build_dir):
        self.wine = g.Wine(build_dir)
        self.wine.start()
        self.screen = g.Screen(self.wine.display)
        self.user = self.wine.user_dir()
        self.passed = self.failed = 0
        self.installers = []

    # --- reporting ---
    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"ok:   {what}", flush=True)
        else:
            self.failed += 1
            print(f"FAIL: {what}{': ' + str(detail) if detail else ''}", flush=True)

    def run_case(self, case):
        print(f"== {case.__doc__.strip().splitlines()[0]}", flush=True)
        started = time.monotonic()
        try:
            case(self)
        except Exception as e:  # noqa: BLE001 - a broken case must not stop the others
            self.check(f"{case.__name__} ran to its end", False, e)
            traceback.print_exc(limit=3)
        finally:
            for installer in self.installers:
                installer.kill()
            self.installers.clear()
        print(f"   ({time.monotonic() - started:.1f} s)", flush=True)

    # --- the installer ---
    def launch(self):
        self.screen.park()
        installer = g.Installer(self.wine, self.screen)
        self.installers.append(installer)
        return installer.launch()

    def expect_exit(self, installer, what, timeout=120):
        try:
            code = installer.wait_exit(timeout)
        except subprocess.TimeoutExpired:
            code = "still running"
        self.check(f"{what}: the process ends with 0", code == 0, f"exit code {code}")

    def close(self, installer):
        installer.click_button("close")
        installer.wait_gone()
        self.expect_exit(installer, "close button")

    def watch_window(self, *mode):
        """Starts window_watch.exe; returns (process, report file) once it
        holds the window.  It times the window inside Wine: seen from X a
        destroyed window may stay up to 2 s longer, as long as Wine waits
        for a window manager that the virtual display does not have."""
        report = self.wine.build / "gui-e2e" / "window-watch.txt"
        report.parent.mkdir(parents=True, exist_ok=True)
        report.unlink(missing_ok=True)
        watch = self.wine.spawn(self.wine.build / "bin" / "gui_window_watch.exe", 120000,
                                self.wine.windows_path(report), *mode)
        g.wait_for("window_watch to find the window",
                   lambda: report.exists() and report.read_text().strip(), 30)
        return watch, report

    def check_page(self, installer, page, what=None, timeout=20):
        try:
            image = installer.wait_page(page, timeout)
            self.check(what or f"{page.name} as drawn", True)
            return image
        except AssertionError as e:
            self.check(what or f"{page.name} as drawn", False, e)
            return None

    # --- state of the prefix ---
    def links(self):
        return {where: len(list(self.user.glob(pattern))) for where, pattern in LINKS.items()}

    def browsers(self, command="NuvraBrowser.exe"):
        """Process ids of a program running in this prefix."""
        return self.wine.processes(command)

    def end_browsers(self, also=()):
        self.wine.end_programs(*also)

    def trace(self, program):
        value = self.wine.reg_value(TRACE_KEY, program)
        return value[1] if value else None

    def marker(self):
        return self.wine.reg_value(PRODUCT_KEY, MARKER)

    def set_marker(self, preset):
        """preset: None (absent) or (type, data)."""
        if preset:
            self.wine.reg_set(PRODUCT_KEY, MARKER, *preset)
        else:
            self.wine.reg_delete(PRODUCT_KEY, MARKER)

    def reset(self):
        """No installer, browser, installation, links, traces or marker."""
        self.end_browsers(also=["NuvraSetup.exe"])
        self.wine.run_batch([f'reg delete "{key}" /f >nul 2>&1'
                             for key in (UNINSTALL_KEY, TRACE_KEY, COMPAT_ROOT)]
                            + [f'reg delete "{PRODUCT_KEY}" /v {MARKER} /f >nul 2>&1'])
        for link in self.user.glob(f"**/{BROWSER_LINK}"):
            link.unlink()
        for link in self.user.glob("**/卸载Nuvra游戏浏览器.lnk"):
            link.unlink()
        subprocess.run(["rm", "-rf", str(self.wine.unix_path(self.wine.default_install_dir()))],
                       check=True)
        self.wine.unix_path(BLOCKER).unlink(missing_ok=True)

    def check_installation(self, install_dir):
        unix_dir = self.wine.unix_path(install_dir)
        # Beside the payload step 0 keeps its manifest (checked by tests/e2e).
        same = subprocess.run(["diff", "-rq", "-x", "NuvraInstall.lst",
                               str(self.wine.build / "payload-stage"), str(unix_dir)],
                              capture_output=True, text=True)
        self.check("installed files equal the payload", same.returncode == 0, same.stdout.strip())
        location = self.wine.reg_value(UNINSTALL_KEY, "InstallLocation")
        self.check("uninstall entry names the install directory",
                   location == ("REG_SZ", install_dir), location)


# --- cases ---------------------------------------------------------------------------

def main_page_gate_and_custom_page(s):
    """Main page, licence gate, custom page and back"""
    s.reset()
    inst = s.launch()
    s.check_page(inst, g.main_page())
    left, top, width, height = inst.geometry()
    area = s.screen.work_area()
    s.check("window is 600 x 400", (width, height) == g.MAIN_SIZE, (width, height))
    centre = ((area[0] + area[2]) // 2 - width // 2, (area[1] + area[3]) // 2 - height // 2)
    s.check("window is centred in the work area", (left, top) == centre,
            f"at {(left, top)}, centre {centre}")
    s.check("window is topmost", inst.topmost())

    # With the licence box unchecked neither install button does anything:
    # the clicks are handled in order, so once the box shows checked again
    # both were handled, and the main page must still be there.
    inst.click_checkbox("license")
    s.check_page(inst, g.main_page(license_checked=False), "licence box unchecked by a click")
    inst.click_button("install")
    inst.click_button("custom-install")
    inst.click_checkbox("license")
    s.check_page(inst, g.main_page(), "with the licence unchecked neither install button acts")
    s.check("no installation started", s.wine.reg_values(UNINSTALL_KEY) is None)

    inst.click_button("custom-install")
    s.check_page(inst, g.custom_page())
    s.check("custom page is 600 x 464", inst.geometry()[2:] == g.CUSTOM_SIZE, inst.geometry())
    inst.click_button("back")
    s.check_page(inst, g.main_page(), "back: main page again")
    s.check("back: 600 x 400 at the same place", inst.geometry() == (left, top, width, height),
            inst.geometry())
    s.close(inst)
    s.check("compatibility key absent: not created",
            s.wine.reg_values(COMPAT_KEY) is None)


def options_take_effect(s):
    """Options changed on the custom page by boxes and labels take effect"""
    s.reset()
    s.set_marker(("REG_SZ", "1"))
    inst = s.launch()
    s.check_page(inst, g.main_page())
    inst.click_button("custom-install")
    s.check_page(inst, g.custom_page())
    changes = [  # option, clicked on, state after
        ("desktop", "label", False),
        ("taskbar", "box", False),
        ("default-browser", "label", True),
        ("user-experience", "box", True),
    ]
    for option, on, _ in changes:
        (inst.click_label if on == "label" else inst.click_checkbox)(option)
    s.check_page(inst, g.custom_page(**{o: state for o, _, state in changes}),
                 "every click toggled its box")
    inst.click_button("install-now")
    s.check_page(inst, g.caption_page(g.DONE_CAPTION), "install-now: completion caption", 120)
    inst.wait_gone()
    s.expect_exit(inst, "installation")
    links = s.links()
    s.check("desktop shortcut off: no desktop link", links["desktop"] == 0, links)
    s.check("taskbar off: no Quick Launch link", links["quick launch"] == 0, links)
    s.check("Programs link made", links["programs"] == 1, links)
    s.check("default browser on: the control program ran /SetDefBrowser",
            g.wait_for("NuvraCtrl's trace", lambda: s.trace("NuvraCtrl.exe"), 10) == "/SetDefBrowser")
    s.check("completed installation deleted a REG_SZ marker", s.marker() is None, s.marker())


def running_browser_second_copy_and_close(s):
    """Running-browser warning, a second copy, the close button, the compatibility mark"""
    if not s.browsers():
        s.reset()
        s.wine.spawn(s.wine.build / "payload-stage" / "NuvraBrowser.exe")
    g.wait_for("a running browser", s.browsers, 20)
    s.wine.reg_add_key(COMPAT_KEY)
    inst = s.launch()
    s.check_page(inst, g.main_page(warning=True), "main page with the warning")
    s.check("running-browser warning shown in red while the browser runs",
            turns_red(inst, g.RUNNING_WARNING))
    s.end_browsers()
    s.check_page(inst, g.main_page(), "warning gone after the browser ended")

    placed = inst.geometry()
    inst.click_button("minimize")
    g.wait_for("the window to be minimised", inst.iconic, 10)
    second = g.Installer(s.wine, s.screen)
    s.installers.append(second)
    second.proc = s.wine.spawn(second.exe)
    s.expect_exit(second, "second copy", 60)
    s.check("second copy restored the first copy's window",
            g.wait_for("the first window restored", lambda: not inst.iconic(), 10))
    s.check_page(inst, g.main_page(), "first copy's main page after the second copy")
    s.check("restored window in its place", inst.geometry() == placed, inst.geometry())

    s.close(inst)
    path = s.wine.windows_path(inst.exe)
    mark = (s.wine.reg_values(COMPAT_KEY) or {}).get(path)
    s.check("compatibility key present: REG_DWORD 1 under the program's path",
            mark == ("REG_DWORD", "0x1"), mark)


def turns_red(inst, area):
    """A text of the window shows in red within a few seconds (labels paint
    after the page, so one screenshot may catch the page without them)."""
    def red():
        image = inst.shot()
        return image is not None and g.count_colour(image, g.box(*area), "red") > 30
    try:
        return g.wait_for("red text", red, 10)
    except TimeoutError:
        return False


def failure_text(image, explain=False):
    """"advice" or "feedback" by the colours of the lines in their places."""
    if image is None:
        return "no window" if explain else None
    advice = [g.count_colour(image, g.box(*line), "red") for line in g.ADVICE_LINES]
    title = g.count_colour(image, g.box(*g.FEEDBACK_TITLE), "blue")
    link = g.count_colour(image, g.box(*g.FEEDBACK_LINK), "red")
    if min(advice) > 20 and title == 0:
        return "advice"
    if title > 20 and link > 20 and advice[0] == 0:
        return "feedback"
    return f"red advice lines {advice}, blue title {title}, red link {link}" if explain else None


def failure_pages(s):
    """A failed installation: advice page, feedback page, the marker"""
    s.reset()
    s.wine.unix_path(BLOCKER).write_text("a file, not a folder\n")
    rows = [  # marker before, page, marker after
        (None, "advice", ("REG_DWORD", "0x1")),
        ("kept", "feedback", ("REG_DWORD", "0x1")),
        (("REG_SZ", "1"), "advice", ("REG_DWORD", "0x1")),
        (("REG_DWORD", "0"), "advice", ("REG_DWORD", "0x1")),
    ]
    for before, page, after in rows:
        if before != "kept":
            s.set_marker(before)
        inst = s.launch()
        inst.click_button("custom-install")
        s.check_page(inst, g.custom_page())
        x, y, w, h = g.DIR_EDIT
        inst.type_into(x + w // 2, y + h // 2, BLOCKED_DIR)
        inst.click_button("install-now")
        s.check_page(inst, g.failure_page(), f"marker {before}: a failure page", 60)
        # The window writes the page's text right after its background.
        try:
            shown = g.wait_for("a failure page's text", lambda: failure_text(inst.shot()), 10)
        except TimeoutError:
            shown = f"neither: {failure_text(inst.shot(), True)}"
        s.check(f"marker {before}: the {page} page", shown == page, shown)
        s.check(f"marker {before}: afterwards {after}", s.marker() == after, s.marker())
        s.check(f"marker {before}: nothing installed", s.wine.reg_values(UNINSTALL_KEY) is None)
        s.close(inst)


def one_click_installation(s):
    """One-click installation with the default options"""
    s.reset()
    s.set_marker(("REG_DWORD", "1"))
    inst = s.launch()
    watch, report = s.watch_window()
    g.one_click_install(inst, s.wine.build / "gui-e2e")
    s.check("completion caption seen", True)
    inst.wait_gone()
    watch.wait(60)
    timed = re.search(r"entry_to_gone_ms=(\d+)", report.read_text())
    s.check("window closed about 2 s after the uninstall entry was written",
            timed and 1900 <= int(timed.group(1)) <= 3500, report.read_text().split())
    try:
        code = inst.wait_exit(120)
    except subprocess.TimeoutExpired:
        code = "still running"
    links = s.links()
    s.check("process ends with 0 after the worker", code == 0, f"exit code {code}")
    s.check("every link made before the process ended",
            links == {"desktop": 1, "quick launch": 1, "programs": 1}, links)
    s.check_installation(s.wine.default_install_dir())
    s.check("browser started with -Setup",
            g.wait_for("the browser's trace", lambda: s.trace("NuvraBrowser.exe"), 20) == "-Setup")
    s.check("default browser off: the control program did not run", s.trace("NuvraCtrl.exe") is None)
    s.check("completed installation deleted a REG_DWORD marker", s.marker() is None, s.marker())


# --- ordinary habits: holding the mouse, stray keys, the keyboard alone -------------

def press_keys(s, inst, *keys):
    """Keys to the window (no window manager gives it the X focus by itself)."""
    s.screen.keys_to(inst.window, *keys)


def left_main_page(inst):
    image = inst.shot()
    return image is not None and bool(g.mismatches(image, g.main_page()))


def expect_completed(s, inst, what):
    """The window goes by itself, the process ends, the installation is whole
    and recorded as complete."""
    try:
        inst.wait_gone(60)
        gone = True
    except TimeoutError:
        gone = False
    s.check(f"{what}: the window closed", gone)
    s.expect_exit(inst, what, 90)
    s.check(f"{what}: uninstall entry written",
            s.wine.reg_value(UNINSTALL_KEY, "InstallLocation") is not None)
    s.check(f"{what}: completed installation recorded (no failure marker)",
            s.marker() is None, s.marker())


def holding_the_mouse_through_the_close(s):
    """Holding the mouse button on the window while it closes itself"""
    s.reset()
    inst = s.launch()
    s.check_page(inst, g.main_page())
    inst.click_button("install")
    left, top, _, _ = inst.geometry()
    # A free spot of the installing window: the press starts the system's
    # move loop, which is still running when the close timer destroys the
    # window.
    s.screen.xdotool("mousemove", left + 100, top + 150, "mousedown", "1")
    try:
        inst.wait_gone(60)
    finally:
        s.screen.xdotool("mouseup", "1")
        s.screen.park()
    s.expect_exit(inst, "mouse held through the close", 60)


def stray_keys_while_installing(s):
    """Space and the system's close command while installing record the true outcome"""
    # Space right after Enter started the installation: no button the
    # installation hid may keep the focus (the close button had it).
    s.reset()
    s.set_marker(("REG_DWORD", "1"))  # an earlier failure, to be cleared
    inst = s.launch()
    s.check_page(inst, g.main_page())
    press_keys(s, inst, "Return")
    g.wait_for("the installation to start", lambda: left_main_page(inst), 20)
    press_keys(s, inst, "space")
    s.check_page(inst, g.caption_page(g.DONE_CAPTION), "Space: completion caption", 60)
    expect_completed(s, inst, "Space while installing")

    # Alt+F4 makes the system send WM_SYSCOMMAND SC_CLOSE; xdotool's Alt+F4
    # does not reach Wine's window without a window manager, so
    # window_watch sends it the moment the installation has started.
    s.reset()
    s.set_marker(("REG_DWORD", "1"))
    inst = s.launch()
    watch, report = s.watch_window("close-while-installing")
    inst.click_button("install")
    g.wait_for("the close command", lambda: "close_sent" in report.read_text(), 30)
    s.check("the close command came before the uninstall entry",
            "entry_written=0" in report.read_text(), report.read_text().split())
    expect_completed(s, inst, "close command while installing")
    watch.wait(60)


def focus_ring(page, control):
    """The one-pixel ring where the focus mark of a control of the page lies
    (along the edge of a 16-pixel box, one pixel inside a button)."""
    name, image, x, y = next(sp for sp in page.sprites if sp[0] == control)
    w, h = image.size
    i = 0 if name.endswith("-box") else 1
    return [g.box(x + i, y + i, w - 2 * i, 1), g.box(x + i, y + h - 1 - i, w - 2 * i, 1),
            g.box(x + i, y + i, 1, h - 2 * i), g.box(x + w - 1 - i, y + i, 1, h - 2 * i)]


def check_focused(s, inst, page, control, what, timeout=20):
    """The page as drawn, with the focus mark on `control` and only there."""
    ring = focus_ring(page, control)
    marked = g.Page(page.name, page.background, page.sprites, page.text + ring)
    expected = page.expected()

    def shown():
        image = inst.shot()
        if image is None or g.mismatches(image, marked):
            return None
        diff = g.ImageChops.difference(image, expected).convert("L")
        return sum(diff.crop(b).point(lambda v: 255 if v > 40 else 0).histogram()[255]
                   for b in ring) > 8
    try:
        ok = g.wait_for(what, shown, timeout)
    except TimeoutError:
        image = inst.shot()
        ok = False
        detail = g.describe(g.mismatches(image, marked)) if image else "no window"
    s.check(what, ok, "" if ok else f"{detail or 'no focus mark'}")


def keyboard_alone(s):
    """One-click and custom installations with the keyboard alone"""
    s.reset()
    inst = s.launch()
    s.check_page(inst, g.main_page())
    # From 一秒安装 the reading order goes on to the licence box.
    press_keys(s, inst, "Tab")
    check_focused(s, inst, g.main_page(), "license-box", "Tab: focus mark on the licence box")
    press_keys(s, inst, "space")
    check_focused(s, inst, g.main_page(license_checked=False), "license-box",
                  "Space: licence box unchecked")
    press_keys(s, inst, "Return")
    time.sleep(1)
    s.check("Enter with the licence unchecked starts nothing",
            s.wine.reg_values(UNINSTALL_KEY) is None)
    press_keys(s, inst, "space", "Tab")  # checked again; on to 自定义安装
    check_focused(s, inst, g.main_page(), "custom-install", "Tab: focus mark on 自定义安装")
    press_keys(s, inst, "Return")
    check_focused(s, inst, g.custom_page(), "install-now",
                  "Enter on 自定义安装: the custom page, focus on 立即安装")
    # Back from 立即安装 in reading order: user-experience box, then taskbar.
    press_keys(s, inst, "shift+Tab", "shift+Tab", "space")
    check_focused(s, inst, g.custom_page(taskbar=False), "taskbar-box",
                  "Shift+Tab twice, Space: taskbar off")
    press_keys(s, inst, "Escape")
    check_focused(s, inst, g.main_page(), "install", "Escape: main page, focus on 一秒安装")
    press_keys(s, inst, "Tab", "Tab", "Return")
    check_focused(s, inst, g.custom_page(taskbar=False), "install-now",
                  "custom page again, the option kept")
    press_keys(s, inst, "Return")
    s.check_page(inst, g.caption_page(g.DONE_CAPTION), "Enter: 立即安装, completion caption", 60)
    expect_completed(s, inst, "custom installation by keyboard")
    links = s.links()
    s.check("taskbar off by keyboard: no Quick Launch link", links["quick launch"] == 0, links)

    s.reset()
    inst = s.launch()
    s.check_page(inst, g.main_page())
    press_keys(s, inst, "Return")
    s.check_page(inst, g.caption_page(g.DONE_CAPTION), "Enter: 一秒安装, completion caption", 60)
    expect_completed(s, inst, "one-click installation by keyboard")




def directory_refusals(s):
    """Directories the installation would fail on are refused before it runs"""
    s.reset()
    s.wine.unix_path(BLOCKER).write_text("a file, not a folder\n")
    stage = s.wine.build / "payload-stage"
    longest = max([len(str(p.relative_to(stage))) for p in stage.rglob("*") if p.is_file()]
                  + [len("NuvraInstall.lst.new")])
    too_long = "C:\\" + "d" * (260 - longest - 4) + "\\"
    rows = [  # what, typed directory
        ("a path naming a file", BLOCKER),
        ("too long for the package's longest name", too_long),
        ("a folder name ending in a dot", "C:\\Nuvra.\\NuvraBrowser\\"),
        ("a folder name ending in a space", "C:\\Nuvra \\NuvraBrowser\\"),
    ]
    inst = s.launch()
    inst.click_button("custom-install")
    s.check_page(inst, g.custom_page())
    for what, typed in rows:
        x, y, w, h = g.DIR_EDIT
        inst.type_into(x + w // 2, y + h // 2, typed)
        s.check(f"{what}: refused in red", turns_red(inst, g.STATUS_TEXT))
        inst.click_button("install-now")
        time.sleep(0.5)
        s.check(f"{what}: 立即安装 starts nothing",
                s.wine.reg_values(UNINSTALL_KEY) is None and inst.geometry()[3] == 464)
    s.close(inst)

    # A stored location on a drive that is gone: the window opens where the
    # user sees why and can choose another directory.
    s.wine.reg_set(UNINSTALL_KEY, "InstallLocation", "REG_SZ", "Q:\\Gone\\NuvraBrowser\\")
    inst = s.launch()
    s.check_page(inst, g.custom_page(), "stored location unusable: the custom page")
    s.check("stored location unusable: the status text says why in red",
            turns_red(inst, g.STATUS_TEXT))
    s.close(inst)


REFERENCE_DIR = Path(__file__).resolve().parent / "reference"


def window_font(s):
    """The window's texts in its font, against a reference crop"""
    s.reset()
    inst = s.launch()
    if s.check_page(inst, g.main_page()) is None:
        return
    # The licence label, drawn in the window's font (宋体, 12 pixels); a face
    # that drops strokes or draws another size differs in many pixels.  The
    # label paints after the page, so the crop is taken until it matches.
    reference = g.Image.open(REFERENCE_DIR / "licence-label.png").convert("RGB")
    seen = {}

    def label_matches():
        image = inst.shot()
        if image is None:
            return False
        seen["label"] = image.crop(g.box(*g.LABELS["license"]))
        diff = g.ImageChops.difference(seen["label"], reference).convert("L")
        seen["differing"] = diff.point(lambda v: 255 if v > 48 else 0).histogram()[255]
        return seen["differing"] <= 4
    try:
        matches = g.wait_for("the licence label", label_matches, 10)
    except TimeoutError:
        matches = False
        out = s.wine.build / "gui-e2e" / "licence-label.png"
        out.parent.mkdir(parents=True, exist_ok=True)
        if "label" in seen:
            seen["label"].save(out)
    s.check("licence label drawn as the reference crop shows it", matches,
            f"{seen.get('differing', 'no window: all')} pixels differ (seen: {out})"
            if not matches else "")
    s.close(inst)


CASES = [main_page_gate_and_custom_page, options_take_effect,
         running_browser_second_copy_and_close, failure_pages, one_click_installation,
         holding_the_mouse_through_the_close, stray_keys_while_installing, keyboard_alone,
         directory_refusals, window_font]


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 1
    chosen = [c for c in CASES if len(argv) == 2 or c.__name__ in argv[2:]]
    started = time.monotonic()
    suite = Suite(argv[1])
    for case in chosen:
        suite.run_case(case)
    suite.reset()
    suite.wine.end_watching()
    print(f"{suite.passed} passed, {suite.failed} failed "
          f"in {time.monotonic() - started:.0f} s")
    return 0 if suite.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
