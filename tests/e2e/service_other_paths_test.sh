#!/usr/bin/env bash
# check warns of every other path to data: the shares Samba serves from
# Debian's own smb.conf and from a share written by hand, and the exports of
# the administrator's export files and the live export table, but not the
# module's own shares and exports.
source "$(dirname "$0")/lib.sh"

# Debian's smb.conf as the samba-common package ships it, and one share an
# administrator wrote before the module came.
cp /usr/share/samba/smb.conf /etc/samba/smb.conf
cat >>/etc/samba/smb.conf <<'CONF'

[old]
   comment = Old files
   path = /srv/old
   valid users = ann bob
   write list = ann
CONF
mkdir -p /srv/old /srv/exp /srv/exp2
printf '/srv/exp 10.9.0.0/16(rw,no_subtree_check)\n' >>/etc/exports
mkdir -p /etc/exports.d
printf '# old\n"/srv/exp2" -ro host-one.lan\n' >/etc/exports.d/old.exports

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
touch "$SANDBOX_STATE/units/nfs-server.active"
run_module share-add data /srv/data
run_module share data set nfs-clients 10.0.0.0/24:rw
expect_rc "the module's own share" 0
exportfs -ra 2>/dev/null

run_module check
expect_rc "warnings do not fail check" 0
warns=$(grep '^warn ' <<<"$OUT")
out="Samba serves it outside the settings:"
expect_eq "one warning per share and export outside the settings" \
"warn samba share homes    $out home folders, each account its own, read only; remove it from smb.conf unless it is wanted
warn samba share printers $out /var/tmp, every account, printing; remove it from smb.conf unless it is wanted
warn samba share print\$   $out /var/lib/samba/printers, every account, read only; remove it from smb.conf unless it is wanted
warn samba share old      $out /srv/old, valid users ann bob, read only, write list ann; brindle fileserver share-adopt old takes it into the settings
warn nfs export /srv/exp  to 10.9.0.0/16 (rw,no_subtree_check) from /etc/exports, served now (exportfs -s), outside the settings
warn nfs export /srv/exp2 to host-one.lan (ro) from /etc/exports.d/old.exports, outside the settings" "$warns"
expect_not_contains "the module's share is its own" "share data " "$warns"

# A share that is not available is not served.
sed -i 's/^\[old\]$/[OLD]\n   available = no/' /etc/samba/smb.conf
run_module check
expect_not_contains "an unavailable share" "samba share OLD" "$OUT"
finish
