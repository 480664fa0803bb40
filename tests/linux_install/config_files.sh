#!/usr/bin/env bash
# The files that tell the daemons and the user about Mirvane, as installed:
# - mirvane.xml, what xscreensaver-settings shows (Debian ships no DTD for the format): well
#   formed, the root and command xscreensaver looks for, and every option it can put on the
#   command line, at each slider's low, high and default, taken by the program, which a
#   made-up option is not;
# - the manual pages: `man` renders them with no warning, mirvane.6 names every option the
#   usage of either program names, and the add command's page and mirvane-wayland's are
#   mirvane.6;
# - the .desktop and the idle mode's autostart entry: desktop-file-validate reports no error
#   or warning in either.
source "$(dirname "$0")/install_lib.sh"
li_begin config_files
prefix=$E2E_WORK/prefix
cmake --install "$MIRVANE_LINUX_DIR" --prefix "$prefix" >"$E2E_OUT/install.log" 2>&1 ||
  e2e_die "cmake --install failed; see $E2E_OUT/install.log"
program=$prefix/libexec/xscreensaver/mirvane

xml=$prefix/share/xscreensaver/config/mirvane.xml
e2e_check "mirvane.xml is well formed ($E2E_OUT/xmllint.log)" xmllint --noout "$xml" 2>"$E2E_OUT/xmllint.log"
xpath() { xmllint --xpath "$1" "$xml" 2>/dev/null; }
e2e_check_eq "its root" "$(xpath 'concat(name(/*), " ", /*/@name, " ", /*/@_label, " ", /*/@gl)')" "screensaver mirvane Mirvane yes"
e2e_check_eq "its command" "$(xpath 'string(/screensaver/command/@arg)')" "--root"
e2e_check "its description" test -n "$(xpath 'normalize-space(/screensaver/_description)')"

# accepts WHAT ARGS...: the program reads ARGS as options (-help after them: it then stops
# before it needs a display).
accepts() {
  local what=$1
  shift
  if "$program" "$@" -help >/dev/null 2>"$E2E_OUT/options.log"; then e2e_pass "$what: $*"; else e2e_fail "$what: $* ($(cat "$E2E_OUT/options.log"))"; fi
}
refused() { ! "$program" "$@" -help >/dev/null 2>&1; }
e2e_check "a made-up option is refused" refused --no-such-option
e2e_check "a slider's value out of range is refused" refused --delay -1
command=$(xpath 'string(/screensaver/command/@arg)')
numbers=$(xpath 'count(//number)')
e2e_check "sliders in mirvane.xml" test "$numbers" -ge 3
for i in $(seq 1 "$numbers"); do
  number="(//number)[$i]"
  arg=$(xpath "string($number/@arg)")
  for bound in low high default; do
    value=$(xpath "string($number/@$bound)")
    # shellcheck disable=SC2086 # the attribute is a command line
    accepts "slider $(xpath "string($number/@id)") at $bound" $command ${arg//%/$value}
  done
done
for set in $(xpath '//boolean/@arg-set | //boolean/@arg-unset' | sed -E 's/ *arg-(un)?set="([^"]*)"/\2\n/g'); do
  accepts "a switch" $command $set
done
e2e_check_eq "the frame-rate slider" "$(xpath 'concat(//number[@id="delay"]/@arg, " ", //number[@id="delay"]/@convert)')" "--delay % invert"

man6=$prefix/share/man/man6/mirvane.6
e2e_check_eq "man's warnings on mirvane.6" "$(MANWIDTH=80 man --warnings -l "$man6" 2>&1 >/dev/null)" ""
e2e_check_eq "groff's warnings on mirvane.6" "$(groff -man -ww -z "$man6" 2>&1)" ""
page=$(MANWIDTH=200 man -l "$man6" 2>/dev/null)
for option in $({ "$program" -help; "$prefix/bin/mirvane-wayland" -help; } | grep -oE '^  -[a-z-]+' | sort -u); do
  e2e_check "mirvane.6 names $option" grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$page"
done
for name in WAYLAND_DISPLAY swayidle swaylock; do
  e2e_check "mirvane.6 names $name" grep -qF -- "$name" <<<"$page"
done
for name in XSCREENSAVER_WINDOW Mirvane.ini background.bmp background2.bmp MUM1.bmp MUM4.bmp \
  mirvane-add-to-xscreensaver XSECURELOCK_SAVER "EXIT STATUS"; do
  e2e_check "mirvane.6 names $name" grep -qF -- "$name" <<<"$page"
done
for command in mirvane-add-to-xscreensaver mirvane-wayland; do
  e2e_check_eq "$command's page is mirvane.6" \
    "$(MANWIDTH=80 man -M "$prefix/share/man" "$command" 2>&1 | sed 1d)" \
    "$(MANWIDTH=80 man -l "$man6" 2>&1 | sed 1d)"
done

for desktop in applications/screensavers/mirvane.desktop mirvane/mirvane-idle.desktop; do
  desktop-file-validate "$prefix/share/$desktop" >"$E2E_OUT/desktop-file-validate.log" 2>&1
  e2e_check_eq "desktop-file-validate's exit status for $desktop" "$?" 0
  e2e_check_eq "its errors and warnings" "$(grep -E ': (error|warning):' "$E2E_OUT/desktop-file-validate.log")" ""
done
