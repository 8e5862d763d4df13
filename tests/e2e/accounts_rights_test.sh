#!/usr/bin/env bash
# Removing a user or a group takes away every right it had: through Samba,
# through the sharing groups and on disk, also when the last step (userdel,
# groupdel) is refused. A numeric id never reaches the folder entries.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }
cd "$T"
echo "from the client" >hello.txt

# step ARGS...: a set-up action that must succeed; a password comes from $PW.
step() {
  printf '%s\n' "${PW:-}" | "$MODULE" "$@" >"$T/out" 2>&1 || _fail "$* failed: $(cat "$T/out")"
}
PW=annpass11 step user-add ann
PW=carlpass1 step user-add carl
useradd -M -c "Eve Example" eve
PW=evepass11 step user-enable eve
step group-add team
for u in ann carl eve; do step group-member team add "$u"; done
step group-member fileshare add eve
step share-add docs /srv/docs smb
step share docs set write ann
step share docs set read eve
step share-add team /srv/team smb
step share team set write @share-team
step share-add common /srv/common smb
step share common set read @fileshare

# rights USER: what the user can do in each share folder on disk, r and w.
rights() {
  local sh out=""
  for sh in docs team common; do
    out+="$sh:$(as_user "$1" ls "/srv/$sh" >/dev/null 2>&1 && echo r || echo -)"
    out+="$(as_user "$1" sh -c "echo x >/srv/$sh/.probe-$1-\$\$" 2>/dev/null && echo w || echo -) "
  done
  echo "${out% }"
}
# traces NAME KIND: share files, Samba configuration and folder entries
# (KIND user or group) that still name NAME.
traces() {
  grep -lw -- "$1" /etc/brindle/fileserver.d/*.share /etc/samba/brindle-shares.conf
  getfacl -R -p /srv/docs /srv/team /srv/common 2>/dev/null | grep -E "^(default:)?$2:$1:" | sort -u
}
smb() { smbclient "//127.0.0.1/$1" -U "$2" -c "$3" 2>&1; }

expect_eq "rights before" "docs:rw team:rw common:r- | docs:-- team:rw common:r- | docs:r- team:rw common:r-" \
  "$(rights ann) | $(rights carl) | $(rights eve)"

# --- a system user: its groups go with its share rights ---------------------
run_module user-remove eve
expect_rc "user-remove eve" 0
expect_eq "eve has no right left" "docs:-- team:-- common:--" "$(rights eve)"
expect_eq "nothing names eve" "" "$(traces eve user)"
expect_eq "eve is in no sharing group" "eve" "$(id -Gn eve)"
expect_contains "her system account stays" "eve:x:" "$(getent passwd eve)"
expect_contains "eve cannot log in" "NT_STATUS_LOGON_FAILURE" "$(smb team eve%evepass11 ls)"

# --- userdel refuses while a process of the user runs ------------------------
setpriv --reuid=ann --regid="$(id -g ann)" --init-groups --reset-env -- sleep 600 &
held=$!
held_as_ann() { [ "$(stat -c %U "/proc/$held" 2>/dev/null)" = ann ]; }
for _ in $(seq 100); do held_as_ann && break; sleep 0.1; done
run_module user-remove ann
expect_rc "user-remove ann while in use" 1
expect_contains "userdel's refusal is shown" "userdel: exit status 8: userdel: user ann is currently used by process $held" "$ERR"
expect_eq "ann has no right left" "docs:-- team:-- common:--" "$(rights ann)"
expect_eq "nothing names ann" "" "$(traces ann user)"
expect_eq "ann is in no sharing group" "ann" "$(id -Gn ann)"
expect_contains "ann cannot log in" "NT_STATUS_LOGON_FAILURE" "$(smb docs ann%annpass11 ls)"
kill "$held"
wait "$held" 2>/dev/null
run_module user-remove ann
expect_rc "user-remove ann again" 0
expect_eq "ann is gone" "" "$(getent passwd ann)"

# --- groupdel refuses the primary group of a user ----------------------------
useradd -M -g share-team gus
expect_contains "carl writes through the group" "putting file hello.txt" "$(smb team carl%carlpass1 'put hello.txt c.txt')"
run_module group-remove team
expect_rc "group-remove team while in use" 1
expect_eq "groupdel's refusal is shown" $'groupdel: exit status 8: groupdel: cannot remove the primary group of user \'gus\'\n' "$ERR"
expect_eq "the group grants nothing" "docs:-- team:-- common:r-" "$(rights carl)"
expect_eq "nothing names the group" "" "$(traces share-team group)"
expect_contains "nor through Samba" "NT_STATUS_ACCESS_DENIED" "$(smb team carl%carlpass1 'put hello.txt d.txt')"
userdel gus
run_module group-remove team
expect_rc "group-remove team again" 0
expect_eq "the group is gone" "" "$(getent group share-team)"

# --- a share file that cannot be rewritten ---------------------------------
# Shares are rewritten in name order; team.share, a mount point, cannot be
# replaced. docs, rewritten before it, must no longer grant carl anything.
step share docs set read carl
step share team set read carl
mount --bind /etc/brindle/fileserver.d/team.share /etc/brindle/fileserver.d/team.share
run_module user-remove carl
umount /etc/brindle/fileserver.d/team.share
expect_rc "user-remove carl with a share file in use" 1
expect_contains "the write error is shown" "team.share" "$ERR"
expect_eq "disk follows the share files" "docs:-- team:r- common:--" "$(rights carl)"
expect_eq "docs.share no longer names carl" "/etc/brindle/fileserver.d/team.share
/etc/samba/brindle-shares.conf" "$(traces carl user | grep -v ':carl:')"
expect_eq "nor does its Samba section" "" "$(sed -n '/^\[docs\]/,/^\[/p' /etc/samba/brindle-shares.conf | grep -w carl)"
expect_eq "nor its folder entries" "" "$(getfacl -R -p /srv/docs 2>/dev/null | grep ':carl:')"
run_module user-remove carl
expect_rc "user-remove carl again" 0
expect_eq "carl is gone" "" "$(getent passwd carl)"

# --- a numeric id written into a share file by hand --------------------------
useradd -M dan
dan_id=$(id -u dan)
sed -i "s/^WRITE=.*/WRITE=\"$dan_id\"/" /etc/brindle/fileserver.d/docs.share
run_module apply
expect_rc "apply with a numeric id" 1
expect_eq "apply names it" "invalid principal \"$dan_id\" in share docs"$'\n' "$ERR"
expect_eq "only the share file names it" "/etc/brindle/fileserver.d/docs.share" \
  "$(traces "$dan_id" user)$(traces dan user)"
expect_eq "dan cannot write through his uid" "docs:-- team:-- common:--" "$(rights dan)"

finish
