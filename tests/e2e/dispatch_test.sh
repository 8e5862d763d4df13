#!/usr/bin/env bash
# Entry point, dispatcher, lock policy and the settings load, run as the
# installed module would be.
source "$(dirname "$0")/lib.sh"

as_nobody() { RC=0; as_user nobody "$MODULE" "$@" >"$T/out" 2>"$T/err" || RC=$?; _slurp OUT "$T/out"; _slurp ERR "$T/err"; }

# Immediate answers.
usage=$(cat "$TESTS_DIR/e2e/fixtures/usage.txt"; printf x)
usage=${usage%x}
for word in help -h --help; do
  run_module "$word"
  expect_eq "$word prints the usage text" "$usage" "$OUT"
done
expect_eq "usage size" 3154 "$(wc -c < "$T/out")"
as_nobody help
expect_eq "help as non-root" "$usage" "$OUT"
run_module lists
expect_eq lists $'protocols\tProtocols (Samba, NFS)\n' "$OUT"
run_module options
expect_eq options $'fileserver\tSamba and NFS file server\n' "$OUT"

# The lock policy: read-only actions run for anybody; others need root,
# known or not.
for args in "status" "state" "settings" "toggles protocols" "setting-choices smb-min" "shares" "share x" \
  "share x show" "users" "groups" "connections" "check" "access x y" "status extra words"; do
  read -ra words <<<"$args"
  as_nobody "${words[@]}"
  expect_not_contains "$args needs no root" "must be run as root" "$ERR"
done
for args in "share x set" "share x set guest read" "share-add" "share-remove x" "setting" "set protocols" "set" \
  "start" "stop" "enable" "disable" "restart" "apply" "user-add x" "group-member" "Status" "frobnicate"; do
  read -ra words <<<"$args"
  as_nobody "${words[@]}"
  expect_eq "$args needs root" $'this action must be run as root\n' "$ERR"
  expect_rc "$args fails" 1
  expect_eq "$args prints nothing" "" "$OUT"
done
as_nobody
expect_not_contains "no arguments is status" "must be run as root" "$ERR"

run_module Status
expect_eq "unknown word for root" $'unknown action "Status"; see brindle fileserver help\n' "$ERR"
run_module toggles
expect_eq "toggles without protocols" $'expected protocols\n' "$ERR"
as_nobody toggles
expect_eq "toggles without protocols as non-root" $'expected protocols\n' "$ERR"
run_module toggles protocols
expect_eq "toggles rows" $'smb\tSamba (445)\ton\nnfs\tNFS (2049)\ton\n' "$OUT"
run_module setting-choices smb-min
expect_eq "choices of smb-min" $'SMB2\tRecommended\nSMB3\tSMB 3 only\n' "$OUT"
run_module setting-choices server-name
expect_eq "server name defaults to the host name before its first dot" $'nas\tthe host name\n' "$OUT"
run_module setting-choices
expect_eq "setting-choices without id" $'unknown setting ""\n' "$ERR"
run_module setting-choices Workgroup
expect_eq "setting-choices is exact" $'unknown setting "Workgroup"\n' "$ERR"
[ -d /run/brindle ] && expect_eq "lock directory mode" 755 "$(stat -c %a /run/brindle)"
[ -e /run/brindle/fileserver.lock ] && expect_eq "lock file mode" 600 "$(stat -c %a /run/brindle/fileserver.lock)"

mkdir -p /etc/brindle
printf 'PROTOCOLS="none"\n' > /etc/brindle/fileserver.conf
run_module toggles protocols
expect_eq "no protocol enabled" $'smb\tSamba (445)\toff\nnfs\tNFS (2049)\toff\n' "$OUT"
printf 'PROTOCOLS="nfs"\nSERVER_NAME="files-1"\n' > /etc/brindle/fileserver.conf
run_module toggles protocols
expect_eq "nfs only" $'smb\tSamba (445)\toff\nnfs\tNFS (2049)\ton\n' "$OUT"
run_module setting-choices server-name
expect_eq "stored server name" $'files-1\tthe host name\n' "$OUT"

# A damaged configuration stops every action that loads it, not the answers.
printf 'WORKGROUP="A"B"\n' > /etc/brindle/fileserver.conf
run_module status
expect_eq "damaged main file" $'/etc/brindle/fileserver.conf: invalid WORKGROUP value\n' "$ERR"
expect_rc "damaged main file fails" 1
run_module help
expect_eq "help with a damaged file" "$usage" "$OUT"
run_module lists
expect_rc "lists with a damaged file" 0
rm /etc/brindle/fileserver.conf
mkdir -p /etc/brindle/fileserver.d
touch /etc/brindle/fileserver.d/-old.share
run_module toggles protocols
expect_eq "bad share file name" $'invalid share name "-old"\n' "$ERR"
rm /etc/brindle/fileserver.d/-old.share

# The base name chooses the role.
mkdir -p "$T/x"
ln -s "$MODULE" "$T/x/module2"
RC=0; "$T/x/module2" help >/dev/null 2>"$T/err" || RC=$?
expect_eq "module2 offers the auxiliary commands" "invalid fileserver configuration command" "$(cat "$T/err")"
for text in 10.0.0.0/24 10.0.0.5/24 10.0.0.5 fe80::1%eth0; do
  run_aux valid-network "$text"
  expect_rc "valid-network accepts $text" 0
  expect_eq "valid-network $text is silent" "" "$OUT$ERR"
done
for text in 10.0.0.0/33 010.0.0.1 10.0.0.0/024; do
  run_aux valid-network "$text"
  expect_rc "valid-network refuses $text" 1
  expect_contains "message names $text" "\"$text\"" "$ERR"
done
run_aux valid-network
expect_eq "valid-network without text" $'invalid fileserver configuration command\n' "$ERR"
run_aux valid-network a b
expect_eq "valid-network with two texts" $'invalid fileserver configuration command\n' "$ERR"

# A second changing action waits for the lock held by the first; status does
# not. The holder keeps the lock until the test says so, and the waiter is
# seen blocked on the lock (a "->" line in /proc/locks) before it is freed.
rm -f "$T/order" "$T/held" "$T/go"
( flock /run/brindle/fileserver.lock sh -c "echo holder >> $T/order; touch $T/held
    while [ ! -e $T/go ]; do sleep 0.05; done; echo released >> $T/order" ) &
holder=$!
wait_until [ -e "$T/held" ]
lock_inode=$(stat -c %i /run/brindle/fileserver.lock)
( "$MODULE" frobnicate 2>/dev/null; echo waiter >> "$T/order" ) &
waiter=$!
wait_until grep -q -- "-> FLOCK.*:$lock_inode " /proc/locks || _fail "the waiter never blocked on the lock"
run_module status
expect_rc "status runs while the lock is held" 0 "$RC"
touch "$T/go"
wait "$holder" "$waiter"
expect_eq "the waiter runs after the release" $'holder\nreleased\nwaiter' "$(cat "$T/order")"

finish
