#!/usr/bin/env bash
# The terminal views on a real terminal: tmux runs tests/programs/view_demo at
# fixed sizes, keys are sent with send-keys and the screen is read back with
# capture-pane. Needs BUILD_DIR (where view_demo is built) and tmux.
set -u

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

use_view_demo

# The pane runs this: terminal state before and after the view, the view, and
# then one line read on the restored terminal (to see how a paste arrives).
cat >"$T/run.sh" <<'EOF'
out=$1
shift
stty -a >"$out.before"
echo "before the view"
"$@"
rc=$?
# Written before rc= shows, so a test that waits for rc= finds the file.
stty -a >"$out.after"
echo "rc=$rc"
IFS= read -r line
printf 'read=%q\n' "$line"
exec sleep 600
EOF

# Environment of every view unless a scenario adds to it.
BASE_ENV=(TERM=screen LANG=C.UTF-8 BRINDLE_BANNER_CONF="$T/no-banner.conf")

# start NAME WIDTH HEIGHT [VAR=VALUE...] -- DEMO-ARGS...
start() {
  local name=$1 w=$2 h=$3
  shift 3
  local vars=()
  while [[ $1 != -- ]]; do
    vars+=("$1")
    shift
  done
  shift
  tm_start "$name" "$w" "$h" \
    bash "$T/run.sh" "$T/$name" env -i "PATH=$PATH" "${BASE_ENV[@]}" "${vars[@]}" "$DEMO" "$@"
}

# After the view: main screen, cursor shown, terminal modes as before (the
# first line of stty -a, with the size, may differ after a resize).
expect_restored() {
  local name=$1
  wait_for "$name" "rc=" || return
  expect_eq "$name: main screen and cursor back" "0 1" "$(flags "$name")"
  expect_contains "$name: earlier output visible again" "before the view" "$(screen "$name")"
  expect_eq "$name: stty -a unchanged" "$(sed 1d "$T/$name.before")" "$(sed 1d "$T/$name.after")"
  local modes
  modes=$(tr ' ;' '\n\n' <"$T/$name.after")
  expect_eq "$name: echo and canonical mode on" "echo icanon" "$(grep -xE 'echo|icanon' <<<"$modes" | sort | tr '\n' ' ' | sed 's/ $//')"
}

ITEMS=(a=Alpha b=Beta c=Gamma d=Delta e=Epsilon)

# --- list view at 80x24: layout, colours of the extended palette, selection
start sel 80 24 TERM=xterm-256color -- select Shares "Pick one" "${ITEMS[@]}"
wait_for sel "Arrows select · Enter Apply · Esc Cancel"
expect_eq "sel: alternate screen, cursor hidden" "1 0" "$(flags sel)"
expect_eq "sel: header" "  ///  BRINDLE PROJECT / File server 0.05" "$(row sel 0 | sed 's/ *$//')"
expect_eq "sel: breadcrumb" "  File server 0.05 / Shares" "$(row sel 1 | sed 's/ *$//')"
expect_contains "sel: box title on row 3" "  ╭─ Shares ───" "$(row sel 3)"
expect_contains "sel: message on row 4" "│ Pick one" "$(row sel 4)"
expect_contains "sel: first item marked on row 5" "│ ▸ Alpha" "$(row sel 5)"
expect_contains "sel: bottom border on row 19" "  ╰────" "$(row sel 19)"
expect_eq "sel: footer hint on row 21" "  Arrows select · Enter Apply · Esc Cancel" "$(row sel 21 | sed 's/ *$//')"
expect_contains "sel: extended palette" "38;5;252" "$(styled sel)"
keys sel Down Down
wait_for sel "▸ Gamma"
expect_contains "sel: the mark moved to row 7" "│ ▸ Gamma" "$(row sel 7)"
keys sel Enter
wait_for sel "value=[c] ok=true"
expect_restored sel

