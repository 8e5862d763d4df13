#!/usr/bin/env bash
# Folder ACLs set with the real setfacl on share folders, checked with getfacl
# and with the access the users really get.
source "$(dirname "$0")/lib.sh"


apply_acls() {
  RC=0
  "$BUILD_DIR/apply_acls" "$@" 2>"$T/err" || RC=$?
  _slurp ERR "$T/err"
  ERR=${ERR%$'\n'}
}

# acl PATH: the named entries, the others entry and the named default entries.
acl() {
  getfacl -c -E -p -- "$1" | grep -vE '^(user|group)::|mask::|^$|^default:(user|group|other)::' || true
}

# can USER CMD...: "yes" when the user may run the command successfully.
can() {
  local user=$1
  shift
  if as_user "$user" "$@" >/dev/null 2>&1; then echo yes; else echo no; fi
}

for u in alice bob carol dave; do useradd -M "$u"; done
groupadd team
usermod -aG team dave
mkdir -p /srv/media/sub /srv/private /srv/shut
echo photo >/srv/media/sub/old.jpg
setfacl -m u:carol:rwx,d:u:carol:rwx /srv/media/sub
share_file media PATH=/srv/media "READ=alice @team" WRITE=bob GUEST=read
share_file private PATH=/srv/private READ=alice "WRITE=bob bob"
share_file shut PATH=/srv/shut GUEST=Read
share_file gone PATH=/srv/gone READ=alice

apply_acls
expect_rc "first run" 0
expect_eq "media entries" "user:alice:r-x
user:bob:rwx
group:team:r-x
other::r-x
default:user:alice:r-x
default:user:bob:rwx
default:group:team:r-x" "$(acl /srv/media)"
expect_eq "entries reach the tree, stale entry for carol gone" "$(acl /srv/media)" "$(acl /srv/media/sub)"
expect_eq "file below: access entries only" "user:alice:r--
user:bob:rw-
group:team:r--
other::r--" "$(acl /srv/media/sub/old.jpg)"
expect_eq "private: closed to others" "user:alice:r-x
user:bob:rwx
other::---
default:user:alice:r-x
default:user:bob:rwx" "$(acl /srv/private)"
expect_eq "shut: only the others entry" "other::---" "$(acl /srv/shut)"
expect_eq "missing folder skipped, not created" no "$([ -e /srv/gone ] && echo yes || echo no)"

# What the users really get.
expect_eq "bob writes" yes "$(can bob touch /srv/media/sub/new.txt)"
expect_eq "a file made later inherits" "user:alice:r-x
user:bob:rwx
group:team:r-x" "$(acl /srv/media/sub/new.txt | grep -v '^other')"
expect_eq "a folder made later inherits" yes "$(can bob mkdir /srv/media/sub/later)"
expect_eq "inherited defaults on the new folder" "$(acl /srv/media | grep '^default')" \
  "$(acl /srv/media/sub/later | grep '^default')"
expect_eq "alice reads" yes "$(can alice cat /srv/media/sub/new.txt)"
expect_eq "alice cannot write" no "$(can alice touch /srv/media/sub/alice.txt)"
expect_eq "team member reads" yes "$(can dave ls /srv/media/sub)"
expect_eq "guest share open to others" yes "$(can carol ls /srv/media)"
expect_eq "closed share shut to others" no "$(can carol ls /srv/private)"
expect_eq "closed share open to alice" yes "$(can alice ls /srv/private)"

# The next run starts from scratch: removed principals lose their entries.
share_file media PATH=/srv/media READ=@team GUEST=no
apply_acls
expect_rc "second run" 0
expect_eq "alice and bob removed" "group:team:r-x
other::---
default:group:team:r-x" "$(acl /srv/media)"
expect_eq "alice lost access" no "$(can alice ls /srv/media)"

# Failures of setfacl are collected; the next share is still handled.
mkdir -p /srv/ro
setfacl -m u:alice:rx /srv/ro
mount --bind /srv/ro /srv/ro
mount -o remount,bind,ro /srv/ro
share_file a-ro PATH=/srv/ro READ=bob
mkdir -p /srv/other
setfacl -m u:alice:rx /srv/other
share_file b-unknown PATH=/srv/other READ=nobody-here
apply_acls
expect_rc "failed shares" 1
expect_eq "each failed share on its own line" "set acl of /srv/ro: read-only file system
unknown principal \"nobody-here\" in share b-unknown" "$ERR"
expect_eq "read-only folder unchanged" "user:alice:r-x
other::r-x" "$(acl /srv/ro)"
expect_eq "later shares still handled" "group:team:r-x
other::---
default:group:team:r-x" "$(acl /srv/media)"
expect_eq "an unknown principal is left out, the rest is set" "other::---" "$(acl /srv/other)"

# A refused path ends the pass: its error alone, later shares untouched.
rm /etc/brindle/fileserver.d/b-unknown.share
share_file c-etc PATH=/etc/samba
setfacl -m u:carol:rx /srv/private
apply_acls
expect_rc "refused path" 1
expect_eq "refused path replaces the collected failures" "refusing to share a system directory: /etc/samba" "$ERR"
expect_eq "share after it not handled" "user:alice:r-x
user:bob:rwx
user:carol:r-x
other::---
default:user:alice:r-x
default:user:bob:rwx" "$(acl /srv/private)"
rm /etc/brindle/fileserver.d/c-etc.share /etc/brindle/fileserver.d/a-ro.share

