#!/usr/bin/env bash
# The interactive dialogs on a real terminal: tmux runs "module dialog ...",
# keys go in with send-keys, the screen comes back with capture-pane, and the
# result is checked in the files, the accounts and a running smbd.
source "$(dirname "$0")/lib.sh"

export LC_ALL=C.UTF-8 TMUX_TMPDIR=$T
# Each run gets a server on its own socket: killing the only session of a
# server makes it exit, and a new session started on the same socket while it
# is still exiting fails with "server exited unexpectedly".
# fd 3 stays out of tmux: a server started while fd 3 holds the fifo of the
# smbclient session below would keep that client from ever ending.
RUNS=0
tm() { tmux -L "brindle-dialog-$RUNS" -f /dev/null "$@" 3>&-; }
trap 'tm kill-server 2>/dev/null' EXIT

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
dir=/etc/brindle/fileserver.d
start_smbd || { _fail "smbd did not start"; finish; }

# The pane's command: the terminal modes before and after, the dialog with its
# standard error both on the terminal (password prompts) and in a file, and
# the exit status, written last.
cat >"$T/run.sh" <<'EOF'
set -u
out=$1
shift
stty -a >"$out/before"
echo "before the dialog"
{ "$MODULE" dialog "$@" 2>&1 1>&3 3>&- | tee "$out/err" >&2; } 3>&1
rc=${PIPESTATUS[0]}
stty -a >"$out/after"
echo "$rc" >"$out/rc"
exec sleep 600
EOF

# open NAME: starts "module dialog NAME" in a fresh 100x30 pane, on a server
# of its own.
open() {
  tm kill-server 2>/dev/null
  rm -f "$T/rc" "$T/err"
  RUNS=$((RUNS + 1))
  tm new-session -d -s d -x 100 -y 30 bash "$T/run.sh" "$T" "$1"
}
screen() { tm capture-pane -p -t d; }
# The labels of the list rows on the screen, one a line.
labels() { screen | sed -nE 's/^  │ (▸| ) (.*[^ ]) *│$/\2/p'; }
keys() { tm send-keys -t d "$@"; }
type_text() { tm send-keys -t d -l -- "$1"; }

# wait_for TEXT: polls the screen until it shows TEXT (about 5 s at most).
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(screen) == *"$1"* ]] && return 0
    sleep 0.05
  done
  _fail "run $RUNS: screen never showed $(printf '%q' "$1")"
  screen | sed 's/^/    /' >&2
  return 1
}

# done_dialog: waits for the dialog to end, sets RC and ERR, and checks that
# the terminal is back as it was: main screen, cursor shown, same modes.
done_dialog() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$T/rc" ] && break
    sleep 0.05
  done
  RC=$(cat "$T/rc" 2>/dev/null || echo "never ended")
  _slurp ERR "$T/err"
  expect_eq "run $RUNS: main screen and cursor back" "0 1" "$(tm display -p -t d '#{alternate_on} #{cursor_flag}')"
  expect_eq "run $RUNS: terminal modes restored" "$(cat "$T/before")" "$(cat "$T/after")"
}

# state: everything a dialog could change, to compare byte for byte.
state() {
  find /etc/brindle /etc/samba /etc/exports.d /srv -printf '%p %m %U %G\n' 2>/dev/null | sort
  find /etc/brindle /etc/samba /etc/exports.d -type f -exec md5sum {} + 2>/dev/null | sort
  md5sum /etc/passwd /etc/group /etc/shadow /etc/gshadow "$SANDBOX_STATE/systemctl.log" 2>/dev/null
  pdbedit -L 2>/dev/null | sort
}

# --- names: no terminal needed, the name is checked first ----------------
for name in user "" Shares; do
  run_module dialog ${name:+"$name"}
  expect_rc "dialog \"$name\"" 1
  expect_eq "dialog \"$name\": message" "unknown dialog \"$name\"
" "$ERR"
done

# --- no terminal: a view that cannot start is an error, and nothing changes
before=$(state)
for name in shares users groups connections; do
  RC=0
  ERR=$("$MODULE" dialog "$name" </dev/null 2>&1 >/dev/null) || RC=$?
  expect_eq "dialog $name without a terminal" "1 standard output must be a terminal" "$RC $ERR"
done
expect_eq "no terminal: nothing changed" "$before" "$(state)"

