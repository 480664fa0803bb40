#!/usr/bin/env bash
# Reads the built Mirvane.scr back: a 32-bit GUI program that needs only Windows' own DLLs,
# with its DPI-aware manifest and its version block embedded, whose scene computes its floats
# with SSE2, not on the x87 unit.
set -u
scr=${1:?usage: windows_build_test.sh path/to/Mirvane.scr}
[ -f "$scr" ] || { echo "FAIL: $scr is missing (build it with scripts/build win32)"; exit 1; }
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

# The scene's float functions compute with SSE scalar instructions. The one x87 instruction
# left is fstp, taking sin()'s result off the x87 stack, where 32-bit calls return it.
code=$(i686-w64-mingw32-objdump -d -C --no-show-raw-insn "$scr")
for function in "FrameTick()" "MoveWalkers(int)" "SortWalkers()" "BuildRippleSheet(SheetParams const&, int, float*)" \
    "BuildSheets(float)" "DrawFrame()"; do
  body=$(awk -v name="<$function>:" '/^[0-9a-f]+ <.*>:$/ { on = index($0, name) > 0; next }
                                      on { print $2 }' <<<"$code")
  check "$function is in the program" '[ -n "$body" ]'
  x87=$(grep -E '^f' <<<"$body" | grep -vE '^fstp[sl]?$' | sort -u | tr '\n' ' ')
  check "$function: no x87 arithmetic ($x87)" '[ -z "$x87" ]'
  check "$function: SSE scalar arithmetic" 'grep -Eq "^(add|sub|mul|div|comi|ucomi|cvt[a-z0-9]*2)s[sd]" <<<"$body"'
done
[ "$failures" -eq 0 ]
