#!/usr/bin/env python3
"""Kills fill, pack, unpack and docs --add of filora-cli at random moments and checks what is
left.

After every kill:
  fill    the report file passes the full check of open-check, show reads it, and the two
          values each fill writes are both the old ones or both the new ones;
  pack    the package is absent, the old one, or complete and verifiable;
  unpack  every file of the package on disk is absent, the old one or the whole new one;
  docs    once the documents are read again, the pages are the old ones or the old ones and
          the three new ones, every page's stored file is there with the content it was added
          with, and the attachment folder holds no file that no page names.
Then the same command runs to its end, and no work file (".*.<pid>-*.part*") or journal is
left anywhere in the case's folders.

Usage: kill_rounds.py BIN_DIR [--rounds N] [--seed S]
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

WORK_FILE = re.compile(r"^\..*\.(\d+)-[0-9a-z]+\.part(\..*)?$")


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


class Cli:
    def __init__(self, bin_dir, home):
        self.exe = os.path.join(bin_dir, "filora-cli")
        self.home = home
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def run(self, *args):
        p = subprocess.run([self.exe, *args], capture_output=True, text=True, env=self.env)
        return p.returncode, p.stdout, p.stderr

    def run_killed(self, delay, *args):
        """Starts the command and kills it after `delay` seconds; True when it was killed."""
        p = subprocess.Popen([self.exe, *args], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=self.env)
        try:
            p.wait(timeout=delay)
            return False
        except subprocess.TimeoutExpired:
            p.send_signal(signal.SIGKILL)
            p.wait()
            return True

    def timed(self, *args):
        start = time.monotonic()
        code, out, err = self.run(*args)
        check(code == 0, f"{' '.join(args)} failed: {err}")
        return time.monotonic() - start


def litter(folder):
    """Work files and journals below the folder."""
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            if (WORK_FILE.match(name) or name.endswith("-journal") or name.endswith("-wal")
                    or name == ".impdoc-save.note"):
                found.append(os.path.join(root, name))
    return found


def digest(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def shown_values(cli, report, fields):
    code, out, err = cli.run("show", report, "--home", cli.home)
    check(code == 0, f"show cannot read the report file: {err.strip()}")
    values = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) >= 5 and parts[2] in fields:
            values[parts[2]] = parts[4]
    return tuple(values.get(f, "") for f in fields)


def fill_rounds(cli, work, rounds, rng):
    code, out, err = cli.run("new", "--home", cli.home, "--biz", "101", "--name", "宗地")
    check(code == 0, f"new failed: {err}")
    report = out.strip()
    fields = ("101101", "101108")
    base = ["101103=91430100MA4L000000", "101105=430104"]

    def fill(n, killed_after=None):
        args = ["fill", report, "--home", cli.home, *base,
                f"101101=长沙某置业有限公司{n}", f"101108=岳麓区某路{n}号"]
        if killed_after is None:
            return cli.timed(*args)
        return cli.run_killed(killed_after, *args)

    took = fill(0)
    old = shown_values(cli, report, fields)
    check(old == ("长沙某置业有限公司0", "岳麓区某路0号"), f"first fill not shown: {old}")
    killed = 0
    for n in range(1, rounds + 1):
        killed += fill(n, rng.uniform(0, took * 1.5))
        code, out, err = cli.run("open-check", report, "--home", cli.home)
        check(code == 0, f"round {n}: open-check refuses the report file: {out}{err}")
        now = shown_values(cli, report, fields)
        new = (f"长沙某置业有限公司{n}", f"岳麓区某路{n}号")
        check(now in (old, new), f"round {n}: values of two fills mixed: {now}")
        fill(n)
        check(shown_values(cli, report, fields) == new, f"round {n}: the full fill is not shown")
        check(not litter(os.path.dirname(report)), f"round {n}: left {litter(os.path.dirname(report))}")
        old = new
    return killed


def write_case(folder, rng):
    """A report file and an attachment folder of scans (random bytes) and notes."""
    os.makedirs(folder, exist_ok=True)
    report = os.path.join(folder, "宗地.mdb")
    attachments = os.path.join(folder, "宗地")
    os.makedirs(os.path.join(attachments, "说明"), exist_ok=True)
    for i in range(1, 7):
        with open(os.path.join(attachments, f"R1_{i}_1_扫描件{i}.jpg"), "wb") as f:
            f.write(rng.randbytes(3 << 20))
    with open(os.path.join(attachments, "说明", "界址说明.txt"), "w", encoding="utf-8") as f:
        f.write("界址点 J1 至 J2 以围墙为界。\n" * 20000)
    return report, attachments


def pack_rounds(cli, work, report, attachments, rounds, rng):
    folder = os.path.dirname(report)
    package = os.path.join(folder, "宗地.zip")
    took = cli.timed("pack", report, "--overwrite")
    old = digest(package)
    killed = 0
    for n in range(1, rounds + 1):
        with open(os.path.join(attachments, "说明", "轮次.txt"), "w", encoding="utf-8") as f:
            f.write(f"第 {n} 轮\n")
        killed += cli.run_killed(rng.uniform(0, took * 1.5), "pack", report, "--overwrite")
        check(os.path.exists(package), f"round {n}: the old package is gone")
        if digest(package) != old:
            code, out, _ = cli.run("verify", package)
            check(code == 0 and out.strip() == "ok", f"round {n}: a package that is neither "
                  f"old nor complete: {out.strip()}")
            with zipfile.ZipFile(package, metadata_encoding="gbk") as z:
                check(z.read("宗地/说明/轮次.txt").decode("utf-8") == f"第 {n} 轮\n",
                      f"round {n}: the new package holds another round")
        cli.timed("pack", report, "--overwrite")
        code, out, _ = cli.run("verify", package)
        check(code == 0, f"round {n}: the full pack does not verify: {out}")
        check(not litter(folder), f"round {n}: left {litter(folder)}")
        old = digest(package)
    return killed, package


def unpack_rounds(cli, work, package, rounds, rng):
    target = os.path.join(work, "unpack")
    os.makedirs(target, exist_ok=True)
    copy = os.path.join(target, "宗地.zip")
    shutil.copyfile(package, copy)
    with zipfile.ZipFile(copy, metadata_encoding="gbk") as z:
        new = {info.filename: hashlib.md5(z.read(info)).hexdigest()
               for info in z.infolist() if not info.is_dir()}
    took = cli.timed("unpack", copy, "--overwrite")
    old_text = b"old version of the file"
    old = hashlib.md5(old_text).hexdigest()
    killed = 0
    for n in range(1, rounds + 1):
        # Half of the files stand in an old version, the others are missing.
        for name in new:
            path = os.path.join(target, name)
            if rng.random() < 0.5:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(old_text)
            elif os.path.exists(path):
                os.remove(path)
        killed += cli.run_killed(rng.uniform(0, took * 1.5), "unpack", copy, "--overwrite")
        for name, want in new.items():
            path = os.path.join(target, name)
            if os.path.exists(path):
                check(digest(path) in (old, want), f"round {n}: {name} is cut or mixed")
        cli.timed("unpack", copy, "--overwrite")
        for name, want in new.items():
            check(digest(os.path.join(target, name)) == want, f"round {n}: {name} differs")
        check(not litter(target), f"round {n}: left {litter(target)}")
    return killed


def listed_pages(cli, report):
    """The pages docs lists: (page, stored file, exists) of document 1."""
    code, out, err = cli.run("docs", report, "--home", cli.home)
    check(code == 0, f"docs cannot list the documents: {err}")
    pages = []
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) == 6 and parts[2]:
            pages.append((int(parts[2]), parts[4], parts[5]))
    return pages


def docs_rounds(cli, work, rounds, rng):
    code, out, err = cli.run("new", "--home", cli.home, "--biz", "101", "--name", "要件")
    check(code == 0, f"new failed: {err}")
    report = out.strip()
    folder = os.path.splitext(report)[0]
    expected = {}

    def sources(n):
        names = []
        for i, name in enumerate(("身份证.jpg", "合同.pdf", "宗地图.tif")):
            path = os.path.join(work, "src", str(n), name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(f"{n}-{i}-".encode() * 150000)
            names.append(path)
        return names

    def add(n, killed_after=None):
        args = ["docs", report, "--home", cli.home, "--add", "申请人身份证明", *sources(n)]
        if killed_after is None:
            return cli.timed(*args)
        return cli.run_killed(killed_after, *args)

    def expect(before, n):
        for k, path in enumerate(sources(n)):
            expected[before + k + 1] = digest(path)

    took = add(0)
    expect(0, 0)
    killed = 0
    for n in range(1, rounds + 1):
        before = len(listed_pages(cli, report))
        killed += add(n, rng.uniform(0, took * 1.5))
        pages = listed_pages(cli, report)
        check(len(pages) in (before, before + 3), f"round {n}: {len(pages)} pages after {before}")
        if len(pages) == before + 3:
            expect(before, n)
        for page, stored, exists in pages:
            check(exists == "yes", f"round {n}: page {page} has no file {stored}")
            check(digest(os.path.join(folder, stored)) == expected[page],
                  f"round {n}: page {page} holds another content")
        code, out, err = cli.run("docs", report, "--home", cli.home, "--check")
        check(code == 0, f"round {n}: the attachment folder does not match: {out}{err}")
        before = len(pages)
        add(n)
        expect(before, n)
        check(len(listed_pages(cli, report)) == before + 3, f"round {n}: the full add is missing")
        check(not litter(os.path.dirname(report)), f"round {n}: left {litter(os.path.dirname(report))}")
    return killed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="filora-kill-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        shutil.copyfile(os.path.join(args.bin_dir, "Filora.MDB"), os.path.join(home, "Filora.MDB"))
        cli = Cli(args.bin_dir, home)
        killed = fill_rounds(cli, work, args.rounds, rng)
        print(f"fill: {args.rounds} rounds, {killed} killed before the end")
        report, attachments = write_case(os.path.join(work, "case"), rng)
        shutil.copyfile(cli.run("new", "--home", home, "--biz", "101")[1].strip(), report)
        killed, package = pack_rounds(cli, work, report, attachments, args.rounds, rng)
        print(f"pack: {args.rounds} rounds, {killed} killed before the end")
        killed = unpack_rounds(cli, work, package, args.rounds, rng)
        print(f"unpack: {args.rounds} rounds, {killed} killed before the end")
        killed = docs_rounds(cli, work, args.rounds, rng)
        print(f"docs: {args.rounds} rounds, {killed} killed before the end")
    except Failure as e:
        print(f"FAILED (seed {seed}): {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"ok (seed {seed})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
