#!/usr/bin/python3
"""NuvraUninstall.exe end to end under Wine, through the real programs.

Installations are made by the installer's window (xdotool, as the GUI suite
does) or by the engine's step runner (run_steps.exe, the same engine and
package); they are removed through the uninstaller's window (started from
the Start-menu link, or by Wine's list of installed programs) or with /S.
Every case checks what is left: files in the install folder other than the
user's, links, the browser registration, the uninstall entry.

    uninstall_e2e.py BUILD_DIR [CASE...]
"""
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(TOP / "scripts"))
from gui_driver import Installer, Screen, Wine, one_click_install, wait_for  # noqa: E402
from uninstall_driver import (UNINSTALL_KEY, UninstallWindow, installation_left,  # noqa: E402
                              prefix_processes, remove_through_window)

DIR_WIN = "C:\\nuvra un\\Nuvra Browser\\"
OUTSIDE_WIN = "C:\\nuvra un\\outside\\"
USER_FILES = {"notes.txt": "the user's notes\n", "Data/save.txt": "a saved game\n"}
# Exit codes of NuvraUninstall.exe.
REMOVED, PARTLY, NOTHING_HERE, CANCELLED, BUSY = 0, 1, 2, 3, 4
RUN_TIMEOUT = 30


class Failed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failed(what)