# --- shares: add through the menus and inputs ----------------------------
open shares
wait_for "Arrows select"
expect_eq "only the add item without shares" "Add a share" "$(labels)"
keys Enter
wait_for "╭─ Share name"
type_text media
keys Enter
wait_for "╭─ Absolute path"
expect_contains "path prefilled" "│ /srv/share/media " "$(screen)"
type_text 2
wait_for "/srv/share/media2"
keys BSpace Enter
wait_for "╭─ Protocol"
expect_eq "protocol menu" "Samba and NFS
Samba
NFS" "$(labels)"
keys Down Enter
done_dialog
expect_rc "share added" 0
expect_eq "share file" '# Managed by brindle-fileserver
PATH="/srv/share/media"
SMB="yes"
NFS="no"
GUEST="no"
BROWSEABLE="yes"
NFS_SQUASH="root"' "$(cat $dir/media.share)"
expect_eq "folder made" "2770" "$(stat -c %a /srv/share/media)"
conf=$(testparm -s 2>&1)
expect_eq "testparm accepts the result" "0" "$(testparm -s >/dev/null 2>&1; echo $?)"
expect_contains "testparm shows the share" "[media]" "$conf"
expect_contains "with its folder" "path = /srv/share/media" "$conf"

# --- shares: set nfs-clients, see it as the label next time ---------------
open shares
wait_for "/srv/share/media"
expect_eq "shares menu lists the folder" "Add a share
/srv/share/media" "$(labels)"
keys j Enter
wait_for "╭─ Share: media"
expect_eq "share menu: current values in key order" "Remove this share
(empty)
yes
no
(empty)
(empty)
no
yes
(empty)
root
(empty)
(empty)
(empty)
(empty)" "$(labels)"
keys j j j j j j j j k j Enter
wait_for "╭─ Set nfs-clients"
type_text "192.0.2.0/24:rw 198.51.100.7"
keys Enter
done_dialog
expect_rc "nfs-clients set" 0
expect_eq "both entries in one value" 'NFS_CLIENTS="192.0.2.0/24:rw 198.51.100.7"' "$(grep NFS_CLIENTS $dir/media.share)"

open shares
wait_for "/srv/share/media"
keys Down Enter
wait_for "╭─ Share: media"
expect_eq "the new value is the row's label" "192.0.2.0/24:rw 198.51.100.7" "$(labels | sed -n 9p)"
keys Down Down Down Down Down Down Down Down Enter
wait_for "╭─ Set nfs-clients"
expect_contains "input starts with the current value" "│ 192.0.2.0/24:rw 198.51.100.7 " "$(screen)"
keys C-u
type_text "10.1.0.0/16:ro"
keys Enter
done_dialog
expect_rc "nfs-clients replaced" 0
expect_eq "Ctrl-U cleared the old value" 'NFS_CLIENTS="10.1.0.0/16:ro"' "$(grep NFS_CLIENTS $dir/media.share)"

# --- shares: remove, answering No and then Yes ----------------------------
# remove_media [KEYS]: chooses "Remove this share" of media and answers the
# confirmation with KEYS then Enter (No is selected first).
remove_media() {
  open shares
  wait_for "/srv/share/media"
  keys Down Enter
  wait_for "Remove this share"
  keys Enter
  wait_for "Remove the share media? The folder and its files remain."
  keys "$@" Enter
  done_dialog
}
before=$(state)
remove_media
expect_rc "remove answered No" 0
expect_eq "remove answered No: nothing changed" "$before" "$(state)"
remove_media Right
expect_rc "remove answered Yes" 0
expect_eq "share file gone" "" "$(ls $dir)"
expect_not_contains "testparm no longer shows the share" "[media]" "$(testparm -s 2>/dev/null)"
expect_eq "folder kept" "2770" "$(stat -c %a /srv/share/media)"

# --- an action's error comes back as the module's error -------------------
open shares
wait_for "Add a share"
keys Enter
wait_for "╭─ Share name"
type_text -bad
keys Enter
wait_for "/srv/share/-bad"
keys Enter
wait_for "╭─ Protocol"
keys Enter
done_dialog
expect_rc "invalid share name" 1
expect_eq "the action's message on standard error" "invalid share name
" "$ERR"
expect_contains "message printed on the restored screen" "before the dialog" "$(screen)"
[ -e /srv/share/-bad ] && _fail "folder of the refused share made"
modes=$(tr ' ;' '\n\n' <"$T/after")
expect_eq "echo and canonical mode on" "echo icanon" "$(grep -xE 'echo|icanon' <<<"$modes" | sort | tr '\n' ' ' | sed 's/ $//')"

