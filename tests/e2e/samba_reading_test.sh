#!/usr/bin/env bash
# What Samba serves is what the settings name: paths, share names, values,
# include lines, the NetBIOS name and the recycle module, read back through
# the real testparm and smbd; every refusal changes nothing.
source "$(dirname "$0")/lib.sh"

dir=/etc/brindle/fileserver.d

# snapshot: every name, type, mode and content under the module's folders.
snapshot() {
  find /etc/brindle /etc/samba /srv -printf '%p %y %m %s\n' 2>/dev/null | sort
  find /etc/brindle /etc/samba /srv -type f -exec sha256sum {} + 2>/dev/null | sort
}

# param SECTION NAME: the value testparm gives for one parameter.
param() { testparm -s --section-name="$1" --parameter-name="$2" 2>/dev/null; }

run_module share-add data /srv/data smb
expect_rc "share-add data" 0
mkdir -p /srv/plain

# --- refused paths and names, and the commands that would serve them -----
share_file legacy 'PATH=/srv/legacy\' SMB=no NFS=no
share_file Media PATH=/srv/plain SMB=no NFS=no
share_file Data PATH=/srv/plain SMB=no NFS=no
share_file pct 'PATH=/srv/100%' SMB=no NFS=no
snapshot >"$T/before"
while IFS='~' read -r desc message args; do
  eval "set -- $args"
  run_module "$@"
  expect_eq "$desc" "$message
" "$ERR"
  expect_rc "$desc: exit status" 1
  expect_eq "$desc: nothing changed" "" "$(diff "$T/before" <(snapshot))"
done <<'CASES'
trailing space (Samba would serve /etc)~share path cannot begin or end with white space: "/etc "~share-add x '/etc ' smb
trailing space on the root~share path cannot begin or end with white space: "/ "~share-add x '/ ' smb
trailing tab~share path cannot begin or end with white space: "/srv/a\t"~share-add x $'/srv/a\t' smb
trailing vertical tab~share path cannot begin or end with white space: "/srv/a\v"~share-add x $'/srv/a\v'
space before a final slash~share path cannot begin or end with white space: "/srv/a "~share-add x '/srv/a /' nfs
backslash and space~share path cannot begin or end with white space: "/srv/a\\ "~share-add x '/srv/a\ ' smb
run of spaces~share path cannot hold a run of white space: "/srv/a  b"~share-add x '/srv/a  b' smb
space and tab~share path cannot hold a run of white space: "/srv/a \tb"~share-add x $'/srv/a \tb' nfs
trailing backslash~share path cannot end in a backslash for Samba: /srv/a\~share-add bs '/srv/a\' smb
Samba macro~share path cannot contain %: "/%H"~share-add hp '/%H' smb
reserved global~share name "global" is reserved by Samba~share-add global /srv/g smb
reserved in capitals~share name "HOMES" is reserved by Samba~share-add HOMES /srv/g nfs
reserved printers~share name "Printers" is reserved by Samba~share-add Printers /srv/g
same name in other case~share names "Data" and "DATA" differ only in letter case~share-add DATA /srv/other smb
same name as an NFS-only share~share names "Media" and "media" differ only in letter case~share-add media /srv/m nfs
serving a stored bad path over Samba~share path cannot end in a backslash for Samba: /srv/legacy\~share legacy set smb yes
serving it over NFS~share path cannot end in a backslash for Samba: /srv/legacy\~share legacy set nfs yes
serving a stored macro path~share path cannot contain %: "/srv/100%"~share pct set SMB yes
serving a name that collides~share names "data" and "Data" differ only in letter case~share Data set smb yes
CASES
rm $dir/legacy.share $dir/pct.share $dir/Media.share $dir/Data.share
run_module share data set comment "after the refusals"
expect_rc "a later unrelated change still succeeds" 0
expect_eq "and reaches Samba" "after the refusals" "$(param data comment)"

# Files that already collide stop apply before anything is written.
share_file DATA PATH=/srv/plain SMB=yes
snapshot >"$T/before"
run_module apply
expect_eq "colliding files" 'share names "DATA" and "data" differ only in letter case
' "$ERR"
expect_eq "colliding files: nothing written" "" "$(diff "$T/before" <(snapshot))"
share_file DATA PATH=/srv/plain SMB=no
share_file global PATH=/srv/plain SMB=yes
run_module apply
expect_eq "stored reserved name" 'share name "global" is reserved by Samba
' "$ERR"
rm $dir/DATA.share $dir/global.share

