# share-add, share set and share-remove against the real files, folders and
# account databases; twenty concurrent changes.
source "$(dirname "$0")/lib.sh"

dir=/etc/brindle/fileserver.d
# Two local networks on an interface of the sandbox's own network.
ip link add lan0 type veth peer name lan1
ip addr add 192.0.2.10/24 dev lan0
ip addr add 198.51.100.7/24 dev lan0
ip link set lan0 up

# --- share-add -----------------------------------------------------------
run_module share-add data /srv/data/
expect_rc "share-add data" 0
expect_eq "share file of a share for both protocols" '# Managed by brindle-fileserver
PATH="/srv/data"
SMB="yes"
NFS="yes"
GUEST="no"
BROWSEABLE="yes"
NFS_CLIENTS="192.0.2.0/24:ro 198.51.100.0/24:ro"
NFS_SQUASH="root"' "$(cat $dir/data.share)"
expect_eq "new folder mode" "2770 root root" "$(stat -c '%a %U %G' /srv/data)"
expect_contains "exported to the local networks" '"/srv/data" 192.0.2.0/24(ro,sync,no_subtree_check,root_squash)' \
  "$(cat /etc/exports.d/brindle.exports)"
expect_eq "exportfs parses the exports" "0" "$(exportfs -ra >/dev/null 2>&1; echo $?)"
expect_contains "exportfs -v shows the export" "/srv/data" "$(exportfs -v)"

(umask 077 && "$MODULE" share-add deep /srv/new/a/b smb)
expect_eq "missing levels created 0755, the last one 02770, whatever the umask" "755 755 2770" \
  "$(stat -c %a /srv/new /srv/new/a /srv/new/a/b | tr '\n' ' ' | sed 's/ $//')"
expect_eq "smb share file" '# Managed by brindle-fileserver
PATH="/srv/new/a/b"
SMB="yes"
NFS="no"
GUEST="no"
BROWSEABLE="yes"
NFS_SQUASH="root"' "$(cat $dir/deep.share)"
useradd -M ann
run_module share deep set write ann
expect_rc "write for ann" 0
expect_eq "ann reaches the deep share through the new parents" yes \
  "$(as_user ann touch /srv/new/a/b/ann.txt && echo yes || echo no)"
# Inside another share, new parents take that share's default entries, as a
# full repair would give them.
run_module share-add team /srv/team smb
run_module share team set write ann
run_module share-add inner /srv/team/projects/inner smb
expect_rc "share inside a share" 0
before=$(getfacl -cp /srv/team/projects)
expect_contains "the new parent has the outer share's entries" "user:ann:rwx" "$before"
run_module apply
expect_eq "a full repair leaves the new parent as it was" "$before" "$(getfacl -cp /srv/team/projects)"
run_module share-remove inner
run_module share-remove team

mkdir -m 0750 /srv/existing
run_module share-add existing /srv/existing nfs
expect_rc "share-add of an existing folder" 0
expect_contains "nfs share" 'SMB="no"' "$(cat $dir/existing.share)"

touch /srv/plainfile
mkdir -p /srv/links && ln -s /etc/samba /srv/links/samba && ln -s / /srv/links/root && ln -s /var /srv/links/var
while IFS='~' read -r desc message args; do
  # shellcheck disable=SC2086
  run_module share-add $args
  expect_eq "$desc" "$message
" "$ERR"
done <<'CASES'
existing name~share already exists or invalid arguments; use share-add <name> <path> [smb|nfs|both]~data /srv/other
a file~share path is not a directory~file /srv/plainfile
a link into /etc~refusing to share a system directory: /srv/links/samba/x~lnk /srv/links/samba/x
a link to /~refusing to share the root directory~root /srv/links/root
/var/lib~refusing to share a system directory: /var/lib/x~vl /var/lib/x
a link to a folder above /var/lib~refusing to share a folder that contains the system directory /var/lib: /srv/links/var~lv /srv/links/var
relative~share path must be an absolute path~rel data/x
CASES
# /var itself, tried on a private tmpfs over /var so that a fault could never
# reach the machine's /var.
RC=0
unshare --mount --propagation private -- bash -c \
  'mount -t tmpfs var /var && mkdir -p /var/lib /var/tmp && exec "$0" share-add v /var smb' "$MODULE" \
  >"$T/out" 2>"$T/err" || RC=$?
_slurp ERR "$T/err"
expect_rc "share-add /var" 1
expect_eq "/var refused" "refusing to share a folder that contains the system directory /var/lib: /var
" "$ERR"
expect_eq "refused shares leave no file" "data.share deep.share existing.share" "$(ls $dir | tr '\n' ' ' | sed 's/ $//')"
expect_eq "no folder under a refused path" "no" "$([ -e /var/lib/x ] && echo yes || echo no)"

# --- share set -----------------------------------------------------------
useradd -M alice
groupadd team
run_module share data set write "alice  @team"
expect_rc "write with two principals" 0
expect_contains "stored one space apart" 'WRITE="alice @team"' "$(cat $dir/data.share)"
expect_contains "ACLs follow" "user:alice:rwx" "$(getfacl -p /srv/data 2>/dev/null)"
expect_contains "default ACLs follow" "default:group:team:rwx" "$(getfacl -p /srv/data 2>/dev/null)"

