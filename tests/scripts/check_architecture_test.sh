#!/usr/bin/env bash
# The check of the house catches what it claims: each fault below, planted in a copy of the
# tree, makes scripts/check-architecture fail with the claim it breaks, and the copy without a
# fault passes.
set -uo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One copy of what the check reads; each fault is planted in it and taken back after.
mkdir -p "$scratch/tree" "$scratch/kept"
tar -C "$source_root" --exclude=node_modules -cf - scripts text os engine files ui cli web \
  testing bench fuzz | tar -C "$scratch/tree" -xf -
planted=
take_back() {
  if [ -n "$planted" ]; then
    cp "$scratch/kept/file" "$scratch/tree/$planted"
    planted=
  fi
  rm -rf "$scratch/tree/ui/extra"
}

failures=0
expect() {  # expect WANTED: the check's output of the planted copy
  local wanted=$1 output status
  output=$(bash "$scratch/tree/scripts/check-architecture" 2>&1)
  status=$?
  if [ "$wanted" = ok ]; then
    if [ $status -ne 0 ]; then
      echo "the unchanged copy fails:"; echo "$output" | grep -A3 FAILED; failures=$((failures + 1))
    fi
  elif [ $status -eq 0 ] || ! grep -qF "FAILED: $wanted" <<<"$output"; then
    echo "not caught: $fault (wanted \"FAILED: $wanted\")"; failures=$((failures + 1))
  fi
}

# plant FILE TEXT: TEXT appended to FILE of the copy, the fault before taken back.
plant() {
  take_back
  planted=$1
  cp "$scratch/tree/$1" "$scratch/kept/file"
  printf '%s\n' "$2" >>"$scratch/tree/$1"
}

fault="none"
expect ok

# Each row: the file, the text planted at its end, and the claim that must fail.
while IFS='|' read -r file text claim; do
  [ -n "$file" ] || continue
  fault="$text in $file"
  plant "$file" "$text"
  expect "$claim"
done <<'ROWS'
files/image_file_posix.cpp|int Planted() { return open("x", 0); }|no system call outside os/
ui/model/files/log_file_posix.cpp|void Planted() { unlink("log.txt"); }|no system call outside os/
cli/cli.cpp|void Planted() { ::write(1, "", 0); }|no system call outside os/
files/image_file_win32.cpp|void Planted() { DeleteFileW(L"x"); }|no system call outside os/
engine/base/format.cpp|void Planted() { std::fopen("x", "r"); }|engine/, text/ and ui/model/pure/ make no file call
engine/base/format.cpp|std::ifstream Planted("x");|engine/, text/ and ui/model/pure/ make no file call
engine/CMakeLists.txt|if(MSVC) endif()|engine/ has no module of a system and no platform branch
engine/crc/CMakeLists.txt|if(WIN32) endif()|engine/ has no module of a system and no platform branch
engine/base/format.cpp|#include <unistd.h>|engine/, text/ and ui/model/pure/ include no system header
engine/base/format.cpp|#include "os/io_posix.h"|engine/base includes only
ui/model/pure/log_text.cpp|#include "files/image_file.h"|ui/model/pure includes only
web/engine_web.cpp|#include "ui/model/files/log_file.h"|web includes only
text/unicode.cpp|#include "engine/base/errors.h"|text includes only
files/file_lock_posix.cpp|int Planted = F_OFD_SETLK;|Linux-only calls only in os/*_linux.cpp
os/io_posix.cpp|int Planted() { return ::fcntl(0, 0); }|in os/ only the seam and the modules that are no file modules
engine/check/process.cpp|#include "engine/chips/chip_set_check.h"|engine/check includes only
engine/sums/sum_reading.cpp|#include "engine/image/image_content.h"|engine/sums includes only
engine/base/byte_order.h|#include "engine/chips/chips.h"|engine/base includes only
engine/chips/chip_split.cpp|#include "engine/chips/chip_set_stream.h"|no module of the engine but the chip set's
engine/crc/CMakeLists.txt|target_link_libraries(quorvex_engine_crc PUBLIC quorvex_engine_image)|engine/crc links only
engine/image/CMakeLists.txt|target_link_libraries(quorvex_engine_image PUBLIC quorvex_engine_base)|engine/image links only
engine/check/process.cpp|void Planted() { (void)ReadLaneSums({}, Content.LaneCount); }|sums are read only by the decision
engine/image/image_content.cpp|void Planted() { (void)ReadLaneSums({}, 2); }|sums are read only by the decision
files/file_set.cpp|#include <windows.h>|every file that includes the Windows API
cli/tally.cpp|#include <QString>|every file that includes a Qt header
ROWS

# A call's name in a comment or a message is no call.
fault="a system call's name in a comment and a message"
plant files/file_set.cpp '// open(2) and ::close(2) are the seam'"'"'s.
[[maybe_unused]] static const char* const Planted = "open(x) failed";'
expect ok

# A folder of sources that no edge names.
fault="a new folder"
take_back
mkdir -p "$scratch/tree/ui/extra" && echo '#include "os/io_posix.h"' >"$scratch/tree/ui/extra/planted.h"
expect "every folder of sources has its edges listed"

# A function of 51 lines, at the top level and indented inside a struct.
long_body=$(for _ in $(seq 49); do echo '        ++Count;'; done)
fault="a long function at the top level"
plant cli/cli.cpp "int PlantedTop(int Count) {
$long_body
}"
expect "no function of cli/ over 50 lines"
fault="a long function inside a struct"
plant cli/tally.h "struct Planted {
    int Inner(int Count) const {
$long_body
        return Count;
    }
};"
expect "no function of cli/ over 50 lines"
# One of 50 lines is not long.
fault="a function of 50 lines"
plant cli/cli.cpp "int PlantedShort(int Count) {
$(for _ in $(seq 48); do echo '    ++Count;'; done)
}"
expect ok

exit $((failures > 0))