# --- comments never join the next line -----------------------------------
# A comment that Samba would join to the next line is refused; one stored
# by hand in a share file is served without its closing backslashes.
run_module share data set browseable no
while IFS='~' read -r desc value; do
  eval "value=$value"
  snapshot >"$T/before"
  run_module share data set comment "$value"
  expect_eq "comment $desc: refused" "1 comment must not end in a backslash" "$RC ${ERR%$'\n'}"
  expect_eq "comment $desc: nothing changed" "" "$(diff "$T/before" <(snapshot))"
done <<'CASES'
backslash~'x\'
backslash space~'x\ '
backslash tab~$'y\\\t'
backslash space backslash~'z\ \'
CASES
run_module share data set comment 'a\b c'
expect_rc "comment with a backslash inside" 0
expect_eq "comment with a backslash inside: as Samba reads it" 'a\b c' "$(param data comment)"
sed -i 's/^COMMENT=.*/COMMENT="z\\ \\"/' $dir/data.share
run_module apply
expect_rc "stored comment ending in a backslash" 0
expect_eq "stored comment: served without it" "z" "$(param data comment)"
expect_eq "stored comment: browseable survives" "No" "$(param data browseable)"
expect_eq "stored comment: read only survives" "Yes" "$(param data 'read only')"

# --- an include line with a trailing comment does not count -------------
grep -v 'brindle-shares.conf' /etc/samba/smb.conf >"$T/smb.conf"
printf '   include = /etc/samba/brindle-shares.conf # note\n' >>"$T/smb.conf"
cp "$T/smb.conf" /etc/samba/smb.conf
expect_not_contains "annotated include alone loses the shares" "[data]" "$(testparm -s 2>/dev/null)"
run_module apply
expect_rc "apply with an annotated include" 0
expect_contains "administrator's line kept" "   include = /etc/samba/brindle-shares.conf # note" \
  "$(cat /etc/samba/smb.conf)"
expect_contains "proper include added" $'[global]\n   include = /etc/samba/brindle-shares.conf' \
  "$(cat /etc/samba/smb.conf)"
expect_contains "testparm lists the share" "[data]" "$(testparm -s 2>/dev/null)"

# --- NetBIOS name ----------------------------------------------------------
hostname storage-server-primary
run_module apply
expect_rc "apply on a long host name" 0
expect_eq "NetBIOS name cut to 15" "STORAGE-SERVER-" "$(param global 'netbios name')"
expect_not_contains "no too-long warning" "too long" "$(testparm -s 2>&1 >/dev/null)"
snapshot >"$T/before"
run_module setting server-name abcdefghijklmnop
expect_eq "long server name refused" 'server name "abcdefghijklmnop" is longer than 15 characters, the limit of a NetBIOS name
' "$ERR"
expect_eq "long server name: nothing changed" "" "$(diff "$T/before" <(snapshot))"
run_module setting server-name abcdefghijklmno
expect_rc "15 characters" 0
hostname nas.home.lan

# --- the recycle module must be installed ----------------------------------
modules=$(smbd -b | sed -n 's/^ *MODULESDIR: *//p')
mount -t tmpfs -o mode=0755 nomodules "$modules/vfs"
snapshot >"$T/before"
run_module apply
expect_eq "missing recycle module" "missing Samba recycle module $modules/vfs/recycle.so: install the samba-vfs-modules package
" "$ERR"
expect_eq "missing recycle module: nothing written" "" "$(diff "$T/before" <(snapshot))"
run_module share data set recycle no
expect_rc "a share without the recycle bin needs no module" 0
run_module share data set recycle ""
expect_rc "back to the default recycle bin" 1
umount "$modules/vfs"
run_module apply
expect_rc "module back" 0
run_module share data set guest read
start_smbd
expect_contains "smbd serves the share with the recycle bin" "blocks of size" \
  "$(smbclient -N //127.0.0.1/data -c ls 2>&1)"
stop_smbd

finish