class Suite:
    def __init__(self, build):
        self.wine = Wine(build)
        self.build = self.wine.build
        self.dir = self.wine.unix_path(DIR_WIN)
        self.outside = self.wine.unix_path(OUTSIDE_WIN)
        self.screen = None

    # --- running programs ---------------------------------------------------

    def run(self, *args, timeout=RUN_TIMEOUT):
        """Runs a program in the prefix; (exit code, output).  One that does
        not end in time (a message box nobody answers) fails the case."""
        try:
            done = subprocess.run([self.wine.script, self.wine.state, *map(str, args)],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            self.end_uninstallers()
            raise Failed(f"{' '.join(map(str, args))} did not end within {timeout} s")
        return done.returncode, done.stdout.decode("utf-8", "replace").replace("\r", "")

    def end_uninstallers(self):
        for pid in prefix_processes(self.wine, "NuvraUninstall", "uninstaller.exe"):
            os.kill(pid, signal.SIGKILL)

    def uninstall_silently(self, exe=None):
        code, _ = self.run(exe or DIR_WIN + "NuvraUninstall.exe", "/S")
        return code

    def install(self, steps="0,1,3,4,5,7"):
        """The engine's step list into DIR_WIN, and the user's own files."""
        code, out = self.run(self.build / "bin" / "run_steps.exe", "--dir", DIR_WIN,
                             "--steps", steps)
        expect(code == 0, f"installation failed:\n{out}")
        if "3" in steps.split(","):
            # NuvraCtrl.exe registers the browser on its own, not waited for.
            wait_for("the browser registration",
                     lambda: self.wine.reg_values(r"HKCU\Software\Clients\StartMenuInternet"
                                                  r"\NuvraBrowser") is not None, 20, 0.3)
        self.add_user_files(self.dir)

    def install_through_window(self):
        """一秒安装 clicked in the installer's window (its browser starts);
        the user's own files added.  The install folder, Windows and Unix."""
        installer = Installer(self.wine, self.screen).launch()
        try:
            one_click_install(installer, self.build / "uninstall-e2e")
            installer.wait_gone()
            expect(installer.wait_exit() == 0, "the installer failed")
        finally:
            installer.kill()
        location = self.wine.reg_value(UNINSTALL_KEY, "InstallLocation")[1]
        unix_dir = self.wine.unix_path(location)
        self.add_user_files(unix_dir)
        wait_for("the installed browser to run",
                 lambda: prefix_processes(self.wine, "NuvraBrowser.exe"), 20)
        return location, unix_dir

    def add_user_files(self, unix_dir):
        for name, text in USER_FILES.items():
            path = unix_dir / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)

    def reset(self):
        self.end_uninstallers()
        self.run("taskkill", "/f", "/im", "NuvraBrowser.exe")
        for pid in prefix_processes(self.wine, "hold_file", "NuvraSetup.exe"):
            os.kill(pid, signal.SIGKILL)
        for key in (UNINSTALL_KEY, r"HKCU\Software\Clients\StartMenuInternet\NuvraBrowser",
                    r"HKCU\Software\Classes\NuvraBrowserHTML"):
            self.wine.reg_delete(key)
        self.wine.reg_delete(r"HKCU\Software\RegisteredApplications", "NuvraBrowser")
        self.run("reg", "delete", r"HKCU\Software\Clients\StartMenuInternet", "/ve", "/f")
        users = self.wine.prefix / "drive_c" / "users"
        for name in ("Nuvra游戏浏览器.lnk", "卸载Nuvra游戏浏览器.lnk", "游戏大全.url"):
            for path in users.rglob(name):
                path.unlink()
        for path in users.rglob("Nuvra软件中心"):
            shutil.rmtree(path, ignore_errors=True)
        shutil.rmtree(self.wine.prefix / "drive_c" / "nuvra un", ignore_errors=True)
        default = self.wine.unix_path(self.wine.default_install_dir())
        shutil.rmtree(default.parent, ignore_errors=True)

    # --- checks -------------------------------------------------------------

    def expect_removed(self, unix_dir, data_kept=True):
        left = installation_left(self.wine, unix_dir, USER_FILES)
        expect(not left, f"left of the installation: {left}")
        expect((unix_dir / "notes.txt").read_text() == USER_FILES["notes.txt"],
               "the user's own file in the install folder is gone or changed")
        data = unix_dir / "Data" / "save.txt"
        if data_kept:
            expect(data.exists() and data.read_text() == USER_FILES["Data/save.txt"],
                   '"Data" was not kept')
        else:
            expect(not (unix_dir / "Data").exists(), '"Data" was kept though the box was unchecked')
        running = prefix_processes(self.wine, "NuvraBrowser.exe", "NuvraUpdate.exe")
        expect(not running, f"programs of the installation still run: {running}")

    def expect_untouched(self):
        """Nothing was removed: the installation is whole."""
        for name in ("NuvraBrowser.exe", "NuvraUninstall.exe", "NuvraInstall.lst", "readme.txt"):
            expect((self.dir / name).exists(), f"{name} was removed")
        expect(self.wine.reg_values(UNINSTALL_KEY) is not None, "the uninstall entry was removed")

    # --- cases --------------------------------------------------------------

    def case_window_through_link_keeps_user_files(self):
        """Installed through the installer's window (its browser runs), removed
        through the Start-menu link's uninstaller window; then a second run
        finds nothing to remove, and the installer installs over what is left."""
        location, unix_dir = self.install_through_window()
        links = list((self.wine.prefix / "drive_c" / "users").rglob("卸载Nuvra游戏浏览器.lnk"))
        expect(len(links) == 1, f"uninstall links: {links}")
        self.wine.spawn("start", "/unix", links[0])
        remove_through_window(self.wine, self.screen)
        self.expect_removed(unix_dir)

        # Twice: the program put back into what is left finds nothing to remove.
        shutil.copy(self.build / "payload-stage" / "NuvraUninstall.exe", unix_dir)
        code = self.uninstall_silently(location + "NuvraUninstall.exe")
        expect(code == NOTHING_HERE, f"a second uninstall exits with {code}")
        expect(sorted(p.name for p in unix_dir.iterdir()) ==
               ["Data", "NuvraUninstall.exe", "notes.txt"], "the second uninstall changed the folder")
        (unix_dir / "NuvraUninstall.exe").unlink()

        # Installed again over the kept "Data" and the user's file.
        code, out = self.run(self.build / "bin" / "run_steps.exe", "--dir", location,
                             "--steps", "0,1,4")
        expect(code == 0, f"the installation after the uninstall failed:\n{out}")
        expect((unix_dir / "NuvraBrowser.exe").exists(), "the new installation is not there")
        expect((unix_dir / "Data" / "save.txt").read_text() == USER_FILES["Data/save.txt"],
               '"Data" did not survive the new installation')
        code = self.uninstall_silently(location + "NuvraUninstall.exe")
        expect(code == REMOVED, f"removing the new installation exits with {code}")
        self.expect_removed(unix_dir)

    def case_wine_list_removes_data_when_unchecked(self):
        """An installation made through the installer's window: Wine's own list
        of installed programs runs its uninstall entry; the box unchecked with
        the keyboard removes "Data" too."""
        _, unix_dir = self.install_through_window()
        code, out = self.run("uninstaller", "--list")
        expect("NuvraBrowser|" in out, f"not in Wine's list: {out}")
        remover = self.wine.spawn("uninstaller", "--remove", "NuvraBrowser")
        remove_through_window(self.wine, self.screen, keep_data=False)
        remover.wait(RUN_TIMEOUT)
        self.expect_removed(unix_dir, data_kept=False)
        code, out = self.run("uninstaller", "--list")
        expect("NuvraBrowser|" not in out, f"still in Wine's list: {out}")

    def case_cancel_and_escape_remove_nothing(self):
        """取消 (Escape) and closing leave the installation whole."""
        self.install("0,1,4")
        proc = self.wine.spawn(DIR_WIN + "NuvraUninstall.exe")
        window = UninstallWindow(self.screen).wait_shown()
        window.keys("Escape")
        window.wait_gone()
        expect(proc.wait(RUN_TIMEOUT) == CANCELLED, "Escape does not cancel")
        self.expect_untouched()

    def case_silent_with_browser_running(self):
        """/S with the browser running: ended, everything removed, exit 0."""
        self.install("0,1,3,4,5,7,8")
        wait_for("the installed browser to run",
                 lambda: prefix_processes(self.wine, "NuvraBrowser.exe"), 20)
        code = self.uninstall_silently()
        expect(code == REMOVED, f"/S exits with {code}")
        self.expect_removed(self.dir)
        temp = self.wine.user_dir() / "AppData" / "Local" / "Temp"
        expect(not list(temp.glob("NuvraUninstall.*.exe")), "the temporary copy stayed")

    def case_files_held_open(self):
        """A file held with delete sharing goes out of its name (and counts as
        removed); one held without it stays, is reported (exit 1), and keeps
        the uninstaller, the manifest naming it and the uninstall entry, so
        that a later run removes it."""
        hold = self.build / "bin" / "uninstall_hold_file.exe"
        for share, expected in (("rwd", REMOVED), ("r", PARTLY)):
            self.reset()
            self.install("0,1,4")
            marker = self.wine.state / "uninstall-held"
            marker.unlink(missing_ok=True)
            holder = self.wine.spawn(hold, DIR_WIN + "readme.txt", share,
                                     self.wine.windows_path(marker))
            try:
                wait_for("the file to be held", marker.exists, 20)
                code = self.uninstall_silently()
                expect(code == expected, f"held with sharing {share}: exit {code}")
                names = sorted(p.name for p in self.dir.iterdir())
                if expected == REMOVED:
                    expect(not (self.dir / "readme.txt").exists(), "readme.txt kept its name")
                    expect(self.wine.reg_values(UNINSTALL_KEY) is None, "the entry stayed")
                else:
                    expect({"readme.txt", "NuvraUninstall.exe", "NuvraInstall.lst"} <= set(names),
                           f"what is left: {names}")
                    manifest = (self.dir / "NuvraInstall.lst").read_text().split()
                    expect(manifest[2:] == ["readme.txt", "NuvraUninstall.exe"],
                           f"the manifest names {manifest}")
                    expect(self.wine.reg_values(UNINSTALL_KEY) is not None, "the entry went")
            finally:
                for pid in prefix_processes(self.wine, "hold_file"):
                    os.kill(pid, signal.SIGKILL)
                holder.wait()
            if expected == PARTLY:
                code = self.uninstall_silently()
                expect(code == REMOVED, f"the run after the file was let go exits with {code}")
                self.expect_removed(self.dir)

    def case_hostile_manifest_lines(self):
        """A manifest edited to name files outside the folder (by "..", an
        absolute path, a device, a folder link) and 100,000 such lines: only
        the installation's own files go."""
        self.install("0,1,4")
        self.outside.mkdir(parents=True, exist_ok=True)
        victim = self.outside / "victim.txt"
        victim.write_text("not the installation's\n")
        (self.dir / "link").symlink_to(self.outside)
        hostile = ["..\\outside\\victim.txt", "C:\\nuvra un\\outside\\victim.txt",
                   "\\\\?\\C:\\nuvra un\\outside\\victim.txt", "/nuvra un/outside/victim.txt",
                   "..\\..\\nuvra un\\outside\\victim.txt", "link\\victim.txt", "CON", "NUL.txt",
                   "Data\\save.txt", "plugins\\..\\..\\outside\\victim.txt"]
        manifest = self.dir / "NuvraInstall.lst"
        lines = manifest.read_text().splitlines()
        filler = [f"..\\outside\\x{i}.txt" for i in range(100_000)]
        manifest.write_text("\r\n".join(lines[:1] + hostile + lines[1:] + filler) + "\r\n")
        started = time.monotonic()
        code = self.uninstall_silently()
        seconds = time.monotonic() - started
        expect(code == REMOVED, f"exit {code}")
        expect(victim.exists() and victim.read_text() == "not the installation's\n",
               "a file outside was removed")
        expect((self.dir / "link").is_symlink(), "the folder link was removed")
        (self.dir / "link").unlink()
        self.expect_removed(self.dir)
        expect(seconds < 30, f"100,000 lines took {seconds:.0f} s")

    def case_other_installations_links_and_registration_stay(self):
        """A link of the same name that leads to another installation, and a
        browser registration that names another installation, stay."""
        other = "C:\\nuvra un\\other\\"
        code, out = self.run(self.build / "bin" / "run_steps.exe", "--dir", other, "--steps", "5")
        expect(code == 0, f"the other installation's desktop link:\n{out}")
        self.install("0,1,3,4,7")  # no desktop link of its own
        client = r"HKCU\Software\Clients\StartMenuInternet\NuvraBrowser\shell\open\command"
        self.wine.reg_set(client, "", "REG_SZ", f'"{other}NuvraBrowser.exe"')
        code = self.uninstall_silently()
        expect(code == REMOVED, f"exit {code}")
        desktop = list((self.wine.prefix / "drive_c" / "users").rglob("Desktop/Nuvra游戏浏览器.lnk"))
        expect(len(desktop) == 1, "the other installation's desktop link was removed")
        expect(self.wine.reg_values(client) is not None,
               "the registration of the other installation was removed")
        expect(self.wine.reg_values(r"HKCU\Software\Classes\NuvraBrowserHTML") is None,
               "this installation's ProgID stayed")
        expect(not (self.dir / "NuvraBrowser.exe").exists(), "the installation stayed")

    def case_nothing_to_remove(self):
        """No manifest, a manifest that is a folder, an unreadable one, an
        entry that names another folder: nothing is removed, exit 2."""
        def no_manifest():
            (self.dir / "NuvraInstall.lst").unlink()

        def folder_manifest():
            (self.dir / "NuvraInstall.lst").unlink()
            (self.dir / "NuvraInstall.lst").mkdir()

        def other_format():
            (self.dir / "NuvraInstall.lst").write_text("NuvraInstallManifest 9\r\nreadme.txt\r\n")

        def other_location():
            self.wine.reg_set(UNINSTALL_KEY, "InstallLocation", "REG_SZ", "C:\\nuvra un\\other\\")

        for spoil in (no_manifest, folder_manifest, other_format, other_location):
            self.reset()
            self.install("0,1,4")
            spoil()
            code = self.uninstall_silently()
            expect(code == NOTHING_HERE, f"{spoil.__name__}: exit {code}")
            for name in ("NuvraBrowser.exe", "NuvraUninstall.exe", "readme.txt", "notes.txt"):
                expect((self.dir / name).exists(), f"{spoil.__name__}: {name} was removed")
            expect(self.wine.reg_values(UNINSTALL_KEY) is not None,
                   f"{spoil.__name__}: the uninstall entry was removed")

    def case_never_beside_the_installer(self):
        """The installer's window open: the uninstaller brings it to the front
        and ends (exit 4); the uninstaller's window open: the installer ends
        and the uninstaller's window stays."""
        self.install("0,1,4")
        installer = Installer(self.wine, self.screen).launch()
        try:
            code = self.uninstall_silently()
            expect(code == BUSY, f"beside the installer: exit {code}")
            self.expect_untouched()
        finally:
            installer.kill()
            for pid in prefix_processes(self.wine, "NuvraSetup.exe"):
                os.kill(pid, signal.SIGKILL)
        # Wine may show a window of an ended process a little longer.
        wait_for("the installer's window to go", lambda: UninstallWindow(self.screen).find() is None,
                 10)
        proc = self.wine.spawn(DIR_WIN + "NuvraUninstall.exe")
        window = UninstallWindow(self.screen).wait_shown()
        code, _ = self.run(self.build / "bin" / "NuvraSetup.exe")
        expect(code == 0, f"the second installer exits with {code}")
        expect(window.find() == window.window and proc.poll() is None,
               "the uninstaller's window went")
        window.keys("Escape")
        window.wait_gone()
        proc.wait(RUN_TIMEOUT)
        self.expect_untouched()


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    suite = Suite(argv[1])
    suite.wine.start()
    suite.screen = Screen(suite.wine.display)
    suite.screen.park()
    cases = [name for name in dir(Suite) if name.startswith("case_")]
    chosen = [c for c in cases if not argv[2:] or c[5:] in argv[2:] or c in argv[2:]]
    failed = []
    for name in chosen:
        started = time.monotonic()
        suite.reset()
        try:
            getattr(suite, name)()
            print(f"ok:   {name[5:]} ({time.monotonic() - started:.1f} s)", flush=True)
        except (Failed, TimeoutError, AssertionError, OSError) as error:
            failed.append(name)
            print(f"FAIL: {name[5:]}: {error}", flush=True)
    suite.reset()
    suite.wine.end_watching()
    print(f"{len(chosen) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
