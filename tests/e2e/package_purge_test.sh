#!/usr/bin/env bash
# The package's postrm: purge takes the include lines out of smb.conf (the
# rest byte for byte), removes the generated files and the settings, leaves
# share folders, their ACLs and the accounts; remove keeps everything.
source "$(dirname "$0")/lib.sh"

POSTRM=${POSTRM:-$TESTS_DIR/../debian/brindle-fileserver.postrm}
CONF=/etc/samba/smb.conf
G=/etc/samba/brindle-global.conf
S=/etc/samba/brindle-shares.conf
BACKUP=$CONF.brindle-fileserver.bak

run_postrm() {
  RC=0
  sh "$POSTRM" "$@" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
}

cp -a $CONF "$T/distribution.conf"

# --- smb.conf: each text gets the include lines from the module, then loses
# them on purge; without the backup the text is rebuilt from the lines alone.
debian_like=$(cat "$T/distribution.conf"; printf x)
debian_like=${debian_like%x}
cases=(
  "$debian_like"
  $'[global]\n   workgroup = HOME\n\n[data]\n   path = /srv/data\n'
  $'[global]\n   workgroup = HOME\n\n[data]\n   path = /srv/data'
  $'[global]\n   workgroup = HOME\n'
  $'[global]\n   workgroup = HOME'
  $'[data]\n   path = /srv/data\n'
  $'; only a comment\n'
  ''
  $'[global]\n\tinclude = /etc/samba/other.conf\n[homes]\r\n   browseable = no\r\n'
)
i=0
for text in "${cases[@]}"; do
  i=$((i + 1))
  for with_backup in no yes; do
    rm -f $BACKUP
    printf '%s' "$text" >$CONF
    run_aux samba-includes $CONF $G $S
    expect_rc "case $i: includes added" 0
    [ $with_backup = yes ] || rm -f $BACKUP
    run_postrm purge
    expect_rc "case $i (backup $with_backup): purge" 0
    got=$(cat $CONF; printf x)
    expect_eq "case $i (backup $with_backup): smb.conf as before" "$text" "${got%x}"
    expect_eq "case $i (backup $with_backup): no backup left" "no" "$([ -e $BACKUP ] && echo yes || echo no)"
  done
done
# The distribution's file once more, compared with cmp.
cp "$T/distribution.conf" $CONF
run_aux samba-includes $CONF $G $S
run_postrm purge
expect_eq "the distribution's smb.conf byte for byte" "same" \
  "$(cmp -s "$T/distribution.conf" $CONF && echo same || echo differs)"

# Lines the administrator wrote after the module's block stay, as do the
# administrator's own include line of the same file and the backup, which no
# longer matches (with a note on stderr).
printf '[global]\n   workgroup = HOME\n\n[data]\n   path = /srv/data\n' >$CONF
run_aux samba-includes $CONF $G $S
printf '[extra]\n   path = /srv/extra\ninclude = %s\n' "$G" >>$CONF
cp $BACKUP "$T/backup"
run_postrm purge
expect_rc "purge after the administrator's changes" 0
got=$(cat $CONF; printf x)
expect_eq "the administrator's lines stay" $'[global]\n   workgroup = HOME\n\n[data]\n   path = /srv/data\n[extra]\n   path = /srv/extra\ninclude = /etc/samba/brindle-global.conf\n' "${got%x}"
expect_eq "the backup stays when smb.conf differs from it" "same" \
  "$(cmp -s "$T/backup" $BACKUP && echo same || echo differs)"
expect_contains "purge names the kept backup" "the copy stays as $BACKUP" "$ERR"
rm -f $BACKUP

