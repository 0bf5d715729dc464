#!/usr/bin/python3
"""Drives the real NuvraSetup.exe under Wine as a person would.

The installer runs in the Wine prefix of a build tree (BUILD/wine/prefix)
and shows its window on that tree's virtual display, or on the display
named by NUVRA_DISPLAY (for example NUVRA_DISPLAY=$DISPLAY, to watch it).
The driver finds the window by its title, clicks at client coordinates
with xdotool, grabs the screen and compares what it sees with the skin
images composed the way the window composes them, and reads the Wine
registry and the files of the prefix.

Used by the end-to-end suite (tests/gui/), the main job and the screenshot
refresh.  As a command:

    gui_driver.py BUILD_DIR install OUT_DIR      one-click installation,
                                                 screenshots in OUT_DIR
    gui_driver.py BUILD_DIR screenshots OUT_DIR  main-page.png, custom-page.png
"""
import os
import re
import subprocess
import sys
import time
from pathlib import Path

from PIL import Image, ImageChops, ImageGrab

TOP = Path(__file__).resolve().parent.parent
SKIN_DIR = TOP / "res" / "skin"
TITLE = "Nuvra游戏浏览器安装/卸载程序"

# Client coordinates of the window's layout.
MAIN_SIZE = (600, 400)
CUSTOM_SIZE = (600, 464)
BUTTONS = {  # name: (skin image, x, y); three frames stacked, frame 0 normal
    "close": (131, 576, 0),
    "minimize": (135, 552, 0),
    "install": (134, 214, 275),
    "install-now": (150, 352, 405),
    "back": (151, 479, 405),
    "change-dir": (140, 435, 262),
    "custom-install": (132, 486, 368),
}
CHECKBOXES = {  # name: (x, y); 16 x 16 frames of image 139
    "default-browser": (265, 327),
    "license": (15, 368),
    "user-experience": (265, 356),
    "desktop": (47, 327),
    "taskbar": (47, 356),
}
CHECKBOX_IMAGE = 139
UNCHECKED_FRAME, CHECKED_FRAME = 0, 3
LABELS = {  # name: (x, y, width, height) as created, before any fitting
    "desktop": (68, 329, 120, 20),
    "taskbar": (68, 358, 120, 20),
    "default-browser": (286, 329, 120, 20),
    "license": (36, 370, 120, 20),
    "user-experience": (286, 358, 120, 20),
}
STATUS_TEXT = (47, 305, 250, 20)
RUNNING_WARNING = (120, 235, 380, 20)
DIR_EDIT = (47, 262, 388, 33)
CAPTION_AT = (248, 285)
INSTALLING_CAPTION, DONE_CAPTION = 147, 149
# Text the window draws itself on a failure page, by line.
ADVICE_LINES = [(200, 300, 400, 14), (200, 340, 400, 14), (200, 360, 400, 14)]
FEEDBACK_TITLE = (280, 320, 120, 14)
FEEDBACK_LINK = (240, 340, 200, 14)
FAILURE_TEXT = (195, 296, 405, 82)  # every failure line lies inside

CUSTOM_CHECKS = {"desktop": True, "taskbar": True, "default-browser": False,
                 "user-experience": False}

# A skin pixel matches when no channel differs by more than this: the
# window blends the partly transparent sprite pixels itself.
PIXEL_TOLERANCE = 6


