#!/usr/bin/python3
"""check_xp_imports.py OBJDUMP CC CRT_REFERENCE EXE|FOLDER...

Windows XP's loader refuses a program before its first instruction when its
import table names a DLL or a function that XP lacks ("The procedure entry
point ... could not be located"), or when its header asks for a later
subsystem version.  Wine exports every function in every Windows version it
imitates, so no run under Wine shows it: this check reads each EXE instead.
Its subsystem version must be 5.1 or lower, and for every import of its
import table (OBJDUMP -p), and of its delay-load table (loaded at the first
call, where a missing function ends the program then):

  - the DLL is one of Windows XP SP3's own (the table below says why);
  - a function of a Windows DLL is declared by the MinGW-w64 headers when
    built for XP (_WIN32_WINNT and WINVER 0x0501): one C file takes the
    address of every imported name, one line each, and is compiled with CC;
    an error on a line names its function (a macro of that name counts as
    an error too: it would stand for another function);
  - a function of msvcrt.dll, the C run-time, is exported by CRT_REFERENCE,
    Wine's msvcr70.dll: the Visual C++ 7.0 run-time, whose exports XP's
    msvcrt.dll (version 7.0) carries.  The run-time's start-up functions
    that every MinGW-w64 program imports are in no public header.

A FOLDER stands for every .exe below it (the payload: what the installer
installs).  Exit status 0 when everything passes, 1 otherwise (each finding named).
"""
import os
import re
import subprocess
import sys
import struct
import tempfile
from pathlib import Path

# The DLLs a shipped program may import, each a part of Windows XP SP3.
XP_DLLS = {
    "kernel32.dll": "the Windows API itself, in every Windows",
    "user32.dll": "windows and messages, in every Windows",
    "gdi32.dll": "drawing, in every Windows",
    "advapi32.dll": "registry and security, in every Windows NT",
    "msvcrt.dll": "the system's C run-time, in the system folder since Windows 2000 "
                  "(XP's is version 7.0)",
    "ole32.dll": "COM, in every Windows since NT 3.5",
    "oleaut32.dll": "COM automation, in every Windows since NT 3.5",
    "shell32.dll": "the shell, in every Windows",
    "shlwapi.dll": "the shell's helpers, in the system folder since Windows 2000",
    "psapi.dll": "the process status library, in the system folder since Windows 2000",
    "ws2_32.dll": "Windows Sockets 2, since Windows NT 4",
    "comdlg32.dll": "the common dialogs, in every Windows",
    "comctl32.dll": "the common controls, in every Windows",
    "version.dll": "version resources, in every Windows NT",
    "gdiplus.dll": "GDI+ 1.0, a part of Windows XP (a side-by-side assembly)",
}
CRT_DLL = "msvcrt.dll"

# Every header that declares a function of the DLLs above.  winsock2.h
# comes before windows.h, which would otherwise bring the old winsock.h.
HEADERS = ["winsock2.h", "windows.h", "shellapi.h", "shlobj.h", "shlwapi.h", "psapi.h",
           "tlhelp32.h", "objbase.h", "oleauto.h", "commdlg.h", "commctrl.h", "gdiplus.h"]
# Windows XP's subsystem version: a later one in the header is refused.
XP_SUBSYSTEM = (5, 1)


def imports_of(objdump, exe):
    """{dll: [function, ...]} of the import table; an import by ordinal is
    listed as "#N"."""
    out = subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                         text=True).stdout
    table, dll = {}, None
    for line in out.splitlines():
        m = re.match(r"^\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            table[dll] = []
            continue
        m = re.match(r"^\t[0-9a-f]+\t\s*(\d+)\s+(\S+)", line)
        if m and dll:
            ordinal, name = m.groups()
            table[dll].append(f"#{ordinal}" if name == "<none>" else name)
        elif line.startswith("The Export Tables") or line.startswith("There is an export"):
            dll = None
    return table


def subsystem_version(objdump, exe):
    out = subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                         text=True).stdout
    major = re.search(r"^MajorSubsystemVersion\s+(\d+)", out, re.M)
    minor = re.search(r"^MinorSubsystemVersion\s+(\d+)", out, re.M)
    return (int(major.group(1)), int(minor.group(1))) if major and minor else None


class Image:
    """The sections of a PE file, to read what objdump does not interpret."""

    def __init__(self, path):
        self.data = Path(path).read_bytes()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        count, = struct.unpack_from("<H", self.data, pe + 6)
        optional_size, = struct.unpack_from("<H", self.data, pe + 20)
        self.sections = []
        for i in range(count):
            at = pe + 24 + optional_size + 40 * i
            virtual_size, rva, raw_size, raw_at = struct.unpack_from("<IIII", self.data, at + 8)
            self.sections.append((rva, min(virtual_size or raw_size, raw_size), raw_at, raw_size))

    def offset(self, rva):
        for start, size, raw_at, _ in self.sections:
            if start <= rva < start + size:
                return raw_at + rva - start
        return None

    def text(self, rva):
        at = self.offset(rva)
        end = self.data.find(b"\0", at, at + 256) if at is not None else -1
        return self.data[at:end].decode("ascii", "replace") if end > 0 else None


