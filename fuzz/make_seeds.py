#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from the reader's fixtures.

corpus/ExcelReader and corpus/XlsRecord hold workbook files as they are.
corpus/PackageParts and
corpus/Paint hold packages part by part (each part its name, a line feed and
its bytes; parts separated by PackageParts::Separator of fuzz/FuzzInput.h), so
that mutations reach the parts' contents; compound files (legacy workbooks,
VBA storage) go to PackageParts as they are. The regression corpora
(regressions/<target>) are kept. Run with /usr/bin/python3 from anywhere.
"""
import pathlib
import shutil
import zipfile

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
    "XlsRecord": ["legacy.xls", "legacy_twin.xls", "legacy_xlwt.xls", "legacy_external.xls"],
}


def parts_of(path):
    with zipfile.ZipFile(path) as package:
        return SEPARATOR.join(info.filename.encode() + b"\n" + package.read(info) for info in package.infolist())


for target, names in files.items():
    folder = here / "corpus" / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name in names:
        source = fixtures / name
        if target == "ExcelReader" or not zipfile.is_zipfile(source):
            shutil.copyfile(source, folder / name)
        else:
            (folder / (name + ".parts")).write_bytes(parts_of(source))
    regressions = here / "regressions" / target
    regressions.mkdir(parents=True, exist_ok=True)
    if not any(regressions.iterdir()):
        (regressions / ".gitkeep").touch()
