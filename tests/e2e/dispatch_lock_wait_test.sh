# A changing action kept waiting for the module lock says, after a second,
# whom it waits for: the holder's process id and action, which the holder
# writes into the lock file. It then keeps waiting and runs once freed.
source "$(dirname "$0")/lib.sh"

lock=/run/brindle/fileserver.lock
share_file data PATH=/srv/data SMB=yes
"$MODULE" setting workgroup HOME

# The holder: a real apply, held inside the firewall module it runs.
mkdir -p "$T/lib/modules/firewall"
cat >"$T/lib/modules/firewall/module" <<SCRIPT
#!/bin/sh
touch $T/held
while [ ! -e $T/go ]; do sleep 0.05; done
SCRIPT
chmod 0755 "$T/lib/modules/firewall/module"
BRINDLE_LIB=$T/lib "$MODULE" apply >"$T/holder.out" 2>&1 &
holder=$!
wait_until [ -e "$T/held" ] || _fail "the holder never reached the firewall module"
expect_eq "the holder's note in the lock file" "$holder \"apply\"" "$(cat $lock)"

"$MODULE" setting recycle no 2>"$T/waiter.err" &
waiter=$!
wait_until grep -q . "$T/waiter.err" || _fail "the waiter never spoke"
expect_eq "one line naming the holder" "waiting for the module lock, held by process $holder running \"apply\"" \
  "$(cat "$T/waiter.err")"
expect_eq "the waiter keeps waiting" yes "$(kill -0 "$waiter" 2>/dev/null && echo yes || echo no)"
touch "$T/go"
rc=0; wait "$holder" || rc=$?
expect_eq "the holder ends well" 0 "$rc"
rc=0; wait "$waiter" || rc=$?
expect_eq "the waiter runs once freed" 0 "$rc"
expect_eq "still one line" 1 "$(wc -l <"$T/waiter.err")"
expect_contains "the waiter's change is made" 'RECYCLE="no"' "$(cat /etc/brindle/fileserver.conf)"
expect_eq "a released lock names nobody" "" "$(cat $lock)"

# A holder other than the module (or a note left by a killed holder): the
# waiter cannot name it.
true &
dead=$!
wait "$dead"
printf '%s "apply"\n' "$dead" >$lock
rm -f "$T/held" "$T/go" "$T/waiter.err"
( flock $lock sh -c "touch $T/held; while [ ! -e $T/go ]; do sleep 0.05; done" ) &
outsider=$!
wait_until [ -e "$T/held" ]
"$MODULE" setting recycle yes 2>"$T/waiter.err" &
waiter=$!
wait_until grep -q . "$T/waiter.err" || _fail "the waiter never spoke"
expect_eq "a stale note is not believed" "waiting for the module lock, held by another process" \
  "$(cat "$T/waiter.err")"
touch "$T/go"
wait "$outsider"
rc=0; wait "$waiter" || rc=$?
expect_eq "then the waiter runs" 0 "$rc"

# A quick action that finds the lock free prints nothing.
run_module setting recycle no
expect_eq "no line without waiting" "" "$ERR"

finish
