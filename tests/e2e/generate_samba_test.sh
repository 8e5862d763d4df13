#!/usr/bin/env bash
# The generated Samba texts, included into smb.conf by samba-includes, as the
# real testparm reads them.
source "$(dirname "$0")/lib.sh"

GLOBAL=/etc/samba/brindle-global.conf
SHARES=/etc/samba/brindle-shares.conf


# generate: writes the two Samba texts and lets samba-includes add the lines.
generate() {
  RC=0
  "$BUILD_DIR/gen_texts" "$GLOBAL" "$SHARES" - - - 2>"$T/err" || RC=$?
  _slurp ERR "$T/err"
  expect_rc "texts generated" 0
  run_aux samba-includes /etc/samba/smb.conf "$GLOBAL" "$SHARES"
  expect_rc "includes added" 0
}

# check_testparm DESC: testparm loads the configuration without complaint.
check_testparm() {
  RC=0
  testparm -s >"$T/dump" 2>"$T/tperr" || RC=$?
  _slurp ERR "$T/tperr"
  _slurp DUMP "$T/dump"
  expect_rc "$1: testparm accepts it" 0
  expect_contains "$1: loaded" "Loaded services file OK." "$ERR"
  expect_not_contains "$1: no unknown parameter" "nknown" "$ERR"
  expect_not_contains "$1: no warning" "WARNING" "$ERR"
}

# param SECTION NAME: the value testparm gives for one parameter.
param() { testparm -s --section-name="$1" --parameter-name="$2" 2>/dev/null; }

# expect_params DESC SECTION NAME=VALUE...
expect_params() {
  local desc=$1 section=$2 kv
  shift 2
  for kv in "$@"; do expect_eq "$desc: [$section] ${kv%%=*}" "${kv#*=}" "$(param "$section" "${kv%%=*}")"; done
}

mkdir -p /srv/public /srv/private /srv/plain /srv/nfsonly
mkdir -p /etc/brindle
cat >/etc/brindle/fileserver.conf <<'CONF'
# Managed by brindle-fileserver
WORKGROUP="HOME"
SERVER_NAME="files-1"
SMB_MIN="SMB3"
RECYCLE="no"
CONF
share_file public PATH=/srv/public "COMMENT=Public files" SMB=yes GUEST=read WRITE=bob RECYCLE=yes
share_file private PATH=/srv/private SMB=yes "READ=alice @staff" "WRITE=bob carol\$" BROWSEABLE=no
share_file plain PATH=/srv/plain SMB=yes RECYCLE=
share_file nfsonly PATH=/srv/nfsonly SMB=no NFS=yes NFS_CLIENTS=10.0.0.0/8

# The distribution's own smb.conf.
cp /etc/samba/smb.conf "$T/debian.conf"
generate
check_testparm "debian smb.conf"
expect_params "global" global "workgroup=HOME" "netbios name=FILES-1" "server string=Brindle file server" \
  "server min protocol=SMB3" "map to guest=Bad User" "disable netbios=Yes" "smb ports=445"
expect_params "guest share" public "path=/srv/public" "comment=Public files" "guest ok=Yes" "write list=bob" \
  "valid users=" "read only=Yes" "browseable=Yes" "vfs objects=recycle" "recycle:repository=.recycle/%U" \
  "recycle:keeptree=yes" "recycle:versions=yes" "inherit acls=Yes" "create mask=0664" "directory mask=02775"
expect_params "private share" private "valid users=alice @staff bob carol\$" "write list=bob carol\$" \
  "browseable=No" "guest ok=No" "vfs objects="
expect_params "plain share" plain "valid users=root" "write list=" "vfs objects="
expect_not_contains "share without SMB" "[nfsonly]" "$DUMP"
expect_contains "administrator's shares kept" "[printers]" "$DUMP"
expect_eq "backup is the distribution's file" "$(cat "$T/debian.conf")" \
  "$(cat /etc/samba/smb.conf.brindle-fileserver.bak)"

# Defaults: no guest share, SMB2, recycle from the global setting.
printf '# Managed by brindle-fileserver\n' >/etc/brindle/fileserver.conf
share_file public PATH=/srv/public SMB=yes GUEST=Read WRITE=bob
generate
check_testparm "defaults"
expect_params "defaults" global "workgroup=WORKGROUP" "netbios name=NAS" "server min protocol=SMB2" \
  "map to guest=Never"
expect_params "defaults" public "guest ok=No" "valid users=bob" "vfs objects=recycle"

# A comment ending in a backslash must not swallow the next parameter.
share_file public PATH=/srv/public SMB=yes 'COMMENT=notes \' BROWSEABLE=no
generate
check_testparm "backslash comment"
expect_params "backslash comment" public "comment=notes" "browseable=No"

# A minimal smb.conf whose [global] is its only section; a missing one.
for start in minimal missing; do
  rm -f /etc/samba/smb.conf /etc/samba/smb.conf.brindle-fileserver.bak
  [ $start = missing ] || printf '[global]\n   workgroup = OLD\n   log level = 1\n' >/etc/samba/smb.conf
  generate
  check_testparm "$start smb.conf"
  expect_params "$start smb.conf" global "workgroup=WORKGROUP" "map to guest=Never"
  expect_params "$start smb.conf" private "write list=bob carol\$"
  expect_eq "$start smb.conf: mode" 644 "$(stat -c %a /etc/samba/smb.conf)"
done
expect_eq "missing smb.conf created" "[global]

   include = $GLOBAL

# shares of brindle-fileserver (brindle fileserver share ...)
[global]
   include = $SHARES" "$(cat /etc/samba/smb.conf)"

# Bad input stops generation with the exact message, before anything is written.
cp "$GLOBAL" "$T/global.before"
cp "$SHARES" "$T/shares.before"
bad() {
  RC=0
  "$BUILD_DIR/gen_texts" "$GLOBAL" "$SHARES" - - - 2>"$T/err" || RC=$?
  _slurp ERR "$T/err"
  expect_rc "$1 fails" 1
  expect_eq "$1: message" "$2"$'\n' "$ERR"
  expect_eq "$1: global text untouched" "$(cat "$T/global.before")" "$(cat "$GLOBAL")"
  expect_eq "$1: shares text untouched" "$(cat "$T/shares.before")" "$(cat "$SHARES")"
}
share_file zbad PATH=/srv/zbad SMB=yes "READ=@ alice"
bad "lone at sign" 'invalid principal "@" in share zbad'
share_file zbad PATH=/srv/zbad SMB=yes "WRITE=al/ice"
bad "slash in a name" 'invalid principal "al/ice" in share zbad'
share_file zbad PATH=/etc/samba SMB=yes
bad "system directory" "refusing to share a system directory: /etc/samba"
ln -s / /srv/root-link
share_file zbad PATH=/srv/root-link SMB=yes
bad "link to the root" "refusing to share the root directory"
share_file zbad PATH=srv/x SMB=yes
bad "relative path" "share path must be an absolute path"
share_file zbad PATH=/etc/samba SMB=Yes
RC=0
"$BUILD_DIR/gen_texts" "$GLOBAL" "$SHARES" - - - 2>"$T/err" || RC=$?
expect_rc "share without exact yes is not looked at" 0

finish