def wait_for(what, probe, timeout, interval=0.1):
    """Polls probe() until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout:.0f} s for {what}")
        time.sleep(interval)


# --- Wine --------------------------------------------------------------------

class Wine:
    """The Wine prefix and display of one build tree, through wine-run.sh."""

    def __init__(self, build_dir):
        self.build = Path(build_dir).resolve()
        self.state = self.build / "wine"
        self.prefix = self.state / "prefix"
        self.script = TOP / "scripts" / "wine-run.sh"

    def start(self):
        if os.environ.get("NUVRA_DISPLAY"):
            # Wine's helper processes (the desktop among them) belong to the
            # display of the program that started them: restart them on the
            # display that is watched.
            self.flush()
        subprocess.run([self.script, self.state, "--start"], check=True)

    def end_watching(self):
        """After a run on a watched display: end the Wine processes started
        on it, so that later runs get the virtual display again."""
        if os.environ.get("NUVRA_DISPLAY"):
            self.flush()

    def flush(self):
        """Ends every Wine process of the prefix; the registry is on disk after."""
        subprocess.run([self.script, self.state, "--flush"], check=True)

    @property
    def display(self):
        watched = os.environ.get("NUVRA_DISPLAY")
        if watched:
            return watched
        return ":" + (self.state / "display").read_text().strip()

    def run(self, *args):
        """Runs a program in the prefix; returns (exit code, output)."""
        done = subprocess.run([self.script, self.state, *map(str, args)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return done.returncode, done.stdout.decode("utf-8", "replace").replace("\r", "")

    def run_batch(self, lines):
        """Runs command lines of cmd.exe in one Wine process (each costs a
        process start otherwise); returns (exit code, output)."""
        batch = self.state / "gui-driver.cmd"
        batch.write_text("@echo off\r\n" + "".join(f"{line}\r\n" for line in lines))
        return self.run("cmd", "/c", self.windows_path(batch))

    def spawn(self, *args, output=subprocess.DEVNULL, env=None):
        """Starts a program in the prefix.  output: where its output and
        Wine's go (written when it has ended); env: variables added to ours
        (WINEDEBUG, for a trace)."""
        return subprocess.Popen([self.script, self.state, *map(str, args)],
                                stdin=subprocess.DEVNULL, stdout=output,
                                stderr=output, env=dict(os.environ, **(env or {})))

    # Programs of the prefix.
    def processes(self, command):
        """Process ids of a program running in this prefix."""
        found = []
        for proc in Path("/proc").iterdir():
            try:
                cmd = (proc / "cmdline").read_bytes()
                if command.encode() not in cmd:
                    continue
                env = (proc / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if f"WINEPREFIX={self.prefix}".encode() in env:
                found.append(int(proc.name))
        return found

    def end_programs(self, *names):
        """Ends the installed programs (and any other named) that run in the
        prefix, as taskkill does, and waits until they are gone: an
        installation starts the browser, which later tests must not find."""
        names = (*names, "NuvraBrowser.exe", "NuvraUpdate.exe", "NuvraWeb.exe")
        self.run_batch([f"taskkill /f /im {name} >nul 2>&1" for name in names])
        wait_for("the browser to end", lambda: not self.processes("NuvraBrowser.exe"), 20)

    # Registry, through Wine's reg.exe.
    def reg_values(self, key):
        """{name: (type, data)} of a key's values; None when the key is absent."""
        rc, out = self.run("reg", "query", key)
        if rc != 0:
            return None
        values = {}
        for line in out.splitlines():
            m = re.match(r"^    (.*?)    (REG_[A-Z_]+)    ?(.*)$", line)
            if m:
                values[m.group(1)] = (m.group(2), m.group(3))
        return values

    def reg_value(self, key, name):
        return (self.reg_values(key) or {}).get(name)

    def reg_set(self, key, name, kind, data):
        rc, out = self.run("reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")
        if rc != 0:
            raise RuntimeError(f"reg add {key} /v {name}: {out}")

    def reg_add_key(self, key):
        rc, out = self.run("reg", "add", key, "/f")
        if rc != 0:
            raise RuntimeError(f"reg add {key}: {out}")

    def reg_delete(self, key, name=None):
        args = ["reg", "delete", key] + (["/v", name] if name else []) + ["/f"]
        self.run(*args)

    # Paths of the prefix.
    def unix_path(self, win_path):
        """C:\\dir\\file -> the file inside the prefix (drive C only)."""
        m = re.match(r"^[cC]:[\\/](.*)$", win_path)
        if not m:
            raise ValueError(f"not a path on drive C: {win_path}")
        parts = [p for p in re.split(r"[\\/]", m.group(1)) if p]
        return self.prefix.joinpath("drive_c", *parts)

    @staticmethod
    def windows_path(unix_path):
        """A host path as Wine's drive Z sees it."""
        return "Z:" + str(Path(unix_path).resolve()).replace("/", "\\")

    def user_dir(self):
        users = [p for p in (self.prefix / "drive_c" / "users").iterdir()
                 if p.is_dir() and p.name != "Public"]
        return users[0]

    def default_install_dir(self):
        """The installer's default directory on a machine without an installation."""
        return (f"C:\\users\\{self.user_dir().name}\\AppData\\Local"
                "\\Nuvra\\NuvraBrowser\\")


# --- The screen ----------------------------------------------------------------

