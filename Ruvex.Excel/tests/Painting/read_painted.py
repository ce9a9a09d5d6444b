#!/usr/bin/python3
"""Reads a painted copy with openpyxl and prints, one item a line, what the
painting tests check: the active sheet, and per sheet its state, tab colour,
frozen pane, selection and tab selection, the fills of cells, rows and
columns, hidden rows and columns and their sizes. Run by the tests with
Debian's /usr/bin/python3."""

import sys

import openpyxl


def fill_text(fill):
    if fill is None or fill.fill_type is None:
        return None
    fg = fill.fgColor.rgb if fill.fgColor is not None and fill.fgColor.type == "rgb" else None
    bg = fill.bgColor.rgb if fill.bgColor is not None and fill.bgColor.type == "rgb" else None
    text = f"{fill.fill_type}:{fg}"
    if fill.fill_type != "solid" and bg not in (None, "00000000"):
        text += f"/{bg}"
    return text


def main(path):
    wb = openpyxl.load_workbook(path, keep_vba=path.endswith(".xlsm"))
    print(f"active\t{wb.active.title}")
    for ws in wb.worksheets:
        name = ws.title
        tab = ws.sheet_properties.tabColor
        print(f"sheet\t{name}\t{ws.sheet_state}\t{tab.rgb if tab is not None else None}")
        view = ws.sheet_view
        print(f"view\t{name}\t{ws.freeze_panes}\t{int(bool(view.tabSelected))}\t"
              f"{view.selection[0].activeCell if view.selection else None}")
        for row in ws.iter_rows():
            for cell in row:
                text = fill_text(cell.fill)
                if text:
                    print(f"cell\t{name}\t{cell.coordinate}\t{text}\t{int(bool(cell.font and cell.font.color and cell.font.color.rgb == 'FFFF0000'))}")
        for index, dim in sorted(ws.row_dimensions.items()):
            text = fill_text(dim.fill) if dim.s else None
            if text or dim.hidden or dim.height is not None:
                print(f"row\t{name}\t{index}\t{text}\t{int(bool(dim.hidden))}\t{dim.height}")
        for letter, dim in sorted(ws.column_dimensions.items()):
            text = fill_text(dim.fill) if dim.style_id else None
            print(f"col\t{name}\t{dim.min}\t{dim.max}\t{text}\t{int(bool(dim.hidden))}\t{dim.width}")


if __name__ == "__main__":
    main(sys.argv[1])
