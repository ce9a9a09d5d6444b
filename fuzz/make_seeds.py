#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from the reader's fixtures.

corpus/ExcelReader, corpus/LegacyPaint and corpus/XlsRecord hold workbook
files as they are; corpus/ExcelReader also holds protected workbooks under
the password its target tries ("password"): agile and standard encryption,
RC4 and RC4 CryptoAPI, each as a file and given stream by stream
(CompoundParts of fuzz/FuzzInput.h: "cfb", a line feed, then the streams as
parts; a protected legacy book's FILEPASS data as a part of its own), so that
mutations reach the FILEPASS record and the EncryptionInfo stream;
corpus/LegacyPaint has the RC4 CryptoAPI book under that password too.
The protected seeds are made by the encryptors of the protected fixtures'
script and by LibreOffice (standard encryption and RC4), so this script
needs LibreOffice (libreoffice-calc-nogui) and python3-uno.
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
import importlib.util
import pathlib
import shutil
import struct
import tempfile
import zipfile

import olefile

here = pathlib.Path(__file__).resolve().parent
fixtures = here.parent / "Ruvex.Excel" / "tests" / "fixtures"
SEPARATOR = b"\n\x1e\x1e\n"
PASSWORD = "password"  # the one the targets try

files = {
    "ExcelReader": ["values.xlsx", "formulas.xlsx", "richtext.xlsx", "macros.xlsm", "powerquery.xlsx",
                    "charts_openpyxl.xlsx", "strict.xlsx", "legacy.xls"],
    "PackageParts": ["values.xlsx", "formulas.xlsx", "richtext.xlsx", "dates1904.xlsx", "macros.xlsm",
                     "powerquery.xlsx", "charts_openpyxl.xlsx", "drawing_libreoffice.xlsx", "legacy.xls",
                     "vba_legacy_storage.cfb"],
    "Paint": ["paint_pair_a.xlsx", "paint_book.xlsm", "charts_openpyxl.xlsx", "drawing_libreoffice.xlsx"],
    # Painting legacy copies, also of shapes on a chart sheet and in a chart with texts, a shape blob, bare
    # comment shapes, and books the painter repairs.
    "LegacyPaint": ["legacy.xls", "legacy_drawing.xls", "legacy_charts.xls", "legacy_hidden.xls", "legacy_xlwt.xls",
                    "legacy_external.xls", "legacy_twin.xls", "legacy_chart_shapes.xls", "legacy_metro.xls",
                    "legacy_comment_bare.xls", "legacy_no_last_eof.xls", "legacy_book_stream.xls"],
    "XlsRecord": ["legacy.xls", "legacy_twin.xls", "legacy_xlwt.xls", "legacy_external.xls", "legacy_drawing.xls",
                  "legacy_charts.xls"],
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


def protected_fixtures():
    spec = importlib.util.spec_from_file_location("make_protected_fixtures", fixtures / "make_protected_fixtures.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def part(name, data):
    return name.encode() + b"\n" + data


def streams_of(path):
    with olefile.OleFileIO(str(path)) as ole:
        return {"/".join(entry): ole.openstream(entry).read() for entry in ole.listdir() if len(entry) == 1}


def package_parts(path):
    """An encrypted package as CompoundParts: its EncryptionInfo first, short, where mutations hit it often."""
    streams = streams_of(path)
    return b"cfb\n" + SEPARATOR.join([part("EncryptionInfo", streams["EncryptionInfo"]),
                                       part("EncryptedPackage", streams["EncryptedPackage"])])


def legacy_parts(path):
    """A protected legacy book as CompoundParts: the FILEPASS data, then the stream without that record."""
    stream = streams_of(path)["Workbook"]
    at = 4 + struct.unpack_from("<H", stream, 2)[0]
    sid, length = struct.unpack_from("<HH", stream, at)
    assert sid == 0x002F, "FILEPASS is not the second record"
    rest = stream[:at] + stream[at + 4 + length:]
    return b"cfb\n" + SEPARATOR.join([part("FILEPASS", stream[at + 4:at + 4 + length]), part("Workbook", rest)])


def protected_seeds(folder):
    """The protected seeds under the targets' password, as files and stream by stream."""
    made = protected_fixtures()
    work = pathlib.Path(tempfile.mkdtemp(prefix="ruvex-seeds-"))
    try:
        plain_xlsx = (fixtures / "protected_plain.xlsx").read_bytes()
        # Few rounds: the seeds are read twice per input, thousands of times.
        (work / "agile.xlsx").write_bytes(made.agile_encrypt(plain_xlsx, PASSWORD, "SHA512", 256, 1000))
        plain_stream = made.stream_of(made.read_cfb(str(fixtures / "protected_plain.xls")), "Workbook").data
        made.replace_workbook(str(fixtures / "protected_plain.xls"), made.cryptoapi_encrypt(plain_stream, PASSWORD),
                              str(work / "cryptoapi.xls"))
        with made.Office() as office:
            office.save_as(str(fixtures / "protected_plain.xlsx"), str(work / "standard.xlsx"),
                           "Calc MS Excel 2007 XML", PASSWORD, ooxml=True)
            office.save_as(str(fixtures / "protected_plain.xlsx"), str(work / "rc4.xls"), "MS Excel 97", PASSWORD)
        for name in ["agile.xlsx", "standard.xlsx"]:
            shutil.copyfile(work / name, folder / ("protected_" + name))
            (folder / ("protected_" + name + ".cfbparts")).write_bytes(package_parts(work / name))
        for name in ["cryptoapi.xls", "rc4.xls"]:
            shutil.copyfile(work / name, folder / ("protected_" + name))
            (folder / ("protected_" + name + ".cfbparts")).write_bytes(legacy_parts(work / name))
    finally:
        shutil.rmtree(work, ignore_errors=True)


for target, names in files.items():
    folder = here / "corpus" / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name in names:
        source = fixtures / name
        # A package starts with a zip entry; a compound file may hold a zip (a shape blob) inside.
        if target in ("ExcelReader", "LegacyPaint") or not source.read_bytes().startswith(b"PK\x03\x04"):
            shutil.copyfile(source, folder / name)
        else:
            (folder / (name + ".parts")).write_bytes(parts_of(source))
    if target == "XlsRecord":
        for name in drawing_books:
            stream = workbook_stream(fixtures / name)
            (folder / (name[:-4] + ".workbook")).write_bytes(stream)
            for i, drawing in enumerate(sheet_drawings(stream)):
                (folder / ("%s.%d.escher" % (name[:-4], i))).write_bytes(b"escher\n" + drawing)
    if target == "ExcelReader":
        protected_seeds(folder)
    if target == "LegacyPaint":
        shutil.copyfile(here / "corpus" / "ExcelReader" / "protected_cryptoapi.xls", folder / "protected_cryptoapi.xls")
        shutil.copyfile(here / "corpus" / "ExcelReader" / "protected_cryptoapi.xls.cfbparts",
                        folder / "protected_cryptoapi.xls.cfbparts")
    regressions = here / "regressions" / target
    regressions.mkdir(parents=True, exist_ok=True)
    if not any(regressions.iterdir()):
        (regressions / ".gitkeep").touch()
