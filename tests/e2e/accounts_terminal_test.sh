#!/usr/bin/env bash
# Password entry on a real terminal (a tmux pane): prompts on the terminal,
# nothing echoed, echo on again afterwards, also after a mismatch.
source "$(dirname "$0")/lib.sh"

export TMUX_TMPDIR=$T
tmx() { tmux -L brindle-accounts -f /dev/null "$@"; }
screen() { tmx capture-pane -p -t main; }

# wait_for TEXT: waits until the pane shows TEXT.
wait_for() {
  local want=${1% }
  local i
  for i in $(seq 100); do
    [[ "$(screen)" == *"$want"* ]] && return 0
    sleep 0.1
  done
  _fail "terminal never showed $(printf '%q' "$1")"
  screen | sed 's/^/    /' >&2
  return 1
}

# wait_done: waits until a command line has ended, its last output printed
# and the shell's prompt back on the last line.
wait_done() {
  local i
  for i in $(seq 100); do
    [[ "$(screen | sed '/^$/d' | tail -n 1)" == '$' ]] && [[ "$(screen)" == *$'\nrc='* ]] && return 0
    sleep 0.1
  done
  _fail "the command line never ended"
  screen | sed 's/^/    /' >&2
  return 1
}

# type_line TEXT: types TEXT and Enter into the pane.
type_line() { tmx send-keys -t main -l "$1" && tmx send-keys -t main Enter; }

# command_line TEXT: clears the pane, then types TEXT as a shell command.
command_line() {
  type_line clear
  local i
  for i in $(seq 100); do
    [ "$(screen | sed '/^$/d')" == '$' ] && break
    sleep 0.1
  done
  type_line "$1"
}

# at_prompt TEXT: waits for a prompt and checks that the cursor stands right
# after it (the trailing space printed, nothing else).
at_prompt() {
  wait_for "$1" || return 1
  expect_eq "cursor after $(printf '%q' "$1")" "${#1}" "$(tmx display -p -t main '#{cursor_x}')"
}

tmx new-session -d -s main -x 200 -y 40 "env -i PATH=$PATH TERM=screen PS1='$ ' bash --norc --noprofile"
wait_for '$'
command_line "$MODULE user-add ann; echo rc=\$?"
at_prompt "New Samba password: "
type_line "secret12"
at_prompt "Repeat: "
type_line "secret12"
wait_done
expect_eq "user-add on a terminal" "\$ $MODULE user-add ann; echo rc=\$?
New Samba password:
Repeat:
rc=0
\$" "$(screen | sed '/^$/d')"
expect_not_contains "user-add: password not echoed" "secret12" "$(screen)"

# The password reached Samba as typed: its hash equals that of a reference
# account given the same password by smbpasswd itself.
useradd -M ref
printf 'secret12\nsecret12\n' | smbpasswd -s -a ref >/dev/null
nt_hash() { pdbedit -L -w -u "$1" | cut -d: -f4; }
expect_eq "password stored as typed" "$(nt_hash ref)" "$(nt_hash ann)"

command_line "$MODULE user-passwd ann; echo rc=\$?; stty -a | grep -o -- '[-]*echo ' | head -1"
at_prompt "New Samba password: "
type_line "secret12"
at_prompt "Repeat: "
type_line "secret13"
wait_done
expect_eq "mismatch on a terminal" "\$ $MODULE user-passwd ann; echo rc=\$?; stty -a | grep -o -- '[-]*echo ' | head -1
New Samba password:
Repeat:
passwords must match and contain at least 8 characters
rc=1
echo
\$" "$(screen | sed '/^$/d')"
expect_not_contains "mismatch: nothing echoed" "secret1" "$(screen)"
expect_eq "mismatch: password unchanged" "$(nt_hash ref)" "$(nt_hash ann)"

# A short password on a terminal: the same message, echo back on.
command_line "$MODULE user-passwd ann; echo rc=\$?; stty -a | grep -o -- '[-]*echo ' | head -1"
at_prompt "New Samba password: "
type_line "short"
at_prompt "Repeat: "
type_line "short"
wait_done
expect_contains "short password" $'passwords must match and contain at least 8 characters\nrc=1\necho\n' "$(screen | sed '/^$/d')"

# A new password typed on the terminal replaces the old one.
command_line "$MODULE user-passwd ann; echo rc=\$?"
at_prompt "New Samba password: "
type_line "другой пароль"
at_prompt "Repeat: "
type_line "другой пароль"
wait_done
expect_contains "user-passwd on a terminal" "rc=0" "$(screen)"
printf 'другой пароль\nдругой пароль\n' | smbpasswd -s ref >/dev/null
expect_eq "new password stored" "$(nt_hash ref)" "$(nt_hash ann)"

tmx kill-server
finish
