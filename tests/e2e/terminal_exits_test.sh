#!/usr/bin/env bash
# The terminal views when things go wrong, on a real terminal: signals from
# outside, stray bytes that are not UTF-8, wide and combining text, a
# terminal in non-blocking mode and an impossible window size. tmux runs
# tests/programs/view_demo; every step has a tmux server on its own socket.
set -u

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

use_view_demo

# The pane: terminal modes before and after the view, the view in a subshell
# that records its pid and then becomes the program, its exit status (written
# last), and one line read on the restored terminal.
cat >"$T/run.sh" <<'EOF'
out=$1
shift
ulimit -c 0
stty -a >"$out.before"
echo "before the view"
( echo "$BASHPID" >"$out.pid"; exec "$@" )
rc=$?
stty -a >"$out.after"
echo "$rc" >"$out.rc"
IFS= read -r line
printf 'read=%q\n' "$line"
exec sleep 600
EOF

# start STEP WIDTH HEIGHT [VAR=VALUE...] COMMAND...
start() {
  local step=$1 w=$2 h=$3
  shift 3
  tm_start "$step" "$w" "$h" bash "$T/run.sh" "$T/$step" \
    env -i "PATH=$PATH" TERM=screen LANG=C.UTF-8 BRINDLE_BANNER_CONF="$T/no-banner.conf" "$@"
}
# Waits until the view's exit status is written.
wait_rc() {
  wait_file "$T/$1.rc" && return 0
  _fail "$1: the view never ended"
  screen "$1" | sed 's/^/    /' >&2
  return 1
}

# After the view: main screen, cursor shown, the modes of stty -a as before
# (its first line, with the size, aside), and bracketed paste off: a paste
# reaches the shell's read as plain text.
expect_restored() {
  local step=$1
  expect_eq "$step: main screen, cursor shown" "0 1" "$(flags "$step")"
  expect_eq "$step: stty -a as before" "$(sed 1d "$T/$step.before")" "$(sed 1d "$T/$step.after")"
  paste_text "$step" ok
  keys "$step" Enter
  wait_for "$step" "read=ok"
}

# The arguments of view_demo for each kind of view.
view_args() {
  case $1 in
    select) ARGS=(select Shares "" a=Alpha b=Beta) ;;
    text) ARGS=(text Log "first line") ;;
    confirm) ARGS=(confirm "Please confirm" "Remove the share docs?") ;;
    input) ARGS=(input "Share name" "" docs) ;;
  esac
}

# --- a signal from outside: the terminal is put back, the status is the signal's
for sig in TERM INT HUP QUIT; do
  for view in select text confirm input; do
    step=$sig-$view
    view_args "$view"
    start "$step" 80 24 "$DEMO" "${ARGS[@]}"
    wait_for "$step" "Esc" || continue
    kill -s "$sig" "$(cat "$T/$step.pid")"
    wait_rc "$step" || continue
    expect_eq "$step: exit status 128 + SIG$sig" "$((128 + $(kill -l "$sig")))" "$(cat "$T/$step.rc")"
    expect_restored "$step"
    tm "$step" kill-server
  done
done

# --- a stray byte never holds up the keys after it
# step, view, the bytes sent at once, what the view returned
for case in "latin1-enter select e9,0d value=[a] ok=true" "f0-escape input f0,1b value=[] ok=false"; do
  read -r step view bytes want <<<"$case"
  view_args "$view"
  start "$step" 80 24 "$DEMO" "${ARGS[@]}"
  wait_for "$step" "Esc" || continue
  t0=$(date +%s%N)
  # shellcheck disable=SC2086
  keys "$step" -H ${bytes//,/ }
  wait_rc "$step" || continue
  ms=$((($(date +%s%N) - t0) / 1000000))
  [ "$ms" -lt 1000 ] && _pass || _fail "$step: the view took $ms ms to end"
  expect_contains "$step: result" "$want" "$(screen "$step")"
  expect_restored "$step"
  tm "$step" kill-server
done

# --- wide and combining text: the right border stays in its column
e=$'e\xcc\x81'  # e with a combining acute accent
start wide 60 16 "$DEMO" select "中文 titre" "" "a=共享文件夹/資料" "b=Caf$e d${e}j$e vu" "c=😀 smile" d=plain
wait_for wide "Esc Cancel"
expect_contains "wide: the wide label whole" "│ ▸ 共享文件夹/資料 " "$(row wide 5)"
expect_contains "wide: the combining label whole" "│   Caf$e d${e}j$e vu " "$(row wide 6)"
expect_contains "wide: the title on the border" "╭─ 中文 titre ─" "$(row wide 3)"
for y in 3 4 5 6 7 8 9 10 11; do
  line=$(row wide "$y")
  before_border=${line%[│╮╯]*}
  expect_eq "wide: row $y, right border at column 55" "55" "$(printf '%s' "$before_border" | wc -L)"
done
keys wide Down Enter
wait_rc wide && expect_contains "wide: chosen" "value=[b] ok=true" "$(screen wide)"
tm wide kill-server

# --- a terminal in non-blocking mode still gets every frame whole
start nonblock 300 100 TERM=xterm-256color "$DEMO" --nonblock select Many "" $(seq -f 'i%g' 150)
wait_for nonblock "1 / 150"
expect_contains "nonblock: bottom border on row 95" "  ╰───" "$(row nonblock 95)"
expect_contains "nonblock: hint on row 97" "Arrows select · Enter Apply · Esc Cancel" "$(row nonblock 97)"
keys nonblock End
wait_for nonblock "150 / 150"
expect_contains "nonblock: last item on the last list row" "│ ▸ i150 " "$(row nonblock 94)"
expect_contains "nonblock: first list row scrolled" "│   i61 " "$(row nonblock 5)"
keys nonblock Enter
wait_rc nonblock && expect_contains "nonblock: chosen" "value=[i150] ok=true" "$(screen nonblock)"
tm nonblock kill-server

# --- a window too large to draw: an error, and the terminal put back
start huge 80 24 sh -c 'stty rows 65535 cols 65535 && exec "$@"' sh "$DEMO" input Name "" x
wait_rc huge
expect_eq "huge: exit status" "1" "$(cat "$T/huge.rc")"
expect_contains "huge: the error" "error=terminal of 65535x65535 cells is too large" "$(screen huge)"
expect_restored huge
tm huge kill-server

finish
