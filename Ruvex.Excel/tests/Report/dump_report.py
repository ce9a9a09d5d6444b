"""Prints what openpyxl reads from report workbooks, one fact per line:
file|name, then for each sheet sheet|name, cell|sheet!ref|value|number format|bold, link|sheet!ref|target|location,
freeze|sheet|cell, outline|sheet|row|level, filter|sheet|range, merged|sheet|range,
fill|sheet!ref|colour of a solid fill (RGB, or theme~tint), red|sheet!ref for a red font."""
import sys

import openpyxl


def colour(color):
    if color.type == "rgb":
        return color.rgb
    if color.type == "theme":
        return f"theme{color.theme}~{round(color.tint, 2):g}"
    return str(color.type)


def dump(path, out):
    out.append(f"file|{path.rsplit('/', 1)[-1]}")
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        out.append(f"sheet|{ws.title}")
        if ws.freeze_panes:
            out.append(f"freeze|{ws.title}|{ws.freeze_panes}")
        if ws.auto_filter.ref:
            out.append(f"filter|{ws.title}|{ws.auto_filter.ref}")
        for rng in ws.merged_cells.ranges:
            out.append(f"merged|{ws.title}|{rng.coord}")
        for index, dim in sorted(ws.row_dimensions.items()):
            if dim.outlineLevel:
                out.append(f"outline|{ws.title}|{index}|{dim.outlineLevel}")
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    value = repr(c.value) if not isinstance(c.value, str) else c.value
                    value = value.replace("\n", "\\n")
                    out.append(f"cell|{ws.title}!{c.coordinate}|{value}|{c.number_format}|{int(bool(c.font.b))}")
                if c.fill is not None and c.fill.fill_type == "solid":
                    out.append(f"fill|{ws.title}!{c.coordinate}|{colour(c.fill.fgColor)}")
                if c.font is not None and c.font.color is not None and colour(c.font.color) == "FFFF0000":
                    out.append(f"red|{ws.title}!{c.coordinate}")
                if c.hyperlink is not None:
                    out.append(f"link|{ws.title}!{c.coordinate}|{c.hyperlink.target or ''}|{c.hyperlink.location or ''}")


def main(paths):
    out = []
    for path in paths:
        dump(path, out)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
