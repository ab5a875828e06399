#!/usr/bin/env python3
"""Checks that no library of src/ includes a header of a library on its own floor or above
(ARCHITECTURE.md lists the floors). Prints each wrong include; exit 1 when there is one."""
import pathlib
import re
import sys

FLOORS = {
    "platform/db": 0, "platform/settings": 0, "platform/ui": 0, "platform/archive": 0,
    "platform/designs": 0, "platform/text": 0, "platform/system": 0,
    "platform/formats": 1,
    "platform/widgets": 2,
    "data": 2, "controls": 3,
    "sheets": 3,
    "sheets/binding": 4,
    "workspace": 5, "packaging": 5,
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
        if used is None:
            wrong.append(f"{f.relative_to(src)}:{n}: {m.group(1)} is not written from src/")
        elif used != own and FLOORS[used] >= FLOORS[own]:
            wrong.append(f"{f.relative_to(src)}:{n}: {own} includes {used}, not below it")
for w in wrong:
    print(w)
print(f"{len(wrong)} wrong includes" if wrong else "every include points down")
sys.exit(1 if wrong else 0)
