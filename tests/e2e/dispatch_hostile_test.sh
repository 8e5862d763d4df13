# Local users cannot block or steer the module: the lock file and folder are
# closed to them, loose configuration files are refused with the command that
# fixes them, and temporary files of killed runs are cleared under the lock.
source "$(dirname "$0")/lib.sh"

lock=/run/brindle/fileserver.lock
conf=/etc/brindle/fileserver.conf
share_file data PATH=/srv/data SMB=yes
"$MODULE" setting workgroup HOME

# --- the lock ---------------------------------------------------------------
chmod 0644 $lock
run_module setting recycle no
expect_rc "a lock file open to others is taken" 0
expect_eq "and closed to them" "600 root" "$(stat -c '%a %U' $lock)"
expect_eq "a user cannot open it to hold the lock" refused "$(as_user nobody flock -s $lock true 2>/dev/null && echo held || echo refused)"

while IFS='~' read -r desc setup undo message; do
  eval "$setup"
  run_module setting recycle yes
  eval "$undo"
  expect_rc "$desc" 1
  expect_eq "$desc: message" "$message
" "$ERR"
done <<CASES
lock file of another user~chown nobody $lock~chown root $lock~$lock is not owned by root; remove it: rm $lock
lock folder open to all~chmod 0777 /run/brindle~chmod 0755 /run/brindle~/run/brindle is writable by others than root; fix it with: chmod go-w /run/brindle
lock folder of another user~chown nobody /run/brindle~chown root /run/brindle~/run/brindle is not owned by root; fix it with: chown root:root /run/brindle
CASES

# --- loose configuration files ---------------------------------------------
share=/etc/brindle/fileserver.d/data.share
while IFS='~' read -r desc setup undo message; do
  for action in status "setting recycle no"; do
    eval "$setup"
    # shellcheck disable=SC2086
    run_module $action
    eval "$undo"
    expect_rc "$desc ($action)" 1
    expect_eq "$desc ($action): message" "$message
" "$ERR"
  done
done <<CASES
main file writable by its group~chmod 0664 $conf~chmod 0644 $conf~$conf is writable by others than root; fix it with: chmod go-w $conf
main file of another user~chown nobody $conf~chown root $conf~$conf is not owned by root; fix it with: chown root:root $conf
share file writable by all~chmod 0666 $share~chmod 0644 $share~$share is writable by others than root; fix it with: chmod go-w $share
share file of another user~chown nobody $share~chown root $share~$share is not owned by root; fix it with: chown root:root $share
share folder writable by all~chmod 0777 /etc/brindle/fileserver.d~chmod 0755 /etc/brindle/fileserver.d~/etc/brindle/fileserver.d is writable by others than root; fix it with: chmod go-w /etc/brindle/fileserver.d
configuration folder of another user~chown nobody /etc/brindle~chown root /etc/brindle~/etc/brindle is not owned by root; fix it with: chown root:root /etc/brindle
CASES
run_module status
expect_rc "fixed files load again" 0

# --- debris of killed runs --------------------------------------------------
true &
dead=$!
wait "$dead"
stale=(/etc/samba/.brindle-smb-$dead-aaaaaaaaaaaa /etc/brindle/.brindle-fileserver-$dead-bbbbbbbbbbbb
  /etc/brindle/fileserver.d/.brindle-fileserver-$dead-cccccccccccc /etc/exports.d/.brindle-fileserver-$dead-dddddddddddd
  /etc/nfs.conf.d/.brindle-fileserver-$dead-eeeeeeeeeeee /etc/brindle/firewall.d/.brindle-fileserver-$dead-ffffffffffff)
kept=(/etc/samba/.brindle-smb-$$-gggggggggggg /etc/samba/.brindle-smb-oldstyle0000 /etc/samba/.brindle-smb-notes)
mkdir -p /etc/exports.d /etc/nfs.conf.d /etc/brindle/firewall.d
for f in "${stale[@]}" "${kept[@]}"; do printf 'partial' >"$f"; done
run_module status
expect_eq "reports leave temporary files alone" "${#stale[@]}" "$(ls "${stale[@]}" 2>/dev/null | wc -l)"
run_module apply
expect_rc "apply with debris" 0
expect_eq "temporary files of ended runs removed" "" "$(ls "${stale[@]}" 2>/dev/null)"
expect_eq "others kept" "${#kept[@]}" "$(ls "${kept[@]}" | wc -l)"

finish
