#!/usr/bin/python3
# page-align-resources.py EXE
# Moves the resource section (.rsrc) of a PE file to a file offset that is a
# multiple of the page size (4096), in place, by inserting zero bytes before
# it and shifting the file offsets of it and every later section.
#
# Why: Wine maps a section of an image straight from its file only when the
# section starts at a page boundary in the file; any other section it reads
# whole into private memory when the program starts.  The installer carries
# its package (tens of MiB for a large payload) in .rsrc and reads it from
# the file in pieces; read into memory at start-up it would cost the process
# its whole size.  The linker's 512-byte file alignment stays for every
# other section, so the file grows by less than one page.
import struct
import sys

PAGE = 4096

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
if data[pe:pe + 4] != b"PE\0\0":
    sys.exit(f"{path}: not a PE file")
sections, = struct.unpack_from("<H", data, pe + 6)
optional_size, = struct.unpack_from("<H", data, pe + 20)
optional = pe + 24
table = optional + optional_size

def raw_pointer(i):
    return struct.unpack_from("<I", data, table + 40 * i + 20)[0]

rsrc = next((i for i in range(sections) if data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0") == b".rsrc"), None)
if rsrc is None:
    sys.exit(0)
start = raw_pointer(rsrc)
pad = -start % PAGE
if pad == 0:
    sys.exit(0)
for i in range(sections):
    pointer = raw_pointer(i)
    if pointer >= start:
        struct.pack_into("<I", data, table + 40 * i + 20, pointer + pad)
# The image checksum (unused for programs) would no longer match: cleared.
struct.pack_into("<I", data, optional + 64, 0)
data[start:start] = bytes(pad)
open(path, "wb").write(data)
