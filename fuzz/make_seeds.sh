#!/usr/bin/env bash
# Writes the starting seeds of fuzz/corpus/ (small valid inputs of each
# reader). Inputs that once found a fault are added beside them by hand and
# kept. Needs python3 and cjpeg (libjpeg-turbo-progs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
mkdir -p "$corpus"/{fuzz_number_entry,fuzz_leading_number,fuzz_format_number,fuzz_csv,fuzz_jpeg,fuzz_picture}

python3 - "$corpus" "$here/../examples/boxes.csv" <<'PY'
import struct, sys, zlib
corpus, example = sys.argv[1], sys.argv[2]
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
# A 4 x 3 RGB PNG and a PPM for cjpeg.
w, h = 4, 3
rows = b"".join(b"\x00" + b"".join(bytes((x * 60, y * 80, 200)) for x in range(w)) for y in range(h))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
put("fuzz_picture", "rgb_4x3.png", png)
# Grey with alpha and 16-bit RGBA, which the reader converts.
grey = b"".join(b"\x00" + b"".join(bytes((x * 60, 255 - y * 80)) for x in range(w)) for y in range(h))
put("fuzz_picture", "grey_alpha_4x3.png", b"\x89PNG\r\n\x1a\n" +
    chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 4, 0, 0, 0)) +
    chunk(b"IDAT", zlib.compress(grey)) + chunk(b"IEND", b""))
deep = b"".join(b"\x00" + b"".join(struct.pack(">HHHH", x * 9000, y * 20000, 40000, 65535) for x in range(w))
                for y in range(h))
put("fuzz_picture", "rgba16_4x3.png", b"\x89PNG\r\n\x1a\n" +
    chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 6, 0, 0, 0)) +
    chunk(b"IDAT", zlib.compress(deep)) + chunk(b"IEND", b""))
ppm = f"P6 {w * 4} {h * 4} 255\n".encode() + bytes((x * 15, y * 20, 200 - x * 5)[c] for y in range(h * 4)
                                                     for x in range(w * 4) for c in range(3))
with open(f"{corpus}/picture.ppm", "wb") as f:
    f.write(ppm)
PY
ppm=$corpus/picture.ppm
cjpeg -quality 95 -outfile "$corpus/fuzz_jpeg/baseline.jpg" "$ppm"
cjpeg -progressive -outfile "$corpus/fuzz_jpeg/progressive.jpg" "$ppm"
cjpeg -sample 1x1 -restart 1 -optimize -outfile "$corpus/fuzz_jpeg/restart_444.jpg" "$ppm"
cjpeg -grayscale -outfile "$corpus/fuzz_jpeg/grey.jpg" "$ppm"
rm "$ppm"
