#!/usr/bin/env bash
# The installer, in a fresh prefix of its own where another screen saver is the current one
# and screen savers are off: a silent install (/S) puts the program, its settings and its
# pictures into the user's own programs folder, makes Mirvane the screen saver that is on,
# keeps the one it replaced, and registers its uninstaller. Started as Windows starts a
# screen saver (the registered path and " /s"), the saver runs and a key ends it with 1 and
# the display mode back. Installed again, as an upgrade or a repair, it keeps the user's
# edit of Mirvane.ini and puts back the program and the pictures. The silent uninstall then
# leaves no file and no registry entry of Mirvane's, and the previous screen saver back as
# it was. An interactive install offers the Screen Saver Settings on its last page;
# uninstalled after another screen saver was chosen, it leaves that one alone. Installed
# with /D= into a folder whose short path is not its long one, with SCRNSAVE.EXE then
# naming Mirvane by the long path, as the Screen Saver Settings may: installed again, the
# saver kept is still the one from before, and installed once more with another /D=, the
# install is upgraded where it is, one copy with one uninstall entry, which the uninstall
# removes with every file, putting the saver from before back.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin installer

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$MIRVANE_WIN32_DIR/CMakeCache.txt")
[ -n "$version" ] || e2e_die "no project version in $MIRVANE_WIN32_DIR/CMakeCache.txt"
setup=$MIRVANE_WIN32_DIR/Mirvane-$version-setup.exe
cmake --build "$MIRVANE_WIN32_DIR" --target installer >"$E2E_OUT/installer-build.log" 2>&1 ||
  e2e_die "building the installer failed; see $E2E_OUT/installer-build.log"
files="Mirvane.scr Mirvane.ini background.bmp background2.bmp MUM1.bmp MUM2.bmp MUM3.bmp MUM4.bmp"
for f in $files; do
  e2e_check "Mirvane-$version-setup.exe is newer than the build's $f" test "$setup" -nt "$MIRVANE_WIN32_DIR/$f"
done

# A prefix nothing has run in yet, with the virtual desktop the shared one has.
shared_prefix=$WINEPREFIX
export WINEPREFIX=$E2E_OUT/prefix
rm -rf "$WINEPREFIX"
e2e_log "preparing a fresh prefix in $WINEPREFIX"
mirvane_prepare_prefix || e2e_die "no fresh Wine prefix"

