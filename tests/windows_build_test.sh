#!/usr/bin/env bash
# Reads the built Mirvane.scr back: a 32-bit GUI program that needs only Windows' own DLLs,
# with its DPI-aware manifest, its version block, our icon and the name the Screen Saver
# dialog shows embedded, whose scene computes its floats with SSE2, not on the x87 unit.
# Then its installer: the same version block and DPI awareness, our icon, and no request
# for administrator rights.
set -u
usage="usage: windows_build_test.sh Mirvane.scr Mirvane-VERSION-setup.exe Mirvane.ico"
scr=${1:?$usage}
setup=${2:?$usage}
icon=${3:?$usage}
for file in "$scr" "$setup" "$icon"; do
  [ -f "$file" ] || { echo "FAIL: $file is missing (build it with scripts/build win32)"; exit 1; }
done
failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

headers=$(i686-w64-mingw32-objdump -p "$scr")
check "PE32 for i386" 'grep -q "file format pei-i386" <<<"$headers"'
check "GUI subsystem" 'grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$headers"'
imports=$(grep 'DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort | tr '\n' ' ')
check "imports only system DLLs ($imports)" \
  '[ -z "$(tr " " "\n" <<<"$imports" | grep -vxE "(GDI32|KERNEL32|MSVCRT|OPENGL32|USER32)\.DLL|")" ]'

# Resource types 0x10 (version) and 0x18 (manifest), each with id 1.
rsrc=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$headers")
check "a version resource" 'grep -q "Entry: ID: 0x000010" <<<"$rsrc"'
check "a manifest resource" 'grep -q "Entry: ID: 0x000018" <<<"$rsrc"'
check "manifest declares DPI awareness" 'strings "$scr" | grep -q "<dpiAware[^>]*>true</dpiAware>"'
version=$(strings -el "$scr")
check "version block names the file" 'grep -A1 -x FileDescription <<<"$version" | grep -qx "Mirvane screen saver"'
check "version block gives the version" 'grep -A1 -x FileVersion <<<"$version" | grep -Eqx "[0-9]+\.[0-9]+\.[0-9]+"'
check "original file name" 'grep -A1 -x OriginalFilename <<<"$version" | grep -qx "Mirvane.scr"'

# same_icon FILE: the group icon of FILE holds exactly the images of the generated icon.
same_icon() {
  wrestool -x -t14 "$1" >"$work/group.ico" 2>/dev/null && [ -s "$work/group.ico" ] || return 1
  python3 - "$work/group.ico" "$icon" <<'PY'
import struct, sys
def images(path):
    data = open(path, "rb").read()
    count = struct.unpack_from("<H", data, 4)[0]
    found = []
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        found.append((width or 256, height or 256, bits, data[offset:offset + size]))
    return sorted(found)
sys.exit(0 if images(sys.argv[1]) == images(sys.argv[2]) else 1)
PY
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check "the generated icon has 16, 32 and 48 pixel images of 32 bits" \
  '[ "$(icotool -l "$icon" | sed -E "s/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2x\3/" | sort -n | tr "\n" " ")" = "16x16x32 32x32x32 48x48x32 " ]'
check "the program's icon is the generated one" 'same_icon "$scr"'
# String 1 lives in string table block 1: sixteen counted UTF-16 strings, 0 to 15.
string1=$(wrestool -x --raw -t6 -n1 "$scr" 2>/dev/null | python3 -c '
import struct, sys
data, at, strings = sys.stdin.buffer.read(), 0, []
while at + 2 <= len(data) and len(strings) < 16:
    length = struct.unpack_from("<H", data, at)[0]
    strings.append(data[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
    at += 2 + 2 * length
print(strings[1] if len(strings) > 1 else "")')
check "string 1, the name the Screen Saver dialog shows, is Mirvane ($string1)" '[ "$string1" = Mirvane ]'

# The scene's code computes its floats with SSE scalar instructions: every function the
# scene's object files define, found in the program, holds no x87 instruction but fstp,
# which takes sin()'s result off the x87 stack, where 32-bit calls return it.
code=$(i686-w64-mingw32-objdump -d -C --no-show-raw-insn "$scr")
objects=$(dirname "$scr")/CMakeFiles/Mirvane.dir/scene
functions=$(i686-w64-mingw32-nm -C --defined-only "$objects"/*.obj 2>/dev/null |
  awk '$2 ~ /^[Tt]$/ && $3 != ".text" { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' | sort -u)
check "the scene's functions are listed from $objects" 'grep -qx "MoveWalkers(int)" <<<"$functions"'
# instructions FUNCTION: the mnemonics of FUNCTION's code in the program.
instructions() {
  awk -v name="<$1>:" '/^[0-9a-f]+ <.*>:$/ { on = index($0, name) > 0; next } on { print $2 }' <<<"$code"
}
while IFS= read -r function; do
  body=$(instructions "$function")
  x87=$(grep -E '^f' <<<"$body" | grep -vE '^fstp[sl]?$' | sort -u | tr '\n' ' ')
  check "$function: in the program, with no x87 arithmetic ($x87)" '[ -n "$body" ] && [ -z "$x87" ]'
done <<<"$functions"
check "MoveWalkers(int) compares with SSE (the wrap at 2.5)" 'instructions "MoveWalkers(int)" | grep -qx "u\?comiss"'
check "BuildRippleSheet computes in double with SSE2" \
  'instructions "BuildRippleSheet(SheetParams const&, int, float*)" | grep -qx "mulsd"'

# The installer.
setup_headers=$(i686-w64-mingw32-objdump -p "$setup")
check "installer: PE32 GUI program" \
  'grep -q "file format pei-i386" <<<"$setup_headers" && grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$setup_headers"'
check "installer: the program's icon" 'same_icon "$setup"'
setup_version=$(strings -el "$setup")
for key in CompanyName ProductName ProductVersion FileVersion LegalCopyright; do
  value=$(grep -A1 -x "$key" <<<"$version" | tail -n 1)
  check "installer: $key is the program's ($value)" \
    '[ -n "$value" ] && [ "$(grep -A1 -x "$key" <<<"$setup_version" | tail -n 1)" = "$value" ]'
done
manifest=$(wrestool -x --raw -t24 -n1 "$setup" 2>/dev/null | tr -d '\r\n')
check "installer: manifest declares DPI awareness as the program's does" \
  'grep -q "<dpiAware[^>]*>true</dpiAware>" <<<"$manifest" && grep -q "<dpiAwareness[^>]*>PerMonitorV2" <<<"$manifest"'
check "installer: runs as the user who starts it" 'grep -q "requestedExecutionLevel level=\"asInvoker\"" <<<"$manifest"'
[ "$failures" -eq 0 ]
