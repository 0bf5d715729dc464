#!/usr/bin/python3
"""check_version_resource.py SETUP_EXE BROWSER_EXE [VERSION]

NuvraSetup.exe's version resource names the product and states VERSION
(a.b.c.d) or, without it, the file version of the payload's
NuvraBrowser.exe."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
version_header = __import__("version-header")


def check(setup, browser, given=None):
    version = version_header.file_version(str(setup))
    expected = (tuple(int(p) for p in given.split(".")) if given
                else version_header.file_version(str(browser)))
    assert version == expected, f"{setup}: version {version}, expected {expected}"
    data = Path(setup).read_bytes()
    for text in ("Nuvra游戏浏览器", "Nuvra游戏浏览器安装程序", "%d.%d.%d.%d" % version):
        assert text.encode("utf-16-le") in data, f"{setup}: no {text} in the version resource"
    return version


if __name__ == "__main__":
    print("version", check(*sys.argv[1:4]))