class Screen:
    """Pointer, keyboard and pixels of one X display."""

    # Two clicks closer than this in time and place would make a double-click.
    DOUBLE_CLICK_SECONDS = 0.6

    def __init__(self, display):
        self.display = display
        self._last_click = (None, 0.0)

    def xdotool(self, *args, check=True):
        done = subprocess.run(["xdotool", *map(str, args)], capture_output=True,
                              env=dict(os.environ, DISPLAY=self.display))
        if check and done.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: "
                               f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", "replace")

    def grab(self):
        return ImageGrab.grab(xdisplay=self.display).convert("RGB")

    def size(self):
        w, h = self.xdotool("getdisplaygeometry").split()
        return int(w), int(h)

    def work_area(self):
        """(left, top, right, bottom): the window manager's work area, else the screen."""
        done = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True,
                              text=True, env=dict(os.environ, DISPLAY=self.display))
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", done.stdout)
        if m:
            x, y, w, h = map(int, m.groups())
            return x, y, x + w, y + h
        w, h = self.size()
        return 0, 0, w, h

    def click(self, x, y):
        where, when = self._last_click
        if where and abs(where[0] - x) <= 4 and abs(where[1] - y) <= 4:
            pause = self.DOUBLE_CLICK_SECONDS - (time.monotonic() - when)
            if pause > 0:
                time.sleep(pause)
        self.xdotool("mousemove", x, y, "click", "1")
        self._last_click = ((x, y), time.monotonic())
        self.park()

    def park(self):
        """Moves the pointer off the window, so that nothing shows its hover look."""
        self.xdotool("mousemove", 0, 0)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def keys_to(self, window, *keys):
        """Keys to a window of Wine's.  With no window manager nobody gives a
        window the X focus, so it is given here; Wine makes the window active
        only once it has handled the focus event, and drops keys that come
        before (seen under load), so the first keys after a change wait."""
        if self.xdotool("getwindowfocus", check=False).strip() != str(window):
            self.xdotool("windowfocus", "--sync", window, check=False)
            time.sleep(0.5)
        self.key(*keys)

    def type(self, text):
        self.xdotool("type", "--delay", 30, text)


# --- Skin composition and comparison -----------------------------------------------

_skin_cache = {}


def skin(resource):
    if resource not in _skin_cache:
        path = next(SKIN_DIR.glob(f"{resource}-*.png"))
        _skin_cache[resource] = Image.open(path).convert("RGBA")
    return _skin_cache[resource]


def sprite_frame(resource, index, count):
    image = skin(resource)
    h = image.height // count
    return image.crop((0, index * h, image.width, (index + 1) * h))


def box(x, y, w, h):
    return (x, y, x + w, y + h)


class Page:
    """What one state of the window should look like.

    sprites: (name, image, x, y) drawn over the background; text: boxes the
    window fills with text in its font, which are left out of the pixel
    comparison (checked by colour instead).
    """

    def __init__(self, name, background, sprites, text=()):
        self.name = name
        self.background = background
        self.sprites = list(sprites)
        self.text = list(text)

    @property
    def size(self):
        return skin(self.background).size

    def expected(self):
        canvas = Image.new("RGBA", self.size, (0, 0, 0, 255))
        canvas.alpha_composite(skin(self.background))
        for _, image, x, y in self.sprites:
            canvas.alpha_composite(image, (x, y))
        return canvas.convert("RGB")

    def mask(self):
        """White where pixels are compared: all but text boxes and the cut corners."""
        w, h = self.size
        mask = Image.new("L", (w, h), 255)
        for b in self.text:
            mask.paste(0, b)
        for cx in (0, w - 3):
            for cy in (0, h - 3):
                mask.paste(0, box(cx, cy, 3, 3))
        return mask

    def regions(self):
        """Named boxes reported separately: every sprite, then the whole window."""
        w, h = self.size
        named = [(name, box(x, y, *image.size)) for name, image, x, y in self.sprites]
        return named + [("window", (0, 0, w, h))]


def mismatches(actual, page):
    """[(region, differing pixels, compared pixels)] of the regions that differ."""
    expected = page.expected()
    if actual.size != expected.size:
        return [("size", actual.size, expected.size)]
    diff = ImageChops.difference(actual, expected).split()
    worst = ImageChops.lighter(ImageChops.lighter(diff[0], diff[1]), diff[2])
    bad = worst.point(lambda v: 255 if v > PIXEL_TOLERANCE else 0)
    bad = ImageChops.multiply(bad, page.mask())
    found = []
    for name, b in page.regions():
        count = bad.crop(b).histogram()[255]
        if count:
            found.append((name, count, (b[2] - b[0]) * (b[3] - b[1])))
    return found