# --- text view with 30 lines at 80x24: 14 rows, position indicator
start txt 80 24 -- text Log "$(seq -f 'line %g' 30)"
wait_for txt "1 / 30"
expect_contains "txt: first line on row 5" "│   line 1 " "$(row txt 5)"
expect_eq "txt: position on row 22" "  1 / 30" "$(row txt 22 | sed 's/ *$//')"
expect_eq "txt: viewer hint" "  Arrows scroll · Enter / Esc Back" "$(row txt 21 | sed 's/ *$//')"
for _ in $(seq 13); do keys txt Down; done
wait_for txt "14 / 30"
expect_contains "txt: no scrolling yet" "│   line 1 " "$(row txt 5)"
keys txt Down
wait_for txt "15 / 30"
expect_contains "txt: scrolled by one line" "│   line 2 " "$(row txt 5)"
expect_contains "txt: current line at the bottom" "│   line 15 " "$(row txt 18)"
keys txt q
wait_for txt "closed"
expect_restored txt

# --- 40x12, the smallest frame; the too-small state and recovery
start small 40 12 -- select Items "" "${ITEMS[@]}"
wait_for small "1 / 5"
expect_contains "small: box top on row 3" "  ╭─ Items ─" "$(row small 3)"
expect_contains "small: list from row 4" "│ ▸ Alpha" "$(row small 4)"
expect_contains "small: third list row" "│   Gamma" "$(row small 6)"
expect_contains "small: bottom border on row 7" "  ╰─" "$(row small 7)"
expect_eq "small: hint cut on row 9" "  Arrows select · Enter Apply · Esc.." "$(row small 9 | sed 's/ *$//')"
expect_eq "small: position on row 10" "  1 / 5" "$(row small 10 | sed 's/ *$//')"
keys small Down
wait_for small "2 / 5"
tm small resize-window -t v -x 39 -y 12
wait_for small "Resize terminal; Esc closes this view"
expect_eq "small: too-small message at column 1 of row 3" " Resize terminal; Esc closes this view" "$(row small 3 | sed 's/ *$//')"
expect_eq "small: nothing below the message" "" "$(screen small | sed -n '5,$p' | tr -d ' \n')"
keys small Enter Down  # ignored while too small
tm small resize-window -t v -x 40 -y 12
wait_for small "2 / 5"
expect_contains "small: full frame back, selection kept" "│ ▸ Beta" "$(row small 5)"
tm small resize-window -t v -x 40 -y 11
wait_for small "Resize terminal"
expect_eq "small: 11 rows are too few" " Resize terminal; Esc closes this view." "$(row small 3 | sed 's/ *$//')"
tm small resize-window -t v -x 40 -y 12
wait_for small "╭─ Items"
expect_contains "small: selection still kept" "│ ▸ Beta" "$(row small 5)"
keys small q
wait_for small "value=[] ok=false"
expect_restored small

# --- confirmation at 80x24: button row above the bottom border
start conf 80 24 -- confirm "Please confirm" "Remove the share docs? The folder and its files remain."
wait_for conf "Left / Right select"
line=$(row conf 18)
expect_eq "conf: buttons from column 35" "  No     Yes  " "${line:35:14}"
expect_contains "conf: No selected, then the gap and Yes in the panel style" $'\e[30m\e[106m  No  \e[37m\e[44m   Yes  ' "$(styled conf | sed -n 19p)"
expect_contains "conf: message on row 4" "│ Remove the share docs? The folder and its files remain." "$(row conf 4)"
keys conf Right
wait_styled conf $'\e[30m\e[106m  Yes  '
expect_contains "conf: Yes selected on the button row" $'\e[30m\e[106m  Yes  ' "$(styled conf | sed -n 19p)"
keys conf Enter
wait_for conf "yes=true"
expect_restored conf

# --- input at 80x24 and 40x12: field, cursor cell, scrolling, paste
start inp 80 24 -- input "Absolute path" "" /srv/share/docs
wait_for inp "Enter Accept · Esc Cancel"
expect_contains "inp: value on row 6 (an empty message keeps row 4)" "│ /srv/share/docs " "$(row inp 6)"
expect_contains "inp: cursor cell after the value" $'docs\e[30m\e[106m \e[37m\e[44m' "$(styled inp | sed -n 7p)"
keys inp BSpace BSpace BSpace BSpace
keys inp -l "media q"
wait_for inp "/srv/share/media q"
paste_text inp " x"
wait_for inp "/srv/share/media q x"
keys inp Enter
wait_for inp "value=[/srv/share/media q x] ok=true"
expect_restored inp
paste_text inp " x"
keys inp Enter
wait_for inp "read=\\ x"
expect_contains "inp: bracketed paste off after the view" "read=\\ x" "$(screen inp)"

