"""Reads a report workbook as an outside reader does and prints what a test checks, as JSON.

Usage: read_workbook.py WORKBOOK WORKDIR [--carried]
openpyxl reads the sheets, their cells, formats, outline levels and the values the workbook
carries for its formulas; LibreOffice, headless, then calculates every formula again from a copy
that carries none, and each recomputed total is compared with the value the workbook carried.
With --carried the values carried are taken as they are, without LibreOffice (for many
workbooks from the same writer, whose recalculation another run has checked).
"""
import csv
import json
import os
import subprocess
import sys

import openpyxl

RECALCULATE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">
<value>0</value></prop></item>
</oor:items>
"""


def recalculated(path, workdir):
    """Each sheet's values as LibreOffice calculates them, row by row, by sheet name."""
    profile = os.path.join(workdir, "profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write(RECALCULATE)
    bare = os.path.join(workdir, "bare.xlsx")
    book = openpyxl.load_workbook(path)
    book.save(bare)  # formulas kept, their values dropped
    # The last field, -1: every sheet, each to bare-<name>.csv.
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,false,false,false,-1",
                    "--outdir", workdir, bare],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    values = {}
    for name in book.sheetnames:
        with open(os.path.join(workdir, "bare-%s.csv" % name), newline="", encoding="utf-8") as f:
            values[name] = list(csv.reader(f))
    return values


def carried_values(book):
    """Each sheet's carried values, row by row as LibreOffice's CSV gives them, by sheet name."""
    return {sheet.title: [["" if c.value is None else c.value for c in row] for row in sheet.iter_rows()]
            for sheet in book.worksheets}


def main(path, workdir, recalculate):
    book = openpyxl.load_workbook(path)
    carried_book = openpyxl.load_workbook(path, data_only=True)
    first = book.worksheets[0]
    titles_row = int(first.print_title_rows.split(":")[0].strip("$"))
    titles = [c.value for c in first[titles_row]]
    facts = {
        "sheets": book.sheetnames,
        "sheet": first.title,
        "freeze": first.freeze_panes,
        "filter": first.auto_filter.ref,
        "printTitles": first.print_title_rows,
        "landscape": first.page_setup.orientation == "landscape",
        "fitToPage": bool(first.sheet_properties.pageSetUpPr and first.sheet_properties.pageSetUpPr.fitToPage),
        "header": [first.cell(row, 1).value for row in range(1, titles_row) if first.cell(row, 1).value],
        "titles": titles,
    }
    kinds = [set() for _ in titles]
    formats = [set() for _ in titles]
    items = groups = formulas = 0
    values = recalculated(path, workdir) if recalculate else carried_values(carried_book)
    mismatches = []
    summary = {}
    footers = {}  # lines of the groups' totals by currency symbol
    symbol_column = titles.index("Moeda")
    total_column = titles.index("Total")
    for sheet in book.worksheets:
        carried = carried_book[sheet.title]
        computed_rows = values[sheet.title]
        in_summary = False
        if [c.value for c in sheet[titles_row]] != titles:
            mismatches.append([sheet.title, "titles differ"])
        for row in sheet.iter_rows(min_row=titles_row + 1):
            level = sheet.row_dimensions[row[0].row].outline_level
            filled = [c for c in row if c.value is not None]
            # An item: in a group's outline level, or, in a layout without groups, a row of several
            # cells and no formula.
            is_item = level == 1 or (len(filled) > 1 and row[0].value != "TOTAL" and not any(
                isinstance(c.value, str) and c.value.startswith("=") for c in filled))
            if is_item:
                items += 1
                for i, c in enumerate(row):
                    if c.value is not None:
                        kinds[i].add(type(c.value).__name__)
                        formats[i].add(c.number_format)
            elif len(filled) == 1 and isinstance(filled[0].value, str) and filled[0].column == 1:
                groups += 1
            if row[0].value == "TOTAL":
                in_summary = True
            for c in row:
                if isinstance(c.value, str) and c.value.startswith("="):
                    formulas += 1
                    value = carried.cell(c.row, c.column).value
                    computed = float(computed_rows[c.row - 1][c.column - 1] or 0)
                    if value is None or abs(value - computed) > 0.005:
                        mismatches.append([sheet.title, c.coordinate, c.value, value, computed])
            if in_summary and row[symbol_column].value:
                summary[row[symbol_column].value] = float(computed_rows[row[0].row - 1][total_column])
            elif not in_summary and not is_item and row[symbol_column].value:
                footers[row[symbol_column].value] = footers.get(row[symbol_column].value, 0) + 1
    facts.update({"items": items, "groups": groups, "formulas": formulas, "mismatches": mismatches,
                  "summary": summary, "footers": footers, "kinds": [sorted(k) for k in kinds], "formats": [sorted(f) for f in formats]})
    print(json.dumps(facts, default=str))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], "--carried" not in sys.argv[3:])
