#!/usr/bin/env python3
"""The check of the house catches what it claims: each fault below, planted in a copy of the
tree of its own, makes scripts/check-architecture fail with the claim it breaks, and the copies
without a fault pass. Every claim that the check prints has a planted fault here; the copies
are checked side by side."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

SOURCE_ROOT = Path(__file__).resolve().parent.parent.parent
TREE = ["scripts", "text", "os", "engine", "files", "ui", "cli", "web", "testing", "bench",
        "fuzz", "tests"]
CHECK = "scripts/check-architecture"


def first_source(folder):
    """A module of the folder to plant in, whatever the folder holds today."""
    return min(p.relative_to(SOURCE_ROOT).as_posix()
               for p in (SOURCE_ROOT / folder).glob("*.cpp"))


# Each fault: what it is, the claim that must fail ("ok" where the copy must pass), and the
# files it changes: appended to (text), replaced in ((old, new)), or made anew (("new", text)).
FAULTS = []


def plant(name, claim, path, change):
    FAULTS.append((name, claim, {path: change}))


plant("nothing", "ok", "scripts/check-architecture", "")

# Each room's three claims: it names only rooms below it, includes only those and links only
# those.
ROOMS = ["base", "crc", "sums", "image", "check", "chips", "report"]
for index, room in enumerate(ROOMS):
    above = ROOMS[index + 1] if index + 1 < len(ROOMS) else "report"
    wanted = f'("{room}", ['
    plant(f"engine/{room} names {above}", f"engine/{room} builds only on rooms below it",
          CHECK, (wanted, f'{wanted}"{above}", '))
    outside = "engine/chips/chips.h" if room != "chips" and room != "report" else "files/new_file.h"
    plant(f"engine/{room} includes {outside}", f"engine/{room} includes only",
          first_source(f"engine/{room}"), f'#include "{outside}"')
    plant(f"engine/{room} links the files' library", f"engine/{room} links only",
          f"engine/{room}/CMakeLists.txt",
          f"target_link_libraries(quorvex_engine_{room} PUBLIC quorvex_files)")

# Each folder includes only the folders below it.
for folder, outside in [("text", "engine/base/errors.h"), ("os", "engine/base/errors.h"),
                        ("files", "ui/model/pure/log_text.h"),
                        ("ui/model/pure", "files/image_file.h"),
                        ("ui/model/files", "cli/cli.h"), ("ui/qt", "cli/cli.h"),
                        ("ui/win32", "cli/cli.h"), ("cli", "ui/model/pure/log_text.h"),
                        ("web", "ui/model/files/log_file.h"), ("testing", "files/new_file.h"),
                        ("bench", "os/io_posix.h"), ("fuzz", "files/new_file.h")]:
    plant(f"{folder} includes {outside}", f"{folder} includes only", first_source(folder),
          f'#include "{outside}"')
plant("a new folder", "every folder of sources has its edges listed", "ui/extra/planted.h",
      ("new", '#include "os/io_posix.h"'))

# Modules in a folder that include each other, as the three arrows up once did.
plant("tally.cpp includes cli.h", "no module includes one that builds on it", "cli/tally.cpp",
      '#include "cli/cli.h"')
plant("staged_file.h includes new_file.h", "no module includes one that builds on it",
      "files/staged_file.h", '#include "files/new_file.h"')
plant("a module that includes its own header", "ok", "cli/tally.cpp", '#include "cli/tally.h"')

# The engine, text/ and ui/model/pure/ are pure.
for path, text in [("engine/base/format.cpp", "#include <unistd.h>"),
                   ("ui/model/pure/log_text.cpp", "#include <filesystem>")]:
    plant(f"{text} in {path}", "engine/, text/ and ui/model/pure/ include no system header", path,
          text)
for path, text in [("engine/base/format.cpp", 'void Planted() { std::fopen("x", "r"); }'),
                   ("engine/base/format.cpp", 'std::ifstream Planted("x");'),
                   ("text/unicode.cpp", 'void Planted() { remove("x"); }')]:
    plant(f"{text} in {path}", "engine/, text/ and ui/model/pure/ make no file call", path, text)
for path, change in [("engine/CMakeLists.txt", "if(MSVC) endif()"),
                     ("engine/crc/CMakeLists.txt", "if(WIN32) endif()"),
                     ("engine/base/format_posix.cpp", ("new", "int Planted;"))]:
    plant(f"{change} in {path}", "engine/ has no module of a system and no platform branch", path,
          change)

# No system call above os/, and in os/ only where the seam is.
for path, text in [("files/image_file_posix.cpp", 'int Planted() { return open("x", 0); }'),
                   ("ui/model/files/image_check.cpp", 'void Planted() { unlink("log.txt"); }'),
                   ("cli/cli.cpp", 'void Planted() { ::write(1, "", 0); }'),
                   ("files/image_file_win32.cpp", 'void Planted() { DeleteFileW(L"x"); }')]:
    plant(f"{text} in {path}", "no system call outside os/", path, text)
for path, text in [("ui/model/files/image_check.cpp",
                    'void Planted() { std::filesystem::current_path("/"); }'),
                   ("files/file_set.cpp", 'auto Planted = fs::absolute("x");'),
                   ("cli/cli.cpp", "using namespace std::filesystem;"),
                   ("engine/base/format.cpp", "auto Planted = _wgetcwd(nullptr, 0);")]:
    plant(f"{text} in {path}", "no current folder or path made from it outside os/", path, text)
plant("a system call in io_posix", "in os/ only the seam and the modules that are no file modules",
      "os/io_posix.cpp", "int Planted() { return ::fcntl(0, 0); }")
plant("a Linux flag in files/", "Linux-only calls only in os/*_linux.cpp",
      "files/file_lock_posix.cpp", "int Planted = F_OFD_SETLK;")

# The toolkits in their folders.
plant("Qt in cli/", "every file that includes a Qt header is under ui/qt/", "cli/tally.cpp",
      "#include <QString>")
plant("Qt in a test of cli/", "every file that includes a Qt header is under ui/qt/",
      "tests/cli/cli_test.cpp", "#include <QString>")
plant("Windows in a portable module", "every file that includes the Windows API",
      "files/file_set.cpp", "#include <windows.h>")

# The engine's own seams.
for path, text in [("engine/check/process.cpp",
                    "void Planted() { (void)ReadLaneSums({}, Content.LaneCount); }"),
                   ("engine/image/image_content.cpp",
                    "void Planted() { (void)ReadLaneSums({}, 2); }")]:
    plant(f"a sum read in {path}", "sums are read only by the decision", path, text)
plant("the check includes the chip set's", "no module of the engine but the chip set's",
      "engine/chips/chip_split.cpp", '#include "engine/chips/chip_set_stream.h"')

# A call's name in a comment or a message is no call.
plant("a system call's name in a comment and a message", "ok", "files/file_set.cpp",
      "// open(2) and ::close(2) are the seam's, as is fs::current_path().\n"
      '[[maybe_unused]] static const char* const Planted = "open(x) failed";')

# A function of 51 lines, at the top level and indented inside a struct; one of 50 is not long.
LONG_BODY = "\n".join(["        ++Count;"] * 49)
plant("a long function at the top level", "no function of cli/ over 50 lines", "cli/cli.cpp",
      f"int PlantedTop(int Count) {{\n{LONG_BODY}\n}}")
plant("a long function inside a struct", "no function of cli/ over 50 lines", "cli/tally.h",
      f"struct Planted {{\n    int Inner(int Count) const {{\n{LONG_BODY}\n"
      "        return Count;\n    }\n};")
plant("a function of 50 lines", "ok", "cli/cli.cpp",
      "int PlantedShort(int Count) {\n" + "\n".join(["    ++Count;"] * 48) + "\n}")


def run_fault(scratch, number, name, claim, files):
    tree = Path(scratch) / f"tree{number}"
    shutil.copytree(Path(scratch) / "tree", tree, symlinks=True)
    try:
        for path, change in files.items():
            target = tree / path
            if isinstance(change, tuple) and change[0] == "new":
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(change[1] + "\n")
            elif isinstance(change, tuple):
                text = target.read_text()
                if change[0] not in text:
                    return f"cannot plant {name}: {path} has no {change[0]!r}"
                target.write_text(text.replace(change[0], change[1], 1))
            elif change:
                with open(target, "a") as appended:
                    appended.write("\n" + change + "\n")
        result = subprocess.run([sys.executable, tree / CHECK], capture_output=True, text=True)
    finally:
        shutil.rmtree(tree)
    if claim == "ok":
        if result.returncode != 0:
            failed = [line for line in result.stdout.splitlines() if not line.startswith("ok")]
            return f"{name}: the copy fails:\n" + "\n".join(failed) + result.stderr
        return None
    if result.returncode == 0 or not re.search(rf"^FAILED: {re.escape(claim)}", result.stdout,
                                               re.M):
        return f'not caught: {name} (wanted "FAILED: {claim}")\n{result.stderr}'
    return None


def every_claim_planted(scratch):
    """The check's own claims, each of which a fault above must break."""
    result = subprocess.run([sys.executable, Path(scratch) / "tree" / CHECK], capture_output=True,
                            text=True)
    claims = [line.removeprefix("ok: ") for line in result.stdout.splitlines()]
    wanted = [claim for _, claim, _ in FAULTS]
    return [f"no fault breaks the claim: {claim}" for claim in claims
            if not any(claim.startswith(w) for w in wanted)]


def main():
    with tempfile.TemporaryDirectory() as scratch:
        shutil.copytree(SOURCE_ROOT, Path(scratch) / "tree", symlinks=True,
                        ignore=lambda folder, names: [
                            n for n in names if n == "node_modules" or
                            (Path(folder) == SOURCE_ROOT and n not in TREE)])
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            problems = list(pool.map(lambda args: run_fault(scratch, *args),
                                     [(n, *f) for n, f in enumerate(FAULTS)]))
        problems += every_claim_planted(scratch)
    problems = [p for p in problems if p]
    for problem in problems:
        print(problem)
    print(f"{len(FAULTS)} faults planted, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