# An invalid principal stops before any command for that share.
share_file c-bad PATH=/srv/shut "WRITE=alice @bad/name"
apply_acls
expect_rc "invalid principal" 1
expect_eq "invalid principal message" 'invalid principal "@bad/name"' "$ERR"
expect_eq "no share handled" "user:carol:r-x" "$(acl /srv/private | grep carol)"
rm /etc/brindle/fileserver.d/*.share

# --- Only shares whose entries changed are walked -------------------------
records=/var/lib/brindle/fileserver-acls
share_file media PATH=/srv/media READ=@team GUEST=no
share_file shut PATH=/srv/shut
apply_acls all
setfacl -m u:carol:rwx /srv/media/sub
apply_acls
expect_eq "an unchanged share is not walked" "user:carol:rwx" "$(acl /srv/media/sub | grep carol)"
share_file shut PATH=/srv/shut WRITE=bob
apply_acls
expect_eq "a changed share is walked" "user:bob:rwx" "$(acl /srv/shut | grep ^user)"
expect_eq "its neighbour is not" "user:carol:rwx" "$(acl /srv/media/sub | grep carol)"
apply_acls all
expect_eq "a full repair walks every share" "" "$(acl /srv/media/sub | grep carol)"
setfacl -m u:carol:rwx /srv/media/sub
rm "$records"
apply_acls
expect_eq "no records: every share is walked" "" "$(acl /srv/media/sub | grep carol)"
rm -r /srv/media && mkdir /srv/media
apply_acls
expect_eq "a folder made again is walked" "group:team:r-x" "$(acl /srv/media | grep ^group)"
# Through the module: a change repairs what it changes, apply repairs all.
setfacl -m u:carol:rwx /srv/media
run_module share shut set comment "no entries change"
expect_rc "share set" 0
expect_eq "share set leaves other shares alone" "user:carol:rwx" "$(acl /srv/media | grep carol)"
run_module apply
expect_rc "apply" 0
expect_eq "apply repairs every share" "" "$(acl /srv/media | grep carol)"
setfacl -m u:carol:rwx /srv/media
run_module restart
expect_eq "restart repairs every share" "" "$(acl /srv/media | grep carol)"
rm /etc/brindle/fileserver.d/*.share

# --- Nested shares: the inner folder holds the inner share's entries -------
for names in "a-in b-out" "b-in a-out"; do
  read -r inner outer <<<"$names"
  rm -rf /srv/x /etc/brindle/fileserver.d/*.share
  mkdir -p /srv/x/sub
  touch /srv/x/f /srv/x/sub/f
  share_file "$inner" PATH=/srv/x/sub WRITE=bob
  share_file "$outer" PATH=/srv/x READ=alice GUEST=read
  apply_acls
  expect_eq "$names: inner file" "user:bob:rw-
other::---" "$(acl /srv/x/sub/f)"
  expect_eq "$names: outer file" "user:alice:r--
other::r--" "$(acl /srv/x/f)"
  expect_eq "$names: bob writes inside" yes "$(can bob touch /srv/x/sub/new)"
  expect_eq "$names: alice kept out of the inner share" no "$(can alice ls /srv/x/sub)"
  share_file "$outer" PATH=/srv/x "READ=alice carol" GUEST=read
  apply_acls
  expect_eq "$names: outer change, inner walked after it" "user:bob:rw-
other::---" "$(acl /srv/x/sub/f)"
  expect_eq "$names: outer change reaches the outer files" "user:alice:r--
user:carol:r--
other::r--" "$(acl /srv/x/f)"
  rm "/etc/brindle/fileserver.d/$inner.share"
  apply_acls
  expect_eq "$names: inner share removed, the outer entries reach its folder" "$(acl /srv/x/f)" "$(acl /srv/x/sub/f)"
done
rm -f /etc/brindle/fileserver.d/*.share

# --- A share reached through a link: its folder gets the entries ----------
mkdir -p /srv/real /srv/outside
ln -s /srv/real /srv/link
ln -s /srv/outside /srv/real/out
share_file lnk PATH=/srv/link WRITE=bob
apply_acls
expect_rc "linked share" 0
expect_eq "the resolved folder has the entries" "user:bob:rwx
other::---
default:user:bob:rwx" "$(acl /srv/real)"
expect_eq "bob writes through the link" yes "$(can bob touch /srv/link/new)"
expect_eq "other users do not read" no "$(can carol ls /srv/link/)"
expect_eq "links below are not followed" "other::r-x" "$(acl /srv/outside)"
rm /etc/brindle/fileserver.d/lnk.share

# --- A file system without ACLs: reported, the next share still handled ----
mkdir -p /srv/ram /srv/ok
mount -t ramfs ram /srv/ram
mkdir /srv/ram/d
share_file a-ram PATH=/srv/ram READ=bob
share_file b-ok PATH=/srv/ok READ=bob
for run in first second; do
  apply_acls
  expect_rc "$run run without ACL support" 1
  expect_eq "$run run: reported, failures counted" \
    "set acl of /srv/ram: operation not supported (and 1 more failure under /srv/ram)" "$ERR"
done
expect_eq "the next share handled" "user:bob:r-x" "$(acl /srv/ok | grep ^user)"
expect_eq "no record for the failed share" "b-ok" "$(tail -n +3 "$records" | cut -f1)"
umount /srv/ram
rm -f /etc/brindle/fileserver.d/*.share

# --- A read-only tree: every entry's failure counted, whichever thread ----
mkdir -p /srv/wide-ro
for i in $(seq 20); do mkdir "/srv/wide-ro/d$i" && touch "/srv/wide-ro/d$i/f"; done
mount --bind -o ro /srv/wide-ro /srv/wide-ro
share_file wide-ro PATH=/srv/wide-ro READ=bob
for run in first second; do
  apply_acls
  expect_eq "$run run on a read-only tree" \
    "set acl of /srv/wide-ro: read-only file system (and 40 more failures under /srv/wide-ro)" "$ERR"
done
umount /srv/wide-ro

finish
