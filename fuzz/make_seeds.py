#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from the reader's fixtures.

corpus/ExcelReader, corpus/XlsRecord and corpus/XlsPaint hold workbook files as they are;
corpus/XlsRecord also holds the workbook streams of the legacy workbooks with
drawings and charts (<name>.workbook), which the target takes as they are, and
their sheets' drawing bytes after "escher\\n" (<name>.<sheet>.escher).
corpus/PackageParts and
corpus/Paint hold packages part by part (each part its name, a line feed and
its bytes; parts separated by PackageParts::Separator of fuzz/FuzzInput.h), so
that mutations reach the parts' contents; compound files (legacy workbooks,
VBA storage) go to PackageParts as they are. The regression corpora
(regressions/<target>) are kept. Run with /usr/bin/python3 from anywhere.
"""
import pathlib
import shutil
import struct
import zipfile

import olefile

here = pathlib.Path(__file__).resolve().parent
fixtures = here.parent / "Ruvex.Excel" / "tests" / "fixtures"
SEPARATOR = b"\n\x1e\x1e\n"

files = {
    "ExcelReader": ["values.xlsx", "formulas.xlsx", "richtext.xlsx", "macros.xlsm", "powerquery.xlsx",
                    "charts_openpyxl.xlsx", "strict.xlsx", "legacy.xls"],
    "PackageParts": ["values.xlsx", "formulas.xlsx", "richtext.xlsx", "dates1904.xlsx", "macros.xlsm",
                     "powerquery.xlsx", "charts_openpyxl.xlsx", "drawing_libreoffice.xlsx", "legacy.xls",
                     "vba_legacy_storage.cfb"],
    "Paint": ["paint_pair_a.xlsx", "paint_book.xlsm", "charts_openpyxl.xlsx", "drawing_libreoffice.xlsx"],
    "XlsRecord": ["legacy.xls", "legacy_twin.xls", "legacy_xlwt.xls", "legacy_external.xls", "legacy_drawing.xls",
                  "legacy_charts.xls"],
    # Painting legacy copies: shapes on a chart sheet and in a chart with texts, a shape blob, bare comment
    # shapes, and books the painter repairs.
    "XlsPaint": ["legacy_chart_shapes.xls", "legacy_metro.xls", "legacy_comment_bare.xls", "legacy_no_last_eof.xls",
                 "legacy_book_stream.xls"],
}
drawing_books = ["legacy_drawing.xls", "legacy_charts.xls"]


def workbook_stream(path):
    with olefile.OleFileIO(str(path)) as ole:
        return ole.openstream("Workbook").read()


def sheet_drawings(stream):
    """The drawing bytes of each sheet substream: its drawing records and the
    CONTINUE records right after them, at the sheet's top level."""
    drawings, depth, pos, last = [], 0, 0, None
    while pos + 4 <= len(stream):
        sid, length = struct.unpack_from("<HH", stream, pos)
        body = stream[pos + 4:pos + 4 + length]
        pos += 4 + length
        if sid == 0x0809:
            depth += 1
            if depth == 1:
                drawings.append(b"")
        elif sid == 0x000A:
            depth -= 1
        elif depth == 1 and drawings and (sid == 0x00EC or (sid == 0x003C and last == 0x00EC)):
            drawings[-1] += body
            sid = 0x00EC
        last = sid
    return [d for d in drawings if d]


def parts_of(path):
    with zipfile.ZipFile(path) as package:
        return SEPARATOR.join(info.filename.encode() + b"\n" + package.read(info) for info in package.infolist())


for target, names in files.items():
    folder = here / "corpus" / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name in names:
        source = fixtures / name
        # A package starts with a zip entry; a compound file may hold a zip (a shape blob) inside.
        if target == "ExcelReader" or not source.read_bytes().startswith(b"PK\x03\x04"):
            shutil.copyfile(source, folder / name)
        else:
            (folder / (name + ".parts")).write_bytes(parts_of(source))
    if target == "XlsRecord":
        for name in drawing_books:
            stream = workbook_stream(fixtures / name)
            (folder / (name[:-4] + ".workbook")).write_bytes(stream)
            for i, drawing in enumerate(sheet_drawings(stream)):
                (folder / ("%s.%d.escher" % (name[:-4], i))).write_bytes(b"escher\n" + drawing)
    regressions = here / "regressions" / target
    regressions.mkdir(parents=True, exist_ok=True)
    if not any(regressions.iterdir()):
        (regressions / ".gitkeep").touch()