def delay_imports_of(exe):
    """{dll: [function, ...]} of the delay-load descriptors.  The MinGW-w64
    linker leaves the delay-import directory of the header empty, so the
    descriptors are found by their shape: attributes 1 (addresses are
    RVAs), then the RVAs of a DLL's name, its handle, its address table and
    its name table."""
    image, table = Image(exe), {}
    for _, _, raw_at, raw_size in image.sections:
        for at in range(raw_at, raw_at + raw_size - 32, 4):
            attributes, name, handle, addresses, names = \
                struct.unpack_from("<5I", image.data, at)
            if attributes != 1:
                continue
            dll = image.text(name)
            if not dll or not re.fullmatch(r"[\w.-]+\.dll", dll, re.I) or \
                    None in (image.offset(handle), image.offset(addresses), image.offset(names)):
                continue
            functions, entry = [], image.offset(names)
            while entry is not None:
                rva, = struct.unpack_from("<I", image.data, entry)
                if rva == 0:
                    break
                functions.append(f"#{rva & 0xFFFF}" if rva & 0x80000000 else image.text(rva + 2))
                entry += 4
            table.setdefault(dll.lower(), []).extend(functions)
    return table


def exports_of(objdump, dll):
    out = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                         text=True).stdout
    return set(re.findall(r"^\t\[\s*\d+\] (\S+)$", out, re.M))


def undeclared_for_xp(cc, names):
    """The names that the MinGW-w64 headers do not declare for Windows XP."""
    lines = ["#define _WIN32_WINNT 0x0501", "#define WINVER 0x0501"]
    lines += [f"#include <{h}>" for h in HEADERS]
    owner = {}
    for name in sorted(names):
        for text in (f"#ifdef {name}", f"#error {name} is a macro", "#endif",
                     f"const void *const check_{name} = (const void *)&{name};"):
            lines.append(text)
            owner[len(lines)] = name
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "xp_imports.c")
        with open(source, "w") as f:
            f.write("\n".join(lines) + "\n")
        done = subprocess.run([cc, "-fsyntax-only", "-fmax-errors=0", source],
                              capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C"))
    errors = [(int(m.group(1)), m.group(0)) for m in
              re.finditer(r"^[^\n]*xp_imports\.c:(\d+):\d+: error: .*$", done.stderr, re.M)]
    failed = {owner[line] for line, _ in errors if line in owner}
    if done.returncode != 0 and not failed:
        raise RuntimeError("the headers themselves did not compile:\n" + done.stderr)
    return failed


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    objdump, cc, crt_reference = argv[1], argv[2], argv[3]
    exes = []
    for arg in argv[4:]:
        if os.path.isdir(arg):
            exes += sorted(str(p) for p in Path(arg).rglob("*") if p.suffix.lower() == ".exe")
        else:
            exes.append(arg)
    crt_exports = exports_of(objdump, crt_reference)
    if not crt_exports:
        print(f"no exports read from {crt_reference}", file=sys.stderr)
        return 2
    tables = {exe: imports_of(objdump, exe) for exe in exes}
    delayed = {exe: delay_imports_of(exe) for exe in exes}
    api_names = {name for table in (*tables.values(), *delayed.values())
                 for dll, names in table.items()
                 if dll in XP_DLLS and dll != CRT_DLL for name in names
                 if not name.startswith("#")}
    undeclared = undeclared_for_xp(cc, api_names)

    failures = 0
    for exe, table in tables.items():
        program = os.path.basename(exe)
        if not table:
            print(f"{program}: no import table read")
            failures += 1
            continue
        subsystem = subsystem_version(objdump, exe)
        if not subsystem or subsystem > XP_SUBSYSTEM:
            print(f"{program}: subsystem version {subsystem}, later than Windows XP's 5.1")
            failures += 1
        both = {dll: names + delayed[exe].get(dll, []) for dll, names in table.items()}
        both.update({dll: names for dll, names in delayed[exe].items() if dll not in table})
        for dll, names in sorted(both.items()):
            if dll not in XP_DLLS:
                print(f"{program}: imports {dll}, which is not a DLL of Windows XP SP3")
                failures += 1
                continue
            for name in names:
                if name.startswith("#"):
                    why = "imported by ordinal, which this check cannot match to a declaration"
                elif dll == CRT_DLL:
                    why = None if name in crt_exports else \
                        "not exported by the Visual C++ 7.0 run-time that XP's msvcrt.dll carries"
                else:
                    why = "not declared for Windows XP (_WIN32_WINNT=0x0501)" \
                        if name in undeclared else None
                if why:
                    print(f"{program}: {dll} {name}: {why}")
                    failures += 1
        count = sum(len(names) for names in table.values())
        print(f"{program}: {count} functions from {', '.join(sorted(table))}")
        if delayed[exe]:
            count = sum(len(names) for names in delayed[exe].values())
            print(f"{program}: delay-loaded, {count} functions from "
                  f"{', '.join(sorted(delayed[exe]))}")
    if failures:
        print(f"{failures} findings that Windows XP SP3 would refuse")
        return 1
    used = sorted({dll for table in (*tables.values(), *delayed.values()) for dll in table})
    print("every import exists on Windows XP SP3; the DLLs:")
    for dll in used:
        print(f"  {dll}: {XP_DLLS[dll]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