run_module share data set Guest read
expect_contains "key in any case" 'GUEST="read"' "$(cat $dir/data.share)"
run_module share data set nfs-clients "10.0.0.0/24:rw  host*.lan"
expect_contains "clients stored with their spacing" 'NFS_CLIENTS="10.0.0.0/24:rw  host*.lan"' "$(cat $dir/data.share)"
run_module share data set recycle ""
expect_contains "empty recycle" 'RECYCLE=""' "$(cat $dir/data.share)"
run_module share data set read ""
expect_contains "empty read" 'READ=""' "$(cat $dir/data.share)"
run_module share data set comment "Family photos"
expect_contains "comment" 'COMMENT="Family photos"' "$(cat $dir/data.share)"
expect_contains "comment reaches Samba" "comment = Family photos" "$(cat /etc/samba/brindle-shares.conf)"

cp $dir/data.share "$T/data.before"
while IFS='|' read -r key value message; do
  run_module share data set "$key" "$value"
  expect_eq "refused $key=$value" "$message
" "$ERR"
  expect_eq "refused $key=$value leaves the file" "" "$(cmp "$T/data.before" $dir/data.share 2>&1)"
done <<'CASES'
guest|yes|invalid value for guest
path|/srv/other|unknown share setting "path"
write|alice nobody-here|unknown principal "nobody-here"
read|@|unknown principal "@"
read|@nogroup-here|unknown principal "@nogroup-here"
nfs-clients|10.0.0.0/33|invalid NFS client "10.0.0.0/33"
comment|say "hi"|invalid value for COMMENT
CASES

# --- share-remove --------------------------------------------------------
echo keep >/srv/new/a/b/file
run_module share-remove deep
expect_rc "share-remove" 0
expect_eq "folder and content stay" "keep" "$(cat /srv/new/a/b/file)"
expect_eq "share file gone" "no" "$([ -e $dir/deep.share ] && echo yes || echo no)"
expect_not_contains "section gone" "[deep]" "$(cat /etc/samba/brindle-shares.conf)"

# --- twenty changes at once ----------------------------------------------
settings=("workgroup TEAM" "server-name files-1" "smb-min SMB3" "nfs-versions 3,4" "recycle no" "access 192.0.2.0/24")
pids=()
for i in $(seq 1 14); do
  "$MODULE" share-add "c$i" "/srv/c$i" >"$T/c$i.out" 2>&1 &
  pids+=($!)
done
for i in "${!settings[@]}"; do
  # shellcheck disable=SC2086
  "$MODULE" setting ${settings[$i]} >"$T/s$i.out" 2>&1 &
  pids+=($!)
done
# Readers meanwhile never wait and never see half a file.
for i in $(seq 1 5); do
  ("$MODULE" shares >"$T/r$i.out" 2>&1; echo $? >"$T/r$i.rc") &
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
wait
expect_eq "all twenty changes succeed" "0" "$failed"
# An action kept waiting more than a second says whom it waits for, once.
waiting='^waiting for the module lock, held by process [0-9]+ running "(share-add|setting)"$'
expect_eq "no errors printed" "" "$(cat "$T"/c*.out "$T"/s*.out | grep -vE "$waiting")"
expect_eq "at most one waiting line each" "" "$(for f in "$T"/c*.out "$T"/s*.out; do
  [ "$(wc -l <"$f")" -le 1 ] || echo "$f"; done)"
expect_eq "readers succeed" "0 0 0 0 0" "$(cat "$T"/r*.rc | tr '\n' ' ' | sed 's/ $//')"
for i in $(seq 1 14); do
  expect_eq "share c$i whole" "# Managed by brindle-fileserver
PATH=\"/srv/c$i\"
SMB=\"yes\"
NFS=\"yes\"
GUEST=\"no\"
BROWSEABLE=\"yes\"
NFS_CLIENTS=\"192.0.2.0/24:ro 198.51.100.0/24:ro\"
NFS_SQUASH=\"root\"" "$(cat $dir/c$i.share)"
  expect_contains "share c$i in the Samba configuration" "[c$i]" "$(cat /etc/samba/brindle-shares.conf)"
done
expect_eq "every setting present" '# Managed by brindle-fileserver
WORKGROUP="TEAM"
SERVER_NAME="files-1"
SMB_MIN="SMB3"
NFS_VERSIONS="3,4"
RECYCLE="no"
ACCESS="192.0.2.0/24"' "$(cat /etc/brindle/fileserver.conf)"
expect_eq "no temporary file left" "" \
  "$(find /etc/brindle /etc/samba /etc/exports.d /etc/nfs.conf.d -name '.brindle-*' 2>/dev/null)"

# A share added before others in name order is written where every later
# apply writes it.
run_module share-add zz-last /srv/zz-last smb
run_module share-add aa-first /srv/aa-first both
written=$(cat /etc/samba/brindle-shares.conf /etc/exports.d/brindle.exports)
run_module apply
expect_eq "a new share's section stands where the next apply puts it" "$written" \
  "$(cat /etc/samba/brindle-shares.conf /etc/exports.d/brindle.exports)"

finish
