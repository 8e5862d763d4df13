#!/usr/bin/env bash
# Field files that are not regular files fail at once instead of hanging;
# answers that cannot be written make the action fail.
source "$(dirname "$0")/lib.sh"

conf=/etc/brindle/fileserver.conf
dir=/etc/brindle/fileserver.d
run_module share-add data /srv/data smb
expect_rc "share-add data" 0

# tmodule ARGS...: the module under a deadline; 124 means it hung.
tmodule() {
  RC=0
  timeout 10 "$MODULE" "$@" >"$T/out" 2>"$T/err" </dev/null || RC=$?
  _slurp ERR "$T/err"
}

# --- field files that are not regular files --------------------------------
mv $conf "$T/conf"
mkfifo $conf
for action in status shares "share data" apply; do
  # shellcheck disable=SC2086
  tmodule $action
  expect_rc "FIFO as main file: $action" 1
  expect_eq "FIFO as main file: $action: message" "$conf: not a regular file
" "$ERR"
done
rm $conf
ln -s /dev/zero $conf
tmodule status
expect_eq "link to a device as main file" "$conf: not a regular file
" "$ERR"
rm $conf
mv "$T/conf" $conf

mkfifo $dir/pipe.share
tmodule state
expect_eq "FIFO as share file" "$dir/pipe.share: not a regular file
" "$ERR"
tmodule share-add other /srv/other smb
expect_eq "FIFO as share file: changing action" "$dir/pipe.share: not a regular file
" "$ERR"
rm $dir/pipe.share
tmodule state
expect_rc "regular files again" 0

# --- answers written to a full or closed standard output -------------------
while IFS= read -r action; do
  RC=0
  # shellcheck disable=SC2086
  "$MODULE" $action >/dev/full 2>"$T/err" || RC=$?
  _slurp ERR "$T/err"
  expect_rc "$action to /dev/full" 1
  expect_eq "$action to /dev/full: message" "write standard output: no space left on device
" "$ERR"
done <<'ACTIONS'
help
lists
options
status
state
settings
toggles protocols
setting-choices workgroup
shares
share data
users
groups
connections
ACTIONS
RC=0
"$MODULE" settings >&- 2>"$T/err" || RC=$?
expect_rc "settings to a closed standard output" 1
expect_contains "closed standard output: message" "write standard output" "$(cat "$T/err")"
run_module state
expect_rc "state to a working standard output" 0

finish