def count_colour(image, b, colour):
    """Pixels in box b of a clear red or blue (the window's text colours)."""
    r, g, bl = image.crop(b).split()
    if colour == "red":
        hit = ImageChops.multiply(r.point(lambda v: 255 if v > 180 else 0),
                                  ImageChops.lighter(g, bl).point(lambda v: 255 if v < 90 else 0))
    elif colour == "blue":
        hit = ImageChops.multiply(bl.point(lambda v: 255 if v > 180 else 0),
                                  ImageChops.lighter(r, g).point(lambda v: 255 if v < 90 else 0))
    else:
        raise ValueError(colour)
    return hit.histogram()[255]


def _button(name, frame=0):
    image, x, y = BUTTONS[name]
    return (name, sprite_frame(image, frame, 3), x, y)


def _checkbox(name, checked):
    x, y = CHECKBOXES[name]
    frame = CHECKED_FRAME if checked else UNCHECKED_FRAME
    return (f"{name}-box", sprite_frame(CHECKBOX_IMAGE, frame, 6), x, y)


def main_page(license_checked=True, warning=False):
    text = [box(*LABELS["license"])] + ([box(*RUNNING_WARNING)] if warning else [])
    return Page("main page", 130,
                [_button("close"), _button("minimize"), _button("install"),
                 _button("custom-install"), _checkbox("license", license_checked)],
                text)


def custom_page(**checks):
    states = dict(CUSTOM_CHECKS, **checks)
    text = [box(*LABELS[n]) for n in ("desktop", "taskbar", "default-browser", "user-experience")]
    text += [box(*DIR_EDIT), box(*STATUS_TEXT)]
    return Page("custom page", 136,
                [_button("close"), _button("minimize"), _button("install-now"),
                 _button("back"), _button("change-dir")]
                + [_checkbox(n, states[n]) for n in CUSTOM_CHECKS],
                text)


def caption_page(caption):
    name = "installing" if caption == INSTALLING_CAPTION else "done"
    return Page(f"{name} caption", 130, [(name, skin(caption), *CAPTION_AT)])


def failure_page():
    """Either failure page: close and minimise buttons, the rest is its text."""
    return Page("failure page", 130, [_button("close"), _button("minimize")],
                [box(*FAILURE_TEXT)])


def describe(found):
    return ", ".join(f"{n}: {c} of {t} pixels differ" if n != "size"
                     else f"size {c} instead of {t}" for n, c, t in found)


# --- The installer window ----------------------------------------------------------

