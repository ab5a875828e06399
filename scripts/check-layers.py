#!/usr/bin/env python3
"""Checks that no library of src/ includes a header of a library on its own floor or above
(ARCHITECTURE.md lists the floors), and that the files of a library include each other in no
loop (a unit is a header with its source: a.h and a.cpp). Prints each wrong include and each
loop; exit 1 when there is one."""
import pathlib
import re
import sys

FLOORS = {
    "platform/db": 0, "platform/settings": 0, "platform/ui": 0, "platform/archive": 0,
    "platform/designs": 0, "platform/text": 0, "platform/system": 0, "platform/net": 0,
    "platform/formats": 1, "platform/imaging": 1, "platform/docx": 1, "platform/office": 1,
    "platform/spreadsheet": 1, "platform/scan": 1, "platform/access": 1,
    "platform/widgets": 2, "platform/report": 2,
    "platform/imaging/dialogs": 3, "platform/report/viewer": 3,
    "data": 2, "controls": 3,
    "sheets": 3,
    "sheets/binding": 4, "impdoc": 4, "impdoc/views": 4,
    "impdoc/windows": 5,
    "workspace": 5, "packaging": 5, "print": 5,
    "gis": 5,
    "shell": 6,
    "cli": 7, "app": 7,
}
src = pathlib.Path(__file__).resolve().parent.parent / "src"


def library(path: str):
    for lib in sorted(FLOORS, key=len, reverse=True):
        if path == lib or path.startswith(lib + "/"):
            return lib
    return None


wrong = []
# Includes between the units of one library: unit -> units it includes.
units = {}
for f in sorted(src.rglob("*")):
    if f.suffix not in (".cpp", ".h"):
        continue
    own = library(f.relative_to(src).as_posix())
    if own is None:
        wrong.append(f"{f.relative_to(src)}: in no library of the floor list")
        continue
    for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
        m = re.match(r'\s*#include "([^"]+)"', line)
        if not m:
            continue
        used = library(m.group(1))
        if used == own:
            unit = f.relative_to(src).with_suffix("").as_posix()
            target = pathlib.PurePosixPath(m.group(1)).with_suffix("").as_posix()
            if target != unit:
                units.setdefault(unit, set()).add(target)
        if used is None:
            wrong.append(f"{f.relative_to(src)}:{n}: {m.group(1)} is not written from src/")
        elif used != own and FLOORS[used] >= FLOORS[own]:
            wrong.append(f"{f.relative_to(src)}:{n}: {own} includes {used}, not below it")


def loops(graph):
    """The strongly connected groups of more than one unit (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


for group in loops(units):
    wrong.append("files that include each other in a loop: " + ", ".join(group))
for w in wrong:
    print(w)
print(f"{len(wrong)} wrong includes" if wrong else "every include points down")
sys.exit(1 if wrong else 0)
