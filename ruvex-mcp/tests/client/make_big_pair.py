#!/usr/bin/python3
"""Writes a large workbook pair for the client tests: a.xlsx and b.xlsx in the
given folder, ROWS x COLUMNS cells of business-like data, B with 1% of its
cells changed, a few rows inserted and deleted and a block of rows moved.

    make_big_pair.py FOLDER [ROWS [COLUMNS]]

The pair is made at test time (too large to commit) with the standard
library only: the parts are written as plain XML into a zip, which takes a
few seconds where a spreadsheet library would take a minute.
"""

import os
import random
import sys
import zipfile

WORDS = ["North", "South", "East", "West", "Open", "Closed", "Pending", "Tokyo",
         "Osaka", "Paris", "Retail", "Online", "Partner", "Gold", "Silver", "Bronze"]


def make_row(rng, row_id, columns):
    row = ["ID%d" % row_id]
    for c in range(1, columns):
        kind = c % 4
        if kind == 0:
            row.append(WORDS[rng.randrange(16)])
        elif kind == 1:
            row.append(rng.randrange(100000))
        elif kind == 2:
            row.append(rng.randrange(100000) / 100)
        else:
            row.append("2024-%d-%d" % (1 + rng.randrange(12), 1 + rng.randrange(28)))
    return row


def edited(rng, rows, columns):
    rows = [list(row) for row in rows]
    for row in rows:
        for c in range(1, columns):
            if rng.random() < 0.01:
                row[c] = "changed%d" % rng.randrange(1000)
    count = len(rows)
    for _ in range(count * 3 // 1000):
        del rows[rng.randrange(len(rows))]
    next_id = count
    for _ in range(count * 3 // 1000):
        rows.insert(rng.randrange(len(rows)), make_row(rng, next_id, columns))
        next_id += 1
    start = len(rows) // 5
    block = rows[start:start + 100]
    del rows[start:start + 100]
    at = len(rows) * 4 // 5
    rows[at:at] = block
    return rows


def column_letters(index):
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(65 + rest) + letters
    return letters


def sheet_xml(rows, columns):
    letters = [column_letters(c) for c in range(columns)]
    parts = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    for r, row in enumerate(rows, start=1):
        cells = []
        for c, value in enumerate(row):
            ref = "%s%d" % (letters[c], r)
            if isinstance(value, str):
                cells.append('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, value))
            else:
                cells.append('<c r="%s"><v>%s</v></c>' % (ref, value))
        parts.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    parts.append("</sheetData></worksheet>")
    return "".join(parts)


PACKAGE = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>',
}


def write_book(path, rows, columns):
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as book:
        for name, text in PACKAGE.items():
            book.writestr(name, text)
        book.writestr("xl/worksheets/sheet1.xml", sheet_xml(rows, columns))
    os.replace(temporary, path)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    rows_count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    columns = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(42)
    rows = [make_row(rng, r, columns) for r in range(rows_count)]
    write_book(os.path.join(folder, "a.xlsx"), rows, columns)
    write_book(os.path.join(folder, "b.xlsx"), edited(rng, rows, columns), columns)


if __name__ == "__main__":
    main()
