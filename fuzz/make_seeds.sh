#!/usr/bin/env bash
# Writes the starting seeds of fuzz/corpus/ (small valid inputs of each
# reader). Inputs that once found a fault are added beside them by hand and
# kept. Needs python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
mkdir -p "$corpus"/{fuzz_number_entry,fuzz_leading_number,fuzz_format_number,fuzz_csv,fuzz_xlsx,fuzz_jpeg_pdf}

python3 - "$corpus" "$here/../examples/boxes.csv" "$here/../tests/table/data" <<'PY'
import struct, sys, zlib
corpus, example, workbooks = sys.argv[1], sys.argv[2], sys.argv[3]
def put(harness, name, data):
    with open(f"{corpus}/{harness}/{name}", "wb") as f:
        f.write(data)
# The first byte picks the separator: 0 is ',', 1 is '.', 2 is U+066B.
for i, text in enumerate(["617,4", " -,5 ", "1E400", "1E5000", "2.5", "1e-310", ",", "123456789012345"]):
    put("fuzz_number_entry", f"seed{i}", b"\x00" + text.encode())
put("fuzz_number_entry", "seed_arabic", b"\x02" + "3\u066B25".encode())
for i, text in enumerate(["300x200x100", "12.75 x 8.5 x 4", "3e2x200x100", " -.5E+3x", "1e309", "300\u0445200"]):
    put("fuzz_leading_number", f"seed{i}", text.encode("utf-16-le"))
for i, value in enumerate([617.4, 1e15, 5e-5, 1234567890123456.0, -88.2, 5e-324]):
    put("fuzz_format_number", f"seed{i}", b"\x00" + struct.pack("<d", value))
# An extended value: 2^16383 (beyond the doubles).
put("fuzz_format_number", "seed_extended", b"\x00" + struct.pack("<QH", 1 << 63, 0x7FFE))
with open(example, "rb") as f:
    table = f.read()
put("fuzz_csv", "example", b"\x00" + table)
put("fuzz_csv", "example_comma", b"\x01" + table.replace(b".", b","))
put("fuzz_csv", "quoted", b"\x02" + b'\xef\xbb\xbfname,length,width,height,mass\r\n"a,""b""",300,200,100,"3,5"\r\n\r\nc,1,2,3\r\n')
# Workbooks to read (an even first byte) and cells to write and read back
# (an odd one, the cells split at 0x1F).
for program in ("libreoffice", "openpyxl", "xlsxwriter"):
    with open(f"{workbooks}/{program}.xlsx", "rb") as f:
        put("fuzz_xlsx", program, b"\x00" + f.read())
put("fuzz_xlsx", "cells", b"\x01" + "\x1f".join(
    ["300", "200", "100", "9,2", "x", "0,0001", "312,50", "_x0041_", "a\r\nb", "\uffff", "1E3", "-0,5"]).encode())
# Rasters for the report file's writer: width - 1, height - 1, layout and
# row padding, quality - 1, then pixels.
put("fuzz_jpeg_pdf", "rgb_4x3", bytes((3, 2, 0, 94)) +
    b"".join(bytes((x * 60, y * 80, 200)) for y in range(3) for x in range(4)))
put("fuzz_jpeg_pdf", "bgrx_padded_37x23", bytes((36, 22, 0b1011, 94)) + bytes(range(0, 256, 7)))
put("fuzz_jpeg_pdf", "one_pixel_quality_1", bytes((0, 0, 0, 0, 255, 255, 255)))
PY
