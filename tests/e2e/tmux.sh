# Helpers of the end-to-end tests that drive a program on a real terminal: a
# tmux pane runs it, keys go in with send-keys and the screen comes back with
# capture-pane. Sourced after lib.sh.
#
# Every run (one pane, one program) has a tmux server of its own, with its
# socket in the test's own folder $T: killing the only session of a server
# makes it exit, and a new session on a server that is still exiting fails.

TMUX_RUNS=()
trap 'for run in "${TMUX_RUNS[@]}"; do tm "$run" kill-server 2>/dev/null; done' EXIT

# use_view_demo: sets DEMO to the views' demo program (tests/programs/view_demo
# in BUILD_DIR) and runs the script in UTF-8, so that columns are display cells.
use_view_demo() {
  export LC_ALL=C.UTF-8
  DEMO=${BUILD_DIR:?BUILD_DIR must name the build folder}/view_demo
  [[ -x $DEMO ]] || { echo "missing $DEMO" >&2; exit 1; }
}

# tm RUN ARGS...: tmux on the run's own server.
tm() {
  local run=$1
  shift
  tmux -S "$T/$run.sock" -f /dev/null "$@"
}

# tm_start RUN WIDTH HEIGHT COMMAND...: runs COMMAND in a pane of WIDTH x HEIGHT.
tm_start() {
  local run=$1 w=$2 h=$3
  shift 3
  TMUX_RUNS+=("$run")
  tm "$run" new-session -d -s v -x "$w" -y "$h" "$@"
}

screen() { tm "$1" capture-pane -p -t v; }
# The screen with its escape sequences (colours, attributes).
styled() { tm "$1" capture-pane -p -e -t v; }
# row RUN Y: row Y of the screen (0 at the top).
row() { screen "$1" | sed -n "$(($2 + 1))p"; }
# "<alternate screen on> <cursor shown>", as 0 or 1 each.
flags() { tm "$1" display -p -t v '#{alternate_on} #{cursor_flag}'; }
keys() {
  local run=$1
  shift
  tm "$run" send-keys -t v "$@"
}
# paste_text RUN TEXT: pastes TEXT as a terminal does, in bracketed paste mode when
# the program asked for it.
paste_text() {
  tm "$1" set-buffer -b p "$2"
  tm "$1" paste-buffer -p -b p -t v
}

# wait_for RUN TEXT: polls until the screen shows TEXT (about 5 s at most).
wait_for() { _wait_shown screen "$@"; }
# wait_styled RUN TEXT: the same for the screen with its escape sequences.
wait_styled() { _wait_shown styled "$@"; }
_wait_shown() {
  local show=$1 run=$2 text=$3 i
  for ((i = 0; i < 250; i++)); do
    [[ $("$show" "$run") == *"$text"* ]] && return 0
    sleep 0.02
  done
  expect_contains "$run: $show shows $text" "$text" "$("$show" "$run")"
  return 1
}

# wait_file FILE: polls until FILE holds something (about 5 s at most).
wait_file() {
  local i
  for ((i = 0; i < 250; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.02
  done
  return 1
}
