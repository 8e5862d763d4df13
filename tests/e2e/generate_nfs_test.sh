#!/usr/bin/env bash
# The generated exports and NFS daemon texts, as the real exportfs and
# nfsconf read them.
source "$(dirname "$0")/lib.sh"

EXPORTS=/etc/exports.d/brindle.exports
NFSCONF=/etc/nfs.conf.d/90-brindle.conf


gen() {
  RC=0
  "$BUILD_DIR/gen_texts" - - "$EXPORTS" "$NFSCONF" - 2>"$T/err" || RC=$?
  _slurp ERR "$T/err"
}

odd=$'/srv/back\\slash\ttab'
mkdir -p /srv/a "/srv/my files" /srv/c /srv/off "$odd" /etc/brindle
echo "10.9.9.9 client1.home.lan client1" >>/etc/hosts
printf '# Managed by brindle-fileserver\nNFS_VERSIONS="3,4"\n' >/etc/brindle/fileserver.conf
share_file a PATH=/srv/a NFS=yes NFS_SQUASH=all \
  "NFS_CLIENTS=10.0.0.0/24:rw  fd00::/64 fd00::5:rw *.home.lan client1:rw 10.1.1.1:ro"
share_file b "PATH=/srv/my files" NFS=yes NFS_SQUASH=none NFS_CLIENTS=client1
share_file c PATH=/srv/c NFS=yes NFS_SQUASH=root "NFS_CLIENTS=192.168.0.0/16:rw"
share_file d PATH=/srv/c NFS=yes NFS_CLIENTS=
share_file e "PATH=$odd" NFS=yes NFS_CLIENTS=10.2.0.0/16
share_file off PATH=/srv/off NFS=Yes NFS_CLIENTS=10.0.0.0/8

gen
expect_rc "texts generated" 0
RC=0
exportfs -ra >"$T/out" 2>&1 || RC=$?
_slurp ERR "$T/out"
expect_rc "exportfs -ra accepts the exports" 0
expect_eq "exportfs -ra has no complaint" "" "$ERR"
o=sync,wdelay,hide,no_subtree_check,sec=sys
expect_eq "exports as the kernel tables hold them" "$(sort <<EOF2
/srv/a  10.0.0.0/24($o,rw,root_squash,all_squash)
/srv/a  fd00::/64($o,ro,root_squash,all_squash)
/srv/a  fd00::5($o,rw,root_squash,all_squash)
/srv/a  *.home.lan($o,ro,root_squash,all_squash)
/srv/a  client1.home.lan($o,rw,root_squash,all_squash)
/srv/a  10.1.1.1($o,ro,root_squash,all_squash)
/srv/my\\040files  client1.home.lan($o,ro,no_root_squash,no_all_squash)
/srv/c  192.168.0.0/16($o,rw,root_squash,no_all_squash)
/srv/back\\134slash\\011tab  10.2.0.0/16($o,ro,root_squash,no_all_squash)
EOF2
)" "$(exportfs -s | sort)"

for kv in nfsd.vers3=y nfsd.vers4=y mountd.port=20048 statd.port=32765 statd.outgoing-port=32766 \
  lockd.port=32768 lockd.udp-port=32768; do
  key=${kv%%=*}
  expect_eq "nfsconf $key" "${kv#*=}" "$(nfsconf --get "${key%%.*}" "${key#*.}")"
done
for versions in 4 "" 3; do
  printf 'NFS_VERSIONS="%s"\n' "$versions" >/etc/brindle/fileserver.conf
  gen
  expect_eq "nfsconf vers3 with versions '$versions'" n "$(nfsconf --get nfsd vers3)"
done

# Bad input stops generation with the exact message, before anything is written.
cp "$EXPORTS" "$T/exports.before"
cp "$NFSCONF" "$T/nfsconf.before"
printf 'NFS_VERSIONS="3,4"\n' >/etc/brindle/fileserver.conf
bad() {
  gen
  expect_rc "$1 fails" 1
  expect_eq "$1: message" "$2"$'\n' "$ERR"
  expect_eq "$1: exports untouched" "$(cat "$T/exports.before")" "$(cat "$EXPORTS")"
  expect_eq "$1: daemon text untouched" "$(cat "$T/nfsconf.before")" "$(cat "$NFSCONF")"
}
share_file z PATH=/srv/c NFS=yes "NFS_CLIENTS=10.0.0.0/8 host:RW"
bad "capital mode word" 'invalid NFS client "host:RW"'
share_file z PATH=/srv/c NFS=yes "NFS_CLIENTS=:ro"
bad "suffix alone" 'invalid NFS client ""'
share_file z PATH=/srv/c NFS=yes "NFS_CLIENTS=host_1:rw:rw"
bad "double suffix" 'invalid NFS client "host_1:rw"'
share_file z PATH=/var/lib/nfs NFS=yes "NFS_CLIENTS=bad!"
bad "system directory checked before the clients" "refusing to share a system directory: /var/lib/nfs"

finish