desktop='HKCU\Control Panel\Desktop'
own='HKCU\Software\Mirvane'
uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirvane'
previous='C:\windows\system32\previous.scr'
# reg_value KEY NAME: the value's data, or "(none)" when the key or the value is missing.
reg_value() {
  local out
  out=$(timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || { echo "(none)"; return; }
  awk -v name="$2" '{ line = $0; sub(/^[ \t]+/, "", line); rest = substr(line, length(name) + 1) }
    index(line, name) == 1 && rest ~ /^[ \t]+REG_/ { sub(/^[ \t]+REG_[A-Z_]+[ \t]*/, "", rest); print rest; found = 1 }
    END { if (!found) print "(none)" }' <<<"$out"
}
reg_key_missing() { ! timeout 60 wine reg query "$1" >/dev/null 2>&1; }
# unix_path WINDOWS-PATH: where the path is on this machine, with no trailing slash.
unix_path() {
  local path
  path=$(timeout 60 wine winepath -u "$1" 2>/dev/null | tr -d '\r')
  echo "${path%/}"
}
# short_path WINDOWS-PATH: the short path of an existing file, as cmd's %~s gives it.
short_path() {
  local script=$E2E_WORK/short.bat
  printf '@for %%%%I in ("%s") do @echo %%%%~sI\r\n' "$1" >"$script"
  timeout 60 wine cmd /c "$(timeout 60 wine winepath -w "$script" 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r'
}
# Every file of the prefix's drive C, for what the install and the uninstall leave.
drive_files() { (cd "$WINEPREFIX/drive_c" && find . -type f | LC_ALL=C sort); }

timeout 60 wine reg add "$desktop" /v SCRNSAVE.EXE /d "$previous" /f >/dev/null 2>&1
timeout 60 wine reg add "$desktop" /v ScreenSaveActive /d 0 /f >/dev/null 2>&1
timeout 60 wineserver -w
drive_files >"$E2E_OUT/files-before.txt"

# install_silently LABEL [/D=FOLDER]: a silent install, which ends with 0; its output goes
# to setup-LABEL.log.
install_silently() {
  local label=$1
  shift
  timeout 120 wine "$setup" /S "$@" >"$E2E_OUT/setup-${label//[^A-Za-z0-9]/_}.log" 2>&1
  e2e_check_eq "$label: exit code of the silent install" "$?" 0
}
install_silently "first install"
timeout 60 wineserver -w

# Where it went: the user's programs folder, under the Local AppData of the user's shell folders.
local_appdata=$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' 'Local AppData')
folder="$local_appdata\\Programs\\Mirvane"
saver=$(reg_value "$desktop" SCRNSAVE.EXE)
# Windows keeps the short path; every name in this one is a DOS name, so it is the long one.
e2e_check_eq "SCRNSAVE.EXE names the installed program" "$saver" "$folder\\Mirvane.scr"
e2e_check_eq "ScreenSaveActive" "$(reg_value "$desktop" ScreenSaveActive)" 1
e2e_check_eq "the screen saver it replaced is kept" "$(reg_value "$own" PreviousScreenSaver)" "$previous"
e2e_check_eq "whether screen savers were on is kept" "$(reg_value "$own" PreviousScreenSaveActive)" 0

unix_folder=$(unix_path "$folder")
e2e_check_eq "files in $folder" "$(ls "$unix_folder" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" \
  "$(printf '%s\n' $files Uninstall.exe | LC_ALL=C sort | tr '\n' ' ')"
for f in $files; do
  e2e_check "$f installed is the build's own" cmp -s "$unix_folder/$f" "$MIRVANE_WIN32_DIR/$f"
done
drive_files >"$E2E_OUT/files-installed.txt"
e2e_check_eq "files the install added elsewhere on drive C" \
  "$(comm -13 "$E2E_OUT/files-before.txt" "$E2E_OUT/files-installed.txt" | grep -v "/AppData/Local/Programs/Mirvane/")" ""

# The entry in the list of installed programs: the version block's names, the size in KiB.
e2e_check_eq "DisplayName" "$(reg_value "$uninstall" DisplayName)" Mirvane
e2e_check_eq "DisplayVersion" "$(reg_value "$uninstall" DisplayVersion)" "$version"
e2e_check_eq "Publisher" "$(reg_value "$uninstall" Publisher)" Mirvane
e2e_check_eq "UninstallString" "$(reg_value "$uninstall" UninstallString)" "\"$folder\\Uninstall.exe\""
quiet=$(reg_value "$uninstall" QuietUninstallString)
e2e_check_eq "QuietUninstallString" "$quiet" "\"$folder\\Uninstall.exe\" /S"
bytes=$(cat "$unix_folder"/* 2>/dev/null | wc -c)
size=$(( $(reg_value "$uninstall" EstimatedSize) ))
e2e_check "EstimatedSize $size KiB is the installed $bytes bytes" test "$((bytes / 1024))" -le "$size" -a "$size" -le "$((bytes / 1024 + 1))"

# The saver, started as Windows starts it when the desktop has been idle.
e2e_hold_desktop
e2e_probe setcursor 400 300
timeout "$E2E_RUN_LIMIT" wine "$E2E_PROBE" run 40000 "$saver /s" >"$E2E_OUT/run.out" 2>&1 &
runner=$!
E2E_PIDS+=("$runner")
e2e_wait_started 40 || e2e_fail "no saver started by \"$saver /s\": $STARTED_MISSING"
e2e_check_eq "window size" "$(e2e_get window.size)" 800x600
e2e_expect_screen "the installed saver's screen" "$(e2e_shot running)"
e2e_key space
e2e_wait_exit "$runner" 30 || e2e_fail "the probe that started the saver did not end"
e2e_check_eq "exit code after a key press" "$(sed -n 's/^run.exit=//p' "$E2E_OUT/run.out" | tr -d '\r')" 1
e2e_expect_mode "display mode after the run" 1024x768

# Installing again, as an upgrade or a repair does, over a Mirvane.ini the user edited and
# a program and a picture that went bad: the edit stays, the rest is the build's again, and
# the screen saver kept is still the one from before the first install.
e2e_ini "$unix_folder" 1024 768 256 256 32 50 72
cp "$unix_folder/Mirvane.ini" "$E2E_WORK/edited.ini"
for f in Mirvane.scr MUM2.bmp; do head -c 100 "$MIRVANE_WIN32_DIR/$f" >"$unix_folder/$f"; done
install_silently "again"
e2e_check "again: the edited Mirvane.ini is kept" cmp -s "$unix_folder/Mirvane.ini" "$E2E_WORK/edited.ini"
for f in $files; do
  [ "$f" = Mirvane.ini ] && continue
  e2e_check "again: $f is the build's own" cmp -s "$unix_folder/$f" "$MIRVANE_WIN32_DIR/$f"
done
e2e_check_eq "again: SCRNSAVE.EXE" "$(reg_value "$desktop" SCRNSAVE.EXE)" "$saver"
e2e_check_eq "again: the screen saver it replaced" "$(reg_value "$own" PreviousScreenSaver)" "$previous"
e2e_check_eq "again: whether screen savers were on" "$(reg_value "$own" PreviousScreenSaveActive)" 0

# uninstall_quietly LABEL SCRNSAVE.EXE SCREENSAVEACTIVE: runs the recorded uninstaller as
# the list of installed programs runs it silently, and expects those two values after it.
# It copies itself away and returns at once, so its work is awaited by its results; the
# uninstall entry is the last thing it removes.
uninstall_quietly() {
  local quiet location unix_folder
  quiet=$(reg_value "$uninstall" QuietUninstallString)
  location=$(reg_value "$uninstall" InstallLocation)
  unix_folder=$(unix_path "$location")
  timeout 60 wine "$E2E_PROBE" run 60000 "$quiet" >"$E2E_OUT/uninstall.out" 2>&1
  e2e_check_eq "$1: the uninstaller started" "$(sed -n 's/^run=//p' "$E2E_OUT/uninstall.out" | tr -d '\r')" started
  local deadline=$((SECONDS + 60))
  while { [ -e "$unix_folder" ] || ! reg_key_missing "$uninstall"; } && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.5
  done
  e2e_check "$1: the install folder $location is gone" test ! -e "$unix_folder"
  e2e_check "$1: no uninstall entry" reg_key_missing "$uninstall"
  e2e_check "$1: no $own" reg_key_missing "$own"
  e2e_check_eq "$1: SCRNSAVE.EXE" "$(reg_value "$desktop" SCRNSAVE.EXE)" "$2"
  e2e_check_eq "$1: ScreenSaveActive" "$(reg_value "$desktop" ScreenSaveActive)" "$3"
}
uninstall_quietly "silent uninstall" "$previous" 0

# An interactive install ends on a page that offers the Screen Saver Settings, ticked; the
# silent one shows no pages. The offer is declined here.
title="Mirvane Setup"
offer="Open the Screen Saver Settings"
timeout 120 wine "$setup" >"$E2E_OUT/setup-interactive.log" 2>&1 &
interactive=$!
E2E_PIDS+=("$interactive")
e2e_probe button 30000 "$title" Install click
e2e_check_eq "interactive: the first page starts the install" "$(e2e_get button.clicked)" 1
e2e_probe button 60000 "$title" "$offer"
e2e_check_eq "interactive: the last page offers the Screen Saver Settings, ticked" \
  "$(e2e_get button) $(e2e_get button.checked)" "present 1"
e2e_shot interactive-last-page >/dev/null
e2e_probe button 1000 "$title" "$offer" click
e2e_probe button 1000 "$title" "$offer"
e2e_check_eq "interactive: the offer unticked" "$(e2e_get button.checked)" 0
e2e_probe button 5000 "$title" Finish click
e2e_expect_exit "interactive: exit code after Finish" "$interactive" 30 0
e2e_check_eq "interactive: SCRNSAVE.EXE names the installed program" "$(reg_value "$desktop" SCRNSAVE.EXE)" "$saver"
# Another screen saver chosen since: the uninstall leaves that choice alone.
other='C:\windows\system32\other.scr'
timeout 60 wine reg add "$desktop" /v SCRNSAVE.EXE /d "$other" /f >/dev/null 2>&1
uninstall_quietly "uninstall after another saver was chosen" "$other" 1

# An install where the user chose (/D=), in a folder whose name is not a DOS one, so its
# short path differs from its long one. The install names Mirvane by the short path;
# Windows' Screen Saver Settings may write the long one.
timeout 60 wine reg add "$desktop" /v SCRNSAVE.EXE /d "$previous" /f >/dev/null 2>&1
timeout 60 wine reg add "$desktop" /v ScreenSaveActive /d 0 /f >/dev/null 2>&1
chosen='C:\ScreenSavers'
long_saver="$chosen\Mirvane.scr"
install_silently "/D=$chosen" "/D=$chosen"
short_saver=$(short_path "$long_saver")
e2e_check "/D=$chosen: the short path $short_saver is not the long one" test -n "$short_saver" -a "$short_saver" != "$long_saver"
e2e_check_eq "/D=$chosen: SCRNSAVE.EXE" "$(reg_value "$desktop" SCRNSAVE.EXE)" "$short_saver"
unix_chosen=$(unix_path "$chosen")

# Installed again with the long path in SCRNSAVE.EXE: that is Mirvane too, so the saver kept
# is still the one from before.
timeout 60 wine reg add "$desktop" /v SCRNSAVE.EXE /d "$long_saver" /f >/dev/null 2>&1
install_silently "long path" "/D=$chosen"
e2e_check_eq "long path: the screen saver it replaced" "$(reg_value "$own" PreviousScreenSaver)" "$previous"
e2e_check_eq "long path: SCRNSAVE.EXE" "$(reg_value "$desktop" SCRNSAVE.EXE)" "$short_saver"

# Installed once more with another /D=: the recorded install is upgraded in place, so there
# is one copy, with the one uninstall entry naming it.
elsewhere='C:\OtherSavers'
head -c 100 "$MIRVANE_WIN32_DIR/MUM3.bmp" >"$unix_chosen/MUM3.bmp"
install_silently "/D=$elsewhere" "/D=$elsewhere"
e2e_check "/D=$elsewhere: nothing in $elsewhere" test ! -e "$(unix_path "$elsewhere")"
e2e_check "/D=$elsewhere: the install in $chosen upgraded" cmp -s "$unix_chosen/MUM3.bmp" "$MIRVANE_WIN32_DIR/MUM3.bmp"
e2e_check_eq "/D=$elsewhere: copies of Mirvane.scr on drive C" \
  "$(cd "$WINEPREFIX/drive_c" && find . -iname Mirvane.scr | tr '\n' ' ')" "./ScreenSavers/Mirvane.scr "
entries=$(timeout 60 wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
  tr -d '\r' | grep -cE '^[[:space:]]+DisplayName[[:space:]]+REG_SZ[[:space:]]+Mirvane$')
e2e_check_eq "/D=$elsewhere: uninstall entries named Mirvane" "$entries" 1
e2e_check_eq "/D=$elsewhere: its InstallLocation" "$(reg_value "$uninstall" InstallLocation)" "$chosen"
e2e_check_eq "/D=$elsewhere: its UninstallString" "$(reg_value "$uninstall" UninstallString)" "\"$chosen\\Uninstall.exe\""
e2e_check_eq "/D=$elsewhere: the screen saver it replaced" "$(reg_value "$own" PreviousScreenSaver)" "$previous"

# With the long path in SCRNSAVE.EXE again, in lower case, the uninstall takes it for
# Mirvane's and puts back the saver from before the first install; no file is left.
timeout 60 wine reg add "$desktop" /v SCRNSAVE.EXE /d "${long_saver,,}" /f >/dev/null 2>&1
uninstall_quietly "uninstall with the long path" "$previous" 0

# The uninstaller's copy of itself in the temporary folder is deleted when Windows next
# starts, as it is by every NSIS uninstaller: end the prefix's programs, start it again as
# after a restart, and then nothing of the install is left.
kill -TERM "$E2E_HOLDER" 2>/dev/null
wait "$E2E_HOLDER" 2>/dev/null
timeout 60 wineserver -w
timeout 60 wineboot -r >/dev/null 2>&1
timeout 60 wineserver -w
drive_files >"$E2E_OUT/files-after.txt"
e2e_check_eq "files the install left on drive C after a restart" \
  "$(comm -13 "$E2E_OUT/files-before.txt" "$E2E_OUT/files-after.txt")" ""

# The fresh prefix takes over a gigabyte; a run that passed leaves none behind.
if [ "$E2E_FAILURES" -eq 0 ]; then
  rm -rf "$WINEPREFIX"
  export WINEPREFIX=$shared_prefix
fi
