"""Reads a report workbook as an outside reader does and prints what a test checks, as JSON.

Usage: read_workbook.py WORKBOOK WORKDIR
openpyxl reads the sheet, its cells, formats, outline levels and the values the workbook carries
for its formulas; LibreOffice, headless, then calculates every formula again from a copy that
carries none, and each recomputed total is compared with the value the workbook carried.
"""
import csv
import datetime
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
    """The sheet's values as LibreOffice calculates them, row by row."""
    profile = os.path.join(workdir, "profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write(RECALCULATE)
    bare = os.path.join(workdir, "bare.xlsx")
    openpyxl.load_workbook(path).save(bare)  # formulas kept, their values dropped
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,false", "--outdir", workdir, bare],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(workdir, "bare.csv"), newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def main(path, workdir):
    sheet = openpyxl.load_workbook(path).active
    carried = openpyxl.load_workbook(path, data_only=True).active
    titles_row = int(sheet.print_title_rows.split(":")[0].strip("$"))
    facts = {
        "sheet": sheet.title,
        "freeze": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "printTitles": sheet.print_title_rows,
        "landscape": sheet.page_setup.orientation == "landscape",
        "fitToPage": bool(sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage),
        "header": [sheet.cell(row, 1).value for row in range(1, titles_row) if sheet.cell(row, 1).value],
        "titles": [c.value for c in sheet[titles_row]],
    }
    kinds = [set() for _ in facts["titles"]]
    formats = [set() for _ in facts["titles"]]
    items = groups = formulas = 0
    values = recalculated(path, workdir)
    mismatches = []
    summary = {}
    symbol_column = facts["titles"].index("Moeda")
    total_column = facts["titles"].index("Total")
    in_summary = False
    for row in sheet.iter_rows(min_row=titles_row + 1):
        level = sheet.row_dimensions[row[0].row].outline_level
        filled = [c for c in row if c.value is not None]
        if level == 1:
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
                computed = float(values[c.row - 1][c.column - 1] or 0)
                if value is None or abs(value - computed) > 0.005:
                    mismatches.append([c.coordinate, c.value, value, computed])
        if in_summary and row[symbol_column].value:
            summary[row[symbol_column].value] = float(values[row[0].row - 1][total_column])
    facts.update({"items": items, "groups": groups, "formulas": formulas, "mismatches": mismatches,
                  "summary": summary, "kinds": [sorted(k) for k in kinds], "formats": [sorted(f) for f in formats]})
    print(json.dumps(facts, default=str))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