long=/srv/share/$(printf 'abcdefghij%.0s' 1 2 3)/end
start scroll 40 12 -- input Folder "" "$long"
wait_for scroll "Enter Accept"
expect_eq "scroll: field shows the end, cursor in its last cell" "  │ ${long: -29}  │" "$(row scroll 5 | sed 's/ *$//')"
expect_contains "scroll: cursor cell style" $'/end\e[30m\e[106m \e[37m\e[44m ' "$(styled scroll | sed -n 6p)"
keys scroll Escape
wait_for scroll "value=[] ok=false"
expect_restored scroll

# --- 100x30 and cancellation from the program itself
# The view ends itself, so its rows are read from one capture taken at once:
# on a busy machine a capture per row could come after the end.
start big 100 30 -- --cancel-after=3000 select Many "" $(seq -f 'i%g' 40)
wait_for big "1 / 40"
shot=$(screen big)
shot_row() { sed -n "$(($1 + 1))p" <<<"$shot"; }
line=$(shot_row 3)
expect_eq "big: box top from column 2 to 95" "╭╮" "${line:2:1}${line:95:2}"
line=$(shot_row 5)
expect_eq "big: first item and the right border" "▸ i1 │" "${line:4:4}${line:94:2}"
expect_contains "big: bottom border on row 25" "  ╰─" "$(shot_row 25)"
expect_eq "big: position on row 28" "  1 / 40" "$(shot_row 28 | sed 's/ *$//')"
wait_for big "error=cancelled"
expect_restored big

# --- environment: colours, glyphs
# frame NAME VAR=VALUE... : opens a list at 60x16 with the variables and
# sets FRAME to the screen with its escape sequences and TEXT to the screen
# without them; Escape closes it.
frame() {
  local name=$1
  shift
  start "$name" 60 16 "$@" -- select Env "" "${ITEMS[@]}"
  wait_for "$name" "Esc Cancel"
  FRAME=$(styled "$name")
  TEXT=$(screen "$name")
  keys "$name" Escape
}
sgr_lines() { grep -c $'\e\\[' <<<"$FRAME"; }
frame nocolor NO_COLOR=1
expect_eq "NO_COLOR: no SGR at all" "0" "$(sgr_lines)"
frame nocolor_empty NO_COLOR=
expect_contains "empty NO_COLOR keeps colours" $'\e[44m' "$FRAME"
frame dumb TERM=dumb
expect_eq "TERM=dumb: no SGR" "0" "$(sgr_lines)"
frame basic TERM=screen
expect_contains "basic palette: blue panel" $'\e[37m\e[44m' "$FRAME"
expect_eq "basic palette: no 256 colours" "0" "$(grep -c '38;5;' <<<"$FRAME")"
frame truecolor TERM=screen COLORTERM=truecolor
expect_contains "COLORTERM=truecolor: extended palette" "38;5;252" "$FRAME"
printf '# look\nCOLOURS=monochrome\n' >"$T/banner.conf"
frame mono BRINDLE_BANNER_CONF="$T/banner.conf"
expect_eq "monochrome banner setting: no SGR" "0" "$(sgr_lines)"
frame ascii BRINDLE_ASCII=1
expect_contains "BRINDLE_ASCII=1: plus corners" "+- Env ---" "$TEXT"
expect_contains "BRINDLE_ASCII=1: marker" "| > Alpha" "$TEXT"
expect_contains "BRINDLE_ASCII=1: hint separators" "Arrows select | Enter Apply | Esc Cancel" "$TEXT"
frame clocale LANG=C
expect_contains "LANG=C: ASCII glyphs" "+- Env ---" "$TEXT"
frame lcall LANG=en_US.UTF-8 LC_ALL=C
expect_contains "LC_ALL=C wins over LANG" "| > Alpha" "$TEXT"
frame utf8 LANG=C LC_CTYPE=en_US.utf8
expect_contains "LC_CTYPE=en_US.utf8: line glyphs" "╭─ Env ───" "$TEXT"
frame version BRINDLE_VERSION=9.9
expect_contains "BRINDLE_VERSION replaces the product text" "BRINDLE PROJECT 9.9" "$TEXT"
for name in nocolor nocolor_empty dumb basic truecolor mono ascii clocale lcall utf8 version; do
  wait_for "$name" "value=[] ok=false"
done

finish
