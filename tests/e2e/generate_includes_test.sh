#!/usr/bin/env bash
# The samba-includes command on smb.conf: include lines added once, a backup
# made once, the file replaced in one step or not at all.
source "$(dirname "$0")/lib.sh"

CONF=/etc/samba/smb.conf
G=/etc/samba/brindle-global.conf
S=/etc/samba/brindle-shares.conf
BLOCK="
# shares of brindle-fileserver (brindle fileserver share ...)
[global]
   include = $S"

includes() { run_aux samba-includes "$@"; }
# leftovers DIR: temporary files of the update left in a folder.
leftovers() { find "$1" -maxdepth 1 -name '.brindle-smb-*' | wc -l; }

# A file with mode 0640, a commented-out include and a second section.
cat >$CONF <<'CONF'
[global]
   workgroup = HOME
#  include = /etc/samba/brindle-global.conf
;  include = /etc/samba/brindle-shares.conf

[data]
   path = /srv/data
CONF
chmod 0640 $CONF
cp $CONF "$T/original"
includes $CONF $G $S
expect_rc "first update" 0
expect_eq "include lines added, commented ones not counted" "[global]
   workgroup = HOME
#  include = /etc/samba/brindle-global.conf
;  include = /etc/samba/brindle-shares.conf

   include = $G

[data]
   path = /srv/data

$BLOCK" "$(cat $CONF)"
expect_eq "mode kept" 640 "$(stat -c %a $CONF)"
expect_eq "backup holds the original" "$(cat "$T/original")" "$(cat $CONF.brindle-fileserver.bak)"
expect_eq "backup mode" 640 "$(stat -c %a $CONF.brindle-fileserver.bak)"
expect_eq "no temporary file" 0 "$(leftovers /etc/samba)"
touch $G $S
RC=0
testparm -s >/dev/null 2>"$T/tp" || RC=$?
expect_rc "testparm reads the result" 0

cp $CONF "$T/first"
inode=$(stat -c %i $CONF)
includes $CONF $G $S
expect_rc "second update" 0
expect_eq "second update changes nothing" "$(cat "$T/first")" "$(cat $CONF)"
expect_eq "file not replaced" "$inode" "$(stat -c %i $CONF)"

# Another change keeps the first backup.
printf '[global]\n   include = %s\n' "$G" >$CONF
includes $CONF $G $S
expect_eq "only the shares block added, after two empty lines" "[global]
   include = $G

$BLOCK" "$(cat $CONF)"
expect_eq "no second backup" "$(cat "$T/original")" "$(cat $CONF.brindle-fileserver.bak)"

# A symbolic link: its target is replaced, backup and temporary file beside it.
mkdir -p /srv/conf
printf '[global]\n   log level = 1\n' >/srv/conf/smb.conf
rm $CONF $CONF.brindle-fileserver.bak
ln -s /srv/conf/smb.conf $CONF
includes $CONF $G $S
expect_rc "update through a link" 0
expect_eq "link stays" /srv/conf/smb.conf "$(readlink $CONF)"
expect_eq "target updated" "[global]
   log level = 1

   include = $G
$BLOCK" "$(cat /srv/conf/smb.conf)"
expect_eq "backup beside the target" $'[global]\n   log level = 1' "$(cat /srv/conf/smb.conf.brindle-fileserver.bak)"
expect_eq "no backup beside the link" no "$([ -e $CONF.brindle-fileserver.bak ] && echo yes || echo no)"

# Refusals: nothing touched.
cp /srv/conf/smb.conf "$T/before"
for args in "$CONF $G" "$CONF $G $S extra" ""; do
  read -ra words <<<"$args"
  includes "${words[@]}"
  expect_eq "samba-includes with ${#words[@]} paths" $'invalid fileserver configuration command\n' "$ERR"
  expect_rc "samba-includes with ${#words[@]} paths fails" 1
done
includes $CONF relative.conf $S
expect_eq "relative include path" $'invalid Samba include path\n' "$ERR"
includes $CONF $G $'/x\n[evil]'
expect_eq "line feed in include path" $'invalid Samba include path\n' "$ERR"
expect_eq "refusals leave the file alone" "$(cat "$T/before")" "$(cat /srv/conf/smb.conf)"
includes /srv/conf $G $S
expect_eq "a directory" $'smb.conf must be a regular file\n' "$ERR"
mkfifo /srv/conf/pipe.conf
includes /srv/conf/pipe.conf $G $S
expect_eq "a pipe is refused, not read" $'smb.conf must be a regular file\n' "$ERR"

# A full file system: the old file stays byte for byte, nothing is left behind.
mkdir -p /srv/full
mount -t tmpfs -o size=64k sandbox /srv/full
printf '[global]\n   workgroup = FULL\n' >/srv/full/smb.conf
cp /srv/full/smb.conf "$T/full"
dd if=/dev/zero of=/srv/full/fill bs=1k 2>/dev/null || true
includes /srv/full/smb.conf $G $S
expect_rc "backup on a full disk fails" 1
expect_eq "backup failure message" $'cannot save previous Samba configuration\n' "$ERR"
expect_eq "partial backup removed" no "$([ -e /srv/full/smb.conf.brindle-fileserver.bak ] && echo yes || echo no)"
expect_eq "old file kept after a backup failure" "$(cat "$T/full")" "$(cat /srv/full/smb.conf)"
rm /srv/full/fill
printf 'x\n' >/srv/full/smb.conf.brindle-fileserver.bak
dd if=/dev/zero of=/srv/full/fill bs=1k 2>/dev/null || true
includes /srv/full/smb.conf $G $S
expect_rc "replacement on a full disk fails" 1
expect_contains "replacement failure names the temporary file" "write /srv/full/.brindle-smb-" "$ERR"
expect_contains "replacement failure reason" ": no space left on device" "$ERR"
expect_eq "old file kept byte for byte" "$(cat "$T/full")" "$(cat /srv/full/smb.conf)"
expect_eq "existing backup untouched" x "$(cat /srv/full/smb.conf.brindle-fileserver.bak)"
expect_eq "no temporary file left" 0 "$(leftovers /srv/full)"

finish
