#!/usr/bin/env bash
# Makes the workbooks the reader is tested on from workbook_source.csv, each
# saved by another program: LibreOffice (its CSV import, then "save as xlsx"),
# openpyxl and XlsxWriter (Python). Run once by hand; the small .xlsx files are
# committed, so the tests need none of these programs. Installs what it needs.
#   tests/table/data/make_workbooks.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$root/scripts/apt.sh"
install_missing libreoffice-calc-nogui python3-openpyxl python3-xlsxwriter

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# LibreOffice: ';' delimited (59), '"' quotes (34), UTF-8 (76), from line 1;
# numbers are recognised with the '.' of the C locale.
cp "$here/workbook_source.csv" "$work/libreoffice.csv"
HOME=$work LC_ALL=C.UTF-8 soffice --headless --infilter="CSV:59,34,76,1" \
    --convert-to xlsx --outdir "$work" "$work/libreoffice.csv" >/dev/null
cp "$work/libreoffice.xlsx" "$here/libreoffice.xlsx"

/usr/bin/python3 - "$here" <<'PYTHON'
import csv, sys
import openpyxl, xlsxwriter

here = sys.argv[1]
with open(f"{here}/workbook_source.csv", encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f, delimiter=";"))

def value(text):
    """A number where the text is one, as a spreadsheet would take it."""
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text

# openpyxl: shared strings, numbers as Python writes them (9.2 as 9.2), the
# cut-out flags as booleans.
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Ящики"
for r, row in enumerate(rows, start=1):
    for c, text in enumerate(row, start=1):
        if text == "":
            continue
        if r > 1 and rows[0][c - 1] == "cutouts":
            sheet.cell(row=r, column=c, value=text == "1")
        else:
            sheet.cell(row=r, column=c, value=value(text) if r > 1 else text)
book.save(f"{here}/openpyxl.xlsx")

# XlsxWriter: numbers as "%.16G" (9.2 as 9.199999999999999), a blank row
# after the header, the heights as formulas with their cached values.
book = xlsxwriter.Workbook(f"{here}/xlsxwriter.xlsx")
sheet = book.add_worksheet("Лист1")
for r, row in enumerate(rows):
    target = r if r == 0 else r + 1
    for c, text in enumerate(row):
        if text == "":
            continue
        v = value(text) if r > 0 else text
        if r > 0 and rows[0][c] == "height":
            sheet.write_formula(target, c, f"={v}", None, v)
        else:
            sheet.write(target, c, v)
book.close()
PYTHON
ls -l "$here"/*.xlsx