# A link as smb.conf: the file it points to is changed, the link stays; mode
# and owner are kept.
mkdir -p /etc/samba/real
printf '[global]\n   workgroup = HOME\n' >/etc/samba/real/smb.conf
cp /etc/samba/real/smb.conf "$T/linked"
ln -sf real/smb.conf $CONF
run_aux samba-includes $CONF $G $S
chmod 0640 /etc/samba/real/smb.conf
chgrp adm /etc/samba/real/smb.conf
run_postrm purge
expect_rc "purge through a link" 0
expect_eq "the link stays" "real/smb.conf" "$(readlink $CONF)"
expect_eq "the linked file as before" "$(cat "$T/linked")" "$(cat /etc/samba/real/smb.conf)"
expect_eq "mode and group kept" "640 adm" "$(stat -c '%a %G' /etc/samba/real/smb.conf)"
expect_eq "no temporary file" "" "$(find /etc/samba -name '.brindle-smb-*')"
rm $CONF
cp -a "$T/distribution.conf" $CONF

# --- the whole module: settings, generated files and records go; folders,
# ACLs and accounts stay; a running smbd is reloaded --------------------------
mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }
printf 'annpass11\nannpass11\n' | "$MODULE" user-add ann >/dev/null 2>&1
run_module share-add media /srv/media smb
expect_rc "share-add" 0
run_module share media set write ann
expect_rc "share set write" 0
echo keep >/srv/media/file.txt
acl_before=$(getfacl -p /srv/media 2>/dev/null)
mkdir -p /etc/brindle/banner
echo 'COLOR="no"' >/etc/brindle/banner/settings.conf
touch /etc/samba/.brindle-smb-left /etc/brindle/firewall.d/.brindle-fileserver-left
generated=($G $S /etc/exports.d/brindle.exports /etc/nfs.conf.d/90-brindle.conf
  /etc/brindle/firewall.d/fileserver.rules /etc/brindle/fileserver.conf /etc/brindle/fileserver.d
  /var/lib/brindle/fileserver-acls)
for f in "${generated[@]}"; do
  [ -e "$f" ] || _fail "the module did not make $f"
done
cp -a /etc/brindle "$T/settings"

run_postrm remove
expect_rc "postrm remove" 0
expect_eq "remove keeps settings and generated files" "" \
  "$(for f in "${generated[@]}"; do [ -e "$f" ] || echo "$f"; done)"
expect_contains "remove keeps the include lines" "include = $S" "$(cat $CONF)"

mkdir -p /run/systemd/system  # as on a booted system: services are asked
: >"$SANDBOX_STATE/systemctl.log"
run_postrm purge
expect_rc "postrm purge" 0
expect_eq "purge prints nothing" "" "$OUT$ERR"
expect_eq "generated files, settings and records gone" "" \
  "$(for f in "${generated[@]}"; do [ -e "$f" ] && echo "$f"; done)"
expect_eq "smb.conf as the distribution ships it" "same" \
  "$(cmp -s "$T/distribution.conf" $CONF && echo same || echo differs)"
expect_eq "no backup, no temporary file" "" \
  "$(ls $BACKUP /etc/samba/.brindle-smb-* /etc/brindle/firewall.d/.brindle-* 2>/dev/null)"
expect_eq "another module's settings stay" 'COLOR="no"' "$(cat /etc/brindle/banner/settings.conf)"
expect_eq "empty folders of the module go" "no no" \
  "$([ -e /etc/brindle/firewall.d ] && echo yes || echo no) $([ -e /var/lib/brindle ] && echo yes || echo no)"
expect_contains "a running smbd is reloaded" "reload smbd" "$(cat "$SANDBOX_STATE/systemctl.log")"
expect_eq "the share folder and its file stay" "keep" "$(cat /srv/media/file.txt)"
expect_eq "the folder's ACL stays" "$acl_before" "$(getfacl -p /srv/media 2>/dev/null)"
expect_eq "the system account stays" "ann" "$(getent passwd ann | cut -d: -f1)"
expect_contains "the Samba account stays" "ann:" "$(pdbedit -L 2>/dev/null)"
expect_eq "the groups stay" "fileshare" "$(getent group fileshare | cut -d: -f1)"
RC=0
testparm -s >/dev/null 2>&1 || RC=$?
expect_rc "testparm reads smb.conf after purge" 0

# A second purge (dpkg may run it again) finds nothing to do.
run_postrm purge
expect_rc "second purge" 0
expect_eq "second purge prints nothing" "" "$OUT$ERR"
stop_smbd
finish
