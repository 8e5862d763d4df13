#!/usr/bin/env bash
# check: a clean configuration gives only ok lines; each deliberate drift
# gives its fail or warn line; check itself changes nothing.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
touch "$SANDBOX_STATE/units/nfs-server.active"
for u in ann bob carl; do useradd -M "$u"; done
# The users named on the Samba share log in with Samba accounts: without one
# their configured right would be dead, and check says so.
for u in ann bob; do printf 'pw123456\npw123456\n' | smbpasswd -s -a "$u" >/dev/null; done
groupadd share-team
usermod -aG share-team ann

run_module share-add docs /srv/docs smb
run_module share docs set read bob
run_module share docs set write 'ann @share-team'
run_module share-add pub /srv/pub smb
run_module share pub set guest read
run_module share-add data /srv/data nfs
run_module share data set nfs-clients '10.0.0.0/24:rw 10.0.0.7'
mkdir -p /srv/docs/sub
echo note >/srv/docs/sub/f.txt
echo hello >/srv/pub/hello.txt
run_module apply
expect_rc "apply" 0

# The levels found: the first word of every line but the summary.
levels() { grep -v '^summary: ' <<<"$OUT" | awk 'NF {print $1}' | sort -u | paste -sd' '; }
# A Samba account whose system account is gone.
orphan_smb_account() { printf 'pw123456\npw123456\n' | smbpasswd -s -a carl >/dev/null && userdel carl; }

