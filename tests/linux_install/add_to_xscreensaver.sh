#!/usr/bin/env bash
# mirvane-add-to-xscreensaver, the one step that lists Mirvane in ~/.xscreensaver, on a
# table of files (xscreensaver_files/NAME.in, and NAME.want where the result is known line
# for line; @MIRVANE@ there is the program's full path): each run twice, the second
# changing nothing. Where the user has no list of their own (no file, or a file without
# programs:), the list written is xscreensaver's default one, read here from its
# app-defaults file, with Mirvane at its end, after the file's own lines.
# settings_saved.in is a file as xscreensaver-settings 6.06 saved it (under Xvfb, after one
# change): its list ends with an empty continuation line, which stays the list's end.
source "$(dirname "$0")/install_lib.sh"
li_begin add_to_xscreensaver
files=$(cd "$(dirname "$0")/xscreensaver_files" && pwd)

# An install prefix of the script and the program, as the package has them, outside /usr:
# the line names the program by its full path.
mkdir -p prefix/bin prefix/libexec/xscreensaver
cp "$MIRVANE_ROOT/package/linux/mirvane-add-to-xscreensaver" prefix/bin/
ln -s "$MIRVANE_PROGRAM" prefix/libexec/xscreensaver/mirvane
add=$E2E_WORK/prefix/bin/mirvane-add-to-xscreensaver
program=$E2E_WORK/prefix/libexec/xscreensaver/mirvane
mirvane_entry="GL: \"Mirvane\" $program --root"

defaults=""
for f in /etc/X11/app-defaults/XScreenSaver /usr/share/X11/app-defaults/XScreenSaver; do
  [ -r "$f" ] && { defaults=$f; break; }
done
[ -n "$defaults" ] || e2e_die "no xscreensaver app-defaults file (scripts/setup installs xscreensaver)"
system=$(li_entries "$defaults" '*programs')
e2e_log "xscreensaver's default list: $(wc -l <<<"$system") entries"

# run_twice CASE: HOME holds the case's file (none for "absent"); runs the command twice;
# RESULT is the file after the first run.
run_twice() {
  local case=$1 home=$E2E_WORK/home-$1 first second
  mkdir "$home"
  [ "$case" = absent ] || cp "$files/$case.in" "$home/.xscreensaver"
  HOME=$home "$add" >"$E2E_OUT/$case.1.log" 2>&1
  e2e_check_eq "$case: first run's exit status" "$?" 0
  first=$(cat "$home/.xscreensaver" 2>/dev/null; echo .)
  cp "$home/.xscreensaver" "$E2E_OUT/$case.out" 2>/dev/null
  HOME=$home "$add" >"$E2E_OUT/$case.2.log" 2>&1
  e2e_check_eq "$case: second run's exit status" "$?" 0
  second=$(cat "$home/.xscreensaver" 2>/dev/null; echo .)
  e2e_check "$case: the second run changes nothing" test "$first" = "$second"
  RESULT=$home/.xscreensaver
}

for want in "$files"/*.want; do
  case=$(basename "$want" .want)
  run_twice "$case"
  e2e_check "$case: the file is $case.want (diff: $E2E_OUT/$case.diff)" \
    sh -c 'sed "s#@MIRVANE@#$1#" "$2" | diff -u - "$3" >"$4"' - "$program" "$want" "$RESULT" "$E2E_OUT/$case.diff"
done

# The list xscreensaver would use, with Mirvane added at its end.
want_entries=$(printf '%s\n%s\n' "$system" "$mirvane_entry")
run_twice absent
e2e_check_eq "absent: the list's entries" "$(li_entries "$RESULT" programs)" "$want_entries"
e2e_check_eq "absent: the file's mode" "$(stat -c %a "$RESULT")" 644
e2e_check_eq "absent: its settings" "$(li_entries "$RESULT")" programs

run_twice no_list
e2e_check "no_list: the file's own lines come first, unchanged" \
  test "$(head -c "$(stat -c %s "$files/no_list.in")" "$RESULT")" = "$(cat "$files/no_list.in")"
e2e_check_eq "no_list: the list's entries" "$(li_entries "$RESULT" programs)" "$want_entries"
e2e_check_eq "no_list: its settings" "$(li_entries "$RESULT" | tr '\n' ' ')" "mode selected programs "

# A ~/.xscreensaver that links into a dotfiles folder stays a link; the file it names
# changes, and keeps its mode.
mkdir -p home-link/dotfiles
cp "$files/list_last.in" home-link/dotfiles/xscreensaver
chmod 600 home-link/dotfiles/xscreensaver
ln -s dotfiles/xscreensaver home-link/.xscreensaver
HOME=$E2E_WORK/home-link "$add" >"$E2E_OUT/link.log" 2>&1
e2e_check "link: still a link" test -L home-link/.xscreensaver
e2e_check "link: the file it names is list_last.want" \
  sh -c 'sed "s#@MIRVANE@#$1#" "$2" | cmp -s - "$3"' - "$program" "$files/list_last.want" home-link/dotfiles/xscreensaver
e2e_check_eq "link: the file's mode" "$(stat -c %a home-link/dotfiles/xscreensaver)" 600
e2e_check_eq "link: nothing else left in its folder" "$(ls -A home-link/dotfiles)" xscreensaver

# A prefix with a blank in its path: the line quotes the program for the shell xscreensaver
# then runs it with.
mkdir -p "spaced prefix/bin" "spaced prefix/libexec/xscreensaver" home-spaced
cp prefix/bin/mirvane-add-to-xscreensaver "spaced prefix/bin/"
ln -s "$MIRVANE_PROGRAM" "spaced prefix/libexec/xscreensaver/mirvane"
printf 'programs:\n' >home-spaced/.xscreensaver
HOME=$E2E_WORK/home-spaced "$E2E_WORK/spaced prefix/bin/mirvane-add-to-xscreensaver" >"$E2E_OUT/spaced.log" 2>&1
e2e_check_eq "spaced: the list's entries" "$(li_entries home-spaced/.xscreensaver programs)" \
  "GL: \"Mirvane\" '$E2E_WORK/spaced prefix/libexec/xscreensaver/mirvane' --root"