# --- users: add with the password typed on the plain terminal -------------
run_module share-add docs /srv/docs smb
open users
wait_for "Remove Samba access"
expect_eq "users menu" "Add
Enable Samba for an existing user
Change Samba password
Remove Samba access" "$(labels)"
keys Enter
wait_for "╭─ Account name"
type_text ann
keys Enter
wait_for "New Samba password:"
expect_eq "prompt on the main screen" "0" "$(tm display -p -t d '#{alternate_on}')"
type_text annpass11
keys Enter
wait_for "Repeat:"
type_text annpass11
keys Enter
done_dialog
expect_rc "user added" 0
expect_eq "prompts on the terminal" "before the dialog
New Samba password:
Repeat:" "$(screen | sed '/^$/d')"
run_module share docs set write ann
smb() { smbclient //127.0.0.1/docs -U "ann%annpass11" -c ls 2>&1; }
expect_contains "ann logs in with the typed password" "blocks of size" "$(smb)"

# --- groups: add, member add and remove, remove answered No ---------------
open groups
wait_for "Change group membership"
keys Enter
wait_for "╭─ Account name"
type_text team
keys Enter
done_dialog
expect_rc "group added" 0
expect_eq "group made" "share-team" "$(getent group share-team | cut -d: -f1)"

# membership CHANGE-KEYS EXPECTED-MEMBERS
membership() {
  open groups
  wait_for "Change group membership"
  keys Down Down Enter
  wait_for "╭─ Account name"
  type_text team
  keys Enter
  wait_for "╭─ Membership"
  keys "$1" Enter
  wait_for "╭─ User name"
  type_text ann
  keys Enter
  done_dialog
  expect_rc "member change $1" 0
  expect_eq "members after $1" "$2" "$(getent group share-team | cut -d: -f4)"
}
membership Up ann   # Up stays on "Add user"
membership Down ""

before=$(state)
open groups
wait_for "Change group membership"
keys Down Enter
wait_for "╭─ Account name"
type_text team
keys Enter
wait_for "Remove access for team?"
keys Enter
done_dialog
expect_rc "group remove answered No" 0
expect_eq "group remove answered No: nothing changed" "$before" "$(state)"

# --- connections: a live session, then no protocol -----------------------
mkfifo "$T/fifo"
smbclient //127.0.0.1/docs -U "ann%annpass11" <"$T/fifo" >/dev/null 2>&1 &
client=$!
exec 3>"$T/fifo"
echo ls >&3
for _ in $(seq 50); do smbstatus -b 2>/dev/null | grep -q 127.0.0.1 && break; sleep 0.1; done
open connections
wait_for "╭─ Connections"
wait_for "Samba:"
expect_eq "the open session: ann from 127.0.0.1" "1" "$(screen | grep -cE '│ +[0-9]+ +ann +ann +127\.0\.0\.1 ')"
keys Escape
done_dialog
expect_rc "connections closed" 0
exec 3>&-
wait "$client" 2>/dev/null

cp /etc/brindle/fileserver.conf "$T/conf"
printf '# Managed by brindle-fileserver\nPROTOCOLS="none"\n' >/etc/brindle/fileserver.conf
open connections
wait_for "No connections"
keys Enter
done_dialog
expect_rc "no connections" 0
cp "$T/conf" /etc/brindle/fileserver.conf

# --- users: remove after confirming --------------------------------------
open users
wait_for "Remove Samba access"
keys Down Down Down Enter
wait_for "╭─ Account name"
type_text ann
keys Enter
wait_for "Remove access for ann?"
keys Tab Enter
done_dialog
expect_rc "user removed" 0
expect_contains "ann can no longer log in" "NT_STATUS_LOGON_FAILURE" "$(smb)"
expect_eq "no Samba account left" "" "$(pdbedit -L 2>/dev/null | grep '^ann:')"

# --- Esc in the first menu changes nothing -------------------------------
for name in shares users groups; do
  before=$(state)
  open "$name"
  wait_for "Esc Cancel"
  keys Escape
  done_dialog
  expect_rc "Esc in $name" 0
  expect_eq "Esc in $name: no message" "" "$ERR"
  expect_eq "Esc in $name: nothing changed" "$before" "$(state)"
done

stop_smbd
finish