class Installer:
    """One NuvraSetup.exe process and its window."""

    def __init__(self, wine, screen, exe=None):
        self.wine = wine
        self.screen = screen
        self.exe = exe or wine.build / "bin" / "NuvraSetup.exe"
        self.proc = None
        self.window = None

    def launch(self, timeout=60, **spawn_options):
        self.proc = self.wine.spawn(self.exe, **spawn_options)
        self.window = wait_for("the installer window", self.find, timeout)
        return self

    def find(self):
        """The X window of a visible installer window, or None."""
        out = self.screen.xdotool("search", "--onlyvisible", "--name", f"^{TITLE}$",
                                  check=False).split()
        return int(out[0]) if out else None

    def geometry(self):
        """(x, y, width, height) on the screen, or None when it has no window."""
        out = self.screen.xdotool("getwindowgeometry", "--shell", self.window, check=False)
        values = dict(re.findall(r"^(\w+)=(\d+)$", out, re.M))
        if not values:
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def x_properties(self, *names):
        """xprop's text of the named X properties of the window."""
        done = subprocess.run(["xprop", "-id", str(self.window), *names],
                              capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=self.screen.display))
        return done.stdout

    def iconic(self):
        """Minimised: Wine marks the X window's hints iconic (also without a
        window manager, which would otherwise unmap it)."""
        return "Iconic State" in self.x_properties("WM_HINTS")

    def topmost(self):
        """Wine states a topmost window as "above" on its X window."""
        return "_NET_WM_STATE_ABOVE" in self.x_properties("_NET_WM_STATE")

    def click(self, x, y):
        """Clicks at a client point of the window."""
        placed = self.geometry()
        if placed is None:
            raise AssertionError(f"no window to click at {x}, {y}")
        left, top, _, _ = placed
        self.screen.click(left + x, top + y)

    def type_into(self, x, y, text):
        """Clicks into a text field at a client point and replaces its text."""
        self.click(x, y)
        # Without a window manager nobody moves the X input focus on a click.
        self.screen.keys_to(self.window, "End", "shift+Home")
        self.screen.type(text)

    def click_button(self, name):
        image, x, y = BUTTONS[name]
        w, h = skin(image).width, skin(image).height // 3
        self.click(x + w // 2, y + h // 2)

    def click_checkbox(self, name):
        x, y = CHECKBOXES[name]
        self.click(x + 8, y + 8)

    def click_label(self, name):
        """Clicks on the first characters of a label's text."""
        x, y, _, _ = LABELS[name]
        self.click(x + 6, y + 6)

    def shot(self):
        """The window's pixels as the screen shows them."""
        g = self.geometry()
        if g is None:
            return None
        x, y, w, h = g
        return self.screen.grab().crop((x, y, x + w, y + h))

    def wait_page(self, page, timeout=20):
        """Waits until the window shows the page; on a timeout says what differs."""
        last, seen = [], []

        def matches():
            image = self.shot()
            if image is None:
                last[:] = [("window", "gone", "shown")]
                return None
            seen[:] = [image]
            last[:] = mismatches(image, page)
            return image if not last else None
        try:
            return wait_for(page.name, matches, timeout)
        except TimeoutError:
            saved = ""
            if seen:
                # What was seen beside what was expected, for the report.
                out = self.wine.build / "gui-e2e" / f"{page.name.replace(' ', '-')}.png"
                out.parent.mkdir(parents=True, exist_ok=True)
                both = Image.new("RGB", (seen[0].width * 2 + 10, seen[0].height), "magenta")
                both.paste(seen[0], (0, 0))
                both.paste(page.expected(), (seen[0].width + 10, 0))
                both.save(out)
                saved = f" (seen | expected: {out})"
            raise AssertionError(f"{page.name} not shown: {describe(last)}{saved}") from None

    def wait_gone(self, timeout=30):
        wait_for("the window to go", lambda: self.find() is None, timeout, 0.05)
        return time.monotonic()

    def wait_exit(self, timeout=120):
        return self.proc.wait(timeout)

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# --- Commands ----------------------------------------------------------------------

def one_click_install(installer, out_dir):
    """Clicks 一秒安装 and saves what the window shows until it closes."""
    out_dir.mkdir(parents=True, exist_ok=True)
    # A browser left running by an earlier installation adds its warning.
    installer.wait_page(main_page(warning=True)).save(out_dir / "main-page.png")
    installer.click_button("install")
    seen = {}
    captions = {INSTALLING_CAPTION: caption_page(INSTALLING_CAPTION),
                DONE_CAPTION: caption_page(DONE_CAPTION)}

    def done_caption():
        image = installer.shot()
        if image is None:
            return "gone"
        for caption, page in captions.items():
            if caption not in seen and not mismatches(image, page):
                seen[caption] = time.monotonic()
                image.save(out_dir / ("installing.png" if caption == INSTALLING_CAPTION
                                      else "done.png"))
        return DONE_CAPTION in seen
    wait_for("the completion caption", done_caption, 120, 0.05)
    return seen


def take_screenshots(installer, out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    installer.wait_page(main_page()).save(out_dir / "main-page.png")
    installer.click_button("custom-install")
    installer.wait_page(custom_page()).save(out_dir / "custom-page.png")
    installer.click_button("close")


def main(argv):
    if len(argv) != 4 or argv[2] not in ("install", "screenshots"):
        print(__doc__, file=sys.stderr)
        return 1
    wine = Wine(argv[1])
    out_dir = Path(argv[3])
    wine.start()
    screen = Screen(wine.display)
    print(f"NuvraSetup.exe on display {wine.display}", flush=True)
    screen.park()
    installer = Installer(wine, screen).launch()
    try:
        if argv[2] == "install":
            seen = one_click_install(installer, out_dir)
            print(f"main page: {out_dir / 'main-page.png'}")
            for caption, name in ((INSTALLING_CAPTION, "installing"), (DONE_CAPTION, "done")):
                if caption in seen:
                    print(f"saw the {name} caption: {out_dir / (name + '.png')}")
        else:
            take_screenshots(installer, out_dir)
            print(f"pictures: {out_dir / 'main-page.png'}, {out_dir / 'custom-page.png'}")
        installer.wait_gone()
        code = installer.wait_exit()
    finally:
        installer.kill()
        wine.end_watching()
    print(f"NuvraSetup.exe exit code {code}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
