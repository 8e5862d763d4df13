#!/usr/bin/env bash
# Without the NFS server (nfs-kernel-server only recommended): Samba-only use
# works, every NFS action fails naming the package before it changes
# anything, and check says so.
source "$(dirname "$0")/lib.sh"

# The server's exportfs gone: nothing executable in its place (on a system
# without the package there is none to hide).
if exportfs=$(command -v exportfs); then mount --bind /dev/null "$exportfs"; fi
mkdir -p /etc/brindle
need="needs the NFS server: install the package nfs-kernel-server (no exportfs found)"

run_module toggles protocols
expect_eq "unstored protocols: Samba alone" $'smb\tSamba (445)\ton\nnfs\tNFS (2049)\toff\n' "$OUT"
run_module share-add docs /srv/docs
expect_rc "share-add without a protocol" 0
expect_contains "served over Samba alone" $'SMB="yes"\nNFS="no"' "$(cat /etc/brindle/fileserver.d/docs.share)"
snapshot() { cat /etc/brindle/fileserver.conf /etc/brindle/fileserver.d/* 2>/dev/null | md5sum; }
before=$(snapshot)
while IFS='|' read -r name args message; do
  eval "run_module $args"
  expect_rc "$name fails" 1
  expect_eq "$name names the package" "$message $need"$'\n' "$ERR"
done <<'TABLE'
share-add over NFS|share-add data /srv/data nfs|a share over NFS
share-add over both|share-add data /srv/data both|a share over NFS
set protocols nfs|set protocols smb nfs|NFS
share set nfs yes|share docs set nfs yes|share setting nfs
share set nfs-clients|share docs set nfs-clients 10.0.0.0/8|share setting nfs-clients
setting nfs-versions|setting nfs-versions 3,4|setting nfs-versions
TABLE
expect_eq "nothing changed" "$before" "$(snapshot)"
[ ! -e /srv/data ] && _pass || _fail "no folder made for a refused share"

# Without the package there is no nfs-server unit, and systemctl fails on it:
# the module leaves it alone.
for verb in disable stop; do touch "$SANDBOX_STATE/units/nfs-server.fail-$verb"; done
run_module enable
expect_rc "enable, Samba alone" 0
expect_eq "smbd on, the others off, no nfs-server" "enable --now smbd
disable --now nmbd" "$(grep -E '^(en|dis)able .* (smbd|nfs-server|nmbd)$' "$SANDBOX_STATE/systemctl.log")"
run_module set protocols smb
expect_rc "set protocols smb while enabled" 0
run_module check
expect_rc "check" 0
expect_contains "check notes the missing server" "ok   nfs                  NFS is off; the NFS server is not installed (package nfs-kernel-server)" "$OUT"
expect_not_contains "no exportfs test" "exportfs" "$OUT"

# NFS stored on (the package removed later): apply and check fail, naming it.
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
run_module apply
expect_rc "apply with NFS on" 1
expect_eq "apply names the package" "NFS (set protocols) $need"$'\n' "$ERR"
run_module check
expect_rc "check with NFS on" 1
expect_contains "check fails" "fail nfs                  NFS is on (set protocols), but the NFS server is not installed (package nfs-kernel-server)" "$OUT"
run_module set protocols smb
expect_rc "back to Samba alone" 0
finish