snapshot() {
  { getfacl -R -p /srv 2>/dev/null; md5sum /var/lib/nfs/etab /etc/samba/* /etc/exports.d/* 2>/dev/null; exportfs -s; } | md5sum
}
before=$(snapshot)
run_module check
expect_rc "clean check" 0
expect_eq "clean check: only ok lines" "ok" "$(levels)"
expect_contains "the summary" $'\nsummary: ' "$OUT"
expect_contains "smb.conf includes" "ok   file /etc/samba/smb.conf includes both brindle files" "$OUT"
expect_contains "vfs module" "ok   share docs           vfs module recycle present" "$OUT"
expect_contains "exportfs parses the exports" "ok   nfs                  exportfs accepts the generated exports" "$OUT"
expect_contains "live exports" "ok   share data           exportfs -s exports it to every client with its options" "$OUT"
expect_eq "nothing on stderr" "" "$ERR"
run_module check --deep
expect_rc "clean deep check" 0
expect_contains "deep walk" "ok   share docs           all 2 files below hold the entries of the settings" "$OUT"
expect_eq "check changes nothing" "$before" "$(snapshot)"
run_module check --fast
expect_eq "unknown option" $'usage: brindle fileserver check [--deep] [--json]\n' "$ERR"

# --json: the same findings, one JSON array, the same exit status.
# json_lines: the findings of a JSON answer as the text lines would print them.
json_lines() {
  python3 -c '
import json, sys
for f in json.load(sys.stdin):
    print("%-4s %-20s %s" % (f["level"], f["subject"], f["message"]))
    if "share" in f:
        print("  rights", f["share"], "|", f["principal"], "|", f["configured"], "|", f["enforced"])
'
}
run_module check
text=$OUT
run_module check --json
expect_rc "json: clean" 0
expect_eq "json: the same findings" "$(grep -v '^summary: ' <<<"$text")" "$(json_lines <<<"$OUT" | grep -v '^  rights')"
expect_contains "json: a principal's right" "  rights docs | user ann | read and write | read and write" "$(json_lines <<<"$OUT")"
setfacl -m m::rx /srv/docs
run_module check --deep --json
expect_rc "json: a failure" 1
expect_eq "json: the error" $'check: 3 failed\n' "$ERR"
expect_contains "json: the dead right" "  rights docs | user ann | read and write | read only" "$(json_lines <<<"$OUT")"
setfacl -m m::rwx /srv/docs

modules=$(smbd -b | sed -n 's/^ *MODULESDIR: //p')
cp /etc/samba/smb.conf "$T/smb.conf"

# name | drift | a line check must print (extended regular expression) |
# exit status | undo
while IFS='|' read -r name drift want rc undo; do
  [ -n "$name" ] || continue
  eval "$drift"
  run_module check
  if grep -qE -- "$want" <<<"$OUT"; then _pass; else _fail "$name: no line matching $want"; printf '%s\n' "$OUT" | sed 's/^/    /' >&2; fi
  expect_rc "$name: exit status" "$rc"
  eval "$undo"
done <<'TABLE'
hand-added ACL entry|setfacl -m u:carl:rwx /srv/docs|^fail share docs +ACL of /srv/docs: entry user:carl:rwx is not in the settings$|1|setfacl -x u:carl /srv/docs
hand-changed default entry|setfacl -m d:u:bob:rwx /srv/docs|^fail share docs +ACL of /srv/docs: entry default:user:bob:rwx should be r-x$|1|setfacl -m d:u:bob:rx /srv/docs
folder opened to others|chmod o+rx /srv/docs|^fail share docs +ACL of /srv/docs: entry other::r-x should be other::---$|1|chmod o-rx /srv/docs
mask cut|setfacl -m m::rx /srv/docs|^fail share docs +ACL of /srv/docs: mask mask::r-x takes -w- away from the named entries$|1|setfacl -m m::rwx /srv/docs
missing recycle module|mount -t tmpfs none "$modules/vfs"|^fail share docs +vfs module recycle missing: no .*/vfs/recycle.so \(Debian package samba-vfs-modules\)$|1|umount "$modules/vfs"
include line removed|sed -i '\#brindle-shares.conf#d' /etc/samba/smb.conf|^fail share pub +Samba does not see the share \(testparm\)$|1|cp "$T/smb.conf" /etc/samba/smb.conf
global include removed|sed -i '\#brindle-global.conf#d' /etc/samba/smb.conf|^fail samba global +testparm: server string is "Samba .*", the settings give "Brindle file server"$|1|cp "$T/smb.conf" /etc/samba/smb.conf
guest access granted in smb.conf|sed -i 's/^\[global\]$/&\n   guest ok = yes/' /etc/samba/smb.conf|^fail share docs +testparm: guest ok is "Yes", the settings give "No"$|1|cp "$T/smb.conf" /etc/samba/smb.conf
share folder deleted|mv /srv/pub /srv/pub.away|^fail share pub +folder /srv/pub does not exist$|1|mv /srv/pub.away /srv/pub
READ user in a WRITE group|usermod -aG share-team bob|^warn share docs +user bob is in READ and in group @share-team of WRITE: read only on disk|0|gpasswd -d bob share-team >/dev/null
two shares on one folder|share_file twin PATH=/srv/docs SMB=no|^warn share docs +same folder /srv/docs as share twin$|1|rm /etc/brindle/fileserver.d/twin.share
nested share|mkdir /srv/docs/inner; share_file inner PATH=/srv/docs/inner SMB=no|^warn share inner +folder /srv/docs/inner lies inside share docs \(/srv/docs\)$|1|rm /etc/brindle/fileserver.d/inner.share; rmdir /srv/docs/inner
guest share holding a closed file|chmod o-r /srv/pub/hello.txt|^warn share pub +guest share, but guests cannot read 1 of the entries at its top: /srv/pub/hello.txt$|0|chmod o+r /srv/pub/hello.txt
unknown user in READ|sed -i 's/^READ="bob"$/READ="bob ghost"/' /etc/brindle/fileserver.d/docs.share|^fail user ghost +no such user, named in docs \(READ\)$|1|sed -i 's/^READ="bob ghost"$/READ="bob"/' /etc/brindle/fileserver.d/docs.share
Samba account without system account|orphan_smb_account|^fail user carl +Samba account without a system account$|1|useradd -M carl; pdbedit -x carl >/dev/null
rules file edited|echo "allow	tcp	22	any	any	ssh" >>/etc/brindle/firewall.d/fileserver.rules|^fail file /etc/brindle/firewall.d/fileserver.rules +differs from what the settings generate|1|run_module apply
export withdrawn by hand|exportfs -u 10.0.0.7:/srv/data|^fail share data +exportfs -s does not export /srv/data to 10.0.0.7$|1|exportfs -ra
exports a refusing exportfs|sed -i 's/^NFS_CLIENTS=.*/NFS_CLIENTS="fe80::1%x(rw"/' /etc/brindle/fileserver.d/data.share|^fail nfs +|1|run_module share data set nfs-clients '10.0.0.0/24:rw 10.0.0.7'
TABLE

run_module check
expect_rc "clean again after every drift was undone" 0
expect_eq "only ok lines again" "ok" "$(levels)"

# A file below the folder is seen only by the deep walk.
setfacl -m u:carl:r /srv/docs/sub/f.txt
run_module check
expect_rc "plain check does not walk" 0
run_module check --deep
expect_rc "deep check walks" 1
expect_contains "the differing file" "fail share docs           1 of 2 files below differ from the settings: /srv/docs/sub/f.txt" "$OUT"
expect_eq "the error" $'check: 1 failed\n' "$ERR"
setfacl -x u:carl /srv/docs/sub/f.txt

# Under a chroot (a system set up by debootstrap, a rescue shell), the exportfs
# test in its private mount namespace must come back to the chroot, not to
# the namespace's own root. Here the root outside has an empty /etc/brindle:
# a check that lost its root fails.
newroot=$(mktemp -d /run/newroot.XXXXXX)
mount --rbind / "$newroot"
mount -t tmpfs none /etc/brindle
RC=0
chroot "$newroot" "$MODULE" check >"$newroot$T/out" 2>"$newroot$T/err" || RC=$?
_slurp OUT "$newroot$T/out"
expect_rc "check under a chroot" 0
expect_eq "under a chroot: only ok lines" "ok" "$(levels)"
expect_contains "under a chroot: live exports compared" "exportfs -s exports it to every client with its options" "$OUT"
umount /etc/brindle
umount -R "$newroot"
finish
