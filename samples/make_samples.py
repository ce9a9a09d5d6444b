#!/usr/bin/python3
"""Makes the two sample workbooks that the README compares.

budget-2024.xlsx and budget-2025.xlsx: the same small budget, edited the way
a colleague would: one value changed, one row inserted, one row deleted, a
sheet added. Run with Debian's /usr/bin/python3 (python3-openpyxl).
"""
import os
from openpyxl import Workbook

HERE = os.path.dirname(os.path.abspath(__file__))


def budget(rows, extra_sheet=False):
    book = Workbook()
    sheet = book.active
    sheet.title = "Budget"
    sheet.append(["Item", "Q1", "Q2", "Q3", "Q4"])
    for row in rows:
        sheet.append(row)
    notes = book.create_sheet("Notes")
    notes.append(["Owner", "Finance"])
    notes.append(["Currency", "EUR"])
    if extra_sheet:
        book.create_sheet("Forecast").append(["Next year", 1200])
    return book


def save(book, name):
    path = os.path.join(HERE, name)
    book.save(path)


OLD = [
    ["Rent", 1200, 1200, 1200, 1200],
    ["Salaries", 5000, 5000, 5200, 5200],
    ["Travel", 300, 250, 400, 350],
    ["Software", 150, 150, 150, 150],
    ["Training", 500, 0, 500, 0],
]
NEW = [
    ["Rent", 1200, 1200, 1250, 1250],
    ["Salaries", 5000, 5000, 5200, 5200],
    ["Hardware", 800, 0, 0, 400],
    ["Travel", 300, 250, 400, 350],
    ["Software", 150, 150, 150, 150],
]

if __name__ == "__main__":
    save(budget(OLD), "budget-2024.xlsx")
    save(budget(NEW, extra_sheet=True), "budget-2025.xlsx")
