#!/usr/bin/env bash
# Folder ACLs set with the real setfacl on share folders, checked with getfacl
# and with the access the users really get.
source "$(dirname "$0")/lib.sh"


apply_acls() {
  RC=0
  "$BUILD_DIR/apply_acls" 2>"$T/err" || RC=$?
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
expect_rc "failed runs" 1
expect_eq "each failed run on its own line" "setfacl: exit status 1: setfacl: /srv/ro: Read-only file system
setfacl: exit status 1: setfacl: /srv/ro: Read-only file system
setfacl: exit status 2: setfacl: Option -m: Invalid argument near character 10" "$ERR"
expect_eq "read-only folder unchanged" "user:alice:r-x
other::r-x" "$(acl /srv/ro)"
expect_eq "later shares still handled" "group:team:r-x
other::---
default:group:team:r-x" "$(acl /srv/media)"
expect_eq "failing second run leaves base permissions" "other::r-x" "$(acl /srv/other)"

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
expect_eq "shares before it handled" "other::---" "$(acl /srv/shut)"
expect_eq "shares after it not handled" "user:carol:r-x" "$(acl /srv/private | grep carol)"

finish
