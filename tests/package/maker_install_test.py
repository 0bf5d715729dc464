#!/usr/bin/python3
"""The maker's path end to end: a payload folder with Chinese and accented
names, NuvraSetup.exe built around it by the one command
(scripts/build-installer.sh --codepage 936, in a build tree of its own),
signed with osslsigncode and a certificate made for the test, then the
signed file installed through its window under Wine (a prefix on code page
1252) by a click on 一秒安装: every file must arrive under its own name
with its own bytes.

    maker_install_test.py BUILD_DIR      (the win32 build: its Wine prefix)
"""
import hashlib
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gui_driver  # noqa: E402

from check_version_resource import check as check_version_resource  # noqa: E402

VERSION = "2.3.40.5"  # given to the build: NuvraSetup.exe states it
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NuvraBrowser"

# The maker's own files beside the sample programs: name -> content.
MAKER_FILES = {
    "游戏说明.txt": "游戏说明\r\n".encode("utf-8"),
    "文档/café menu.txt": b"caf\xc3\xa9",
    "文档/空.dat": b"",
}


def make_payload(build, payload):
    shutil.rmtree(payload, ignore_errors=True)
    payload.mkdir(parents=True)
    for program in (build / "payload-stage").glob("*.exe"):
        shutil.copy(program, payload / program.name)
    for name, content in MAKER_FILES.items():
        (payload / name).parent.mkdir(parents=True, exist_ok=True)
        (payload / name).write_bytes(content)


def tree(root):
    """{relative name: bytes} of every file below root."""
    return {str(p.relative_to(root)): p.read_bytes() for p in root.rglob("*") if p.is_file()}


def build_installer(build, payload, out):
    # A tree of its own beside BUILD_DIR (at the same depth, so a compiler
    # cache serves it).
    tree_dir = build.parent / (build.name + "-maker-test")
    env = dict(os.environ, NUVRA_INSTALLER_BUILD_DIR=str(tree_dir))
    done = subprocess.run(
        ["bash", str(gui_driver.TOP / "scripts" / "build-installer.sh"), str(payload),
         "-o", str(out), "--codepage", "936", "--version", VERSION],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(done.stdout[-3000:])
    assert done.returncode == 0, "build-installer.sh failed"
    lines = dict(line.split(":", 1) for line in done.stdout.splitlines()
                 if line.startswith(("installer:", "size:", "sha256:")))
    assert lines["installer"].strip() == str(out), lines
    assert int(lines["size"].split()[0]) == out.stat().st_size, lines
    assert lines["sha256"].strip() == hashlib.sha256(out.read_bytes()).hexdigest(), lines


def sign(exe, work):
    """A signed copy of exe, as a maker signs it; the signature verifies."""
    key, cert, pfx = work / "test-key.pem", work / "test-cert.pem", work / "test.pfx"
    signed = work / "NuvraSetup-signed.exe"
    signed.unlink(missing_ok=True)  # osslsigncode writes no file over another
    for command in (
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
             "-out", cert, "-days", "2", "-subj", "/CN=Nuvra test signing"],
            ["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", pfx,
             "-passout", "pass:test"],
            ["osslsigncode", "sign", "-pkcs12", pfx, "-pass", "test", "-n", "Nuvra游戏浏览器",
             "-in", exe, "-out", signed],
            ["osslsigncode", "verify", "-CAfile", cert, "-in", signed]):
        subprocess.run(list(map(str, command)), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.STDOUT)
    return signed


def install_through_the_window(build, exe):
    wine = gui_driver.Wine(build)
    wine.start()
    screen = gui_driver.Screen(wine.display)
    screen.park()
    installer = gui_driver.Installer(wine, screen, exe=exe).launch()
    try:
        gui_driver.one_click_install(installer, build / "maker-test" / "shots")
        installer.wait_gone()
        code = installer.wait_exit()
    finally:
        installer.kill()
        wine.end_programs()
    assert code == 0, f"NuvraSetup.exe exit code {code}"
    location = wine.reg_value(UNINSTALL_KEY, "InstallLocation")
    assert location, "no uninstall entry"
    return wine.unix_path(location[1])


def main(argv):
    build = Path(argv[1]).resolve()
    payload = build / "maker-test" / "payload"
    exe = build / "maker-test" / "NuvraSetup.exe"
    make_payload(build, payload)
    build_installer(build, payload, exe)
    check_version_resource(exe, payload / "NuvraBrowser.exe", VERSION)
    signed = sign(exe, build / "maker-test")
    installed = tree(install_through_the_window(build, signed))
    expected = tree(payload)
    missing = sorted(set(expected) - set(installed))
    differing = sorted(n for n in expected if n in installed and installed[n] != expected[n])
    assert not missing, f"not installed under their names: {missing}; installed: {sorted(installed)}"
    assert not differing, f"installed with other bytes: {differing}"
    print(f"maker's payload installed intact by the signed installer: {len(expected)} files, "
          f"{', '.join(n for n in expected if not n.isascii())}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
