#!/usr/bin/env bash
# check against hand-made drifts: each drift of a clean configuration that
# changes who reaches the data gives its exact fail line and exit status 1;
# where the drift is in something apply owns, apply repairs it; clean
# configurations of other shapes stay all ok.
source "$(dirname "$0")/lib.sh"

# Debian's smb.conf also serves [homes], [printers] and [print$], which check
# warns of; this server keeps Debian's [global] section alone.
sed '/^\[homes\]/,$d' /usr/share/samba/smb.conf >/etc/samba/smb.conf

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
touch "$SANDBOX_STATE/units/nfs-server.active"
for u in ann bob carl; do useradd -M "$u"; done
set_password() { printf 'pw123456\npw123456\n' | smbpasswd -s -a "$1" >/dev/null; }
for u in ann bob; do set_password "$u"; done

run_module share-add docs /srv/docs smb
run_module share docs set read bob
run_module share docs set write ann
run_module share-add data /srv/data nfs
run_module share data set nfs-clients '10.0.0.0/24:rw'
mkdir -p /srv/docs/sub
run_module apply
expect_rc "apply" 0

# The levels found: the first word of every line but the summary.
levels() { grep -v '^summary: ' <<<"$OUT" | awk 'NF {print $1}' | sort -u | paste -sd' '; }
run_module check --deep
expect_eq "clean: only ok lines" "ok" "$(levels)"
expect_rc "clean: exit status" 0

cp /etc/samba/smb.conf "$T/smb.conf"
# smb_add LINE...: appends lines to smb.conf, after the shares;
# smb_global LINE: puts a line into [global] after the brindle global include
# line, where it applies to every share.
smb_add() { printf '%s\n' "$@" >>/etc/samba/smb.conf; }
smb_global() { sed -i "\#^ *include = /etc/samba/brindle-global.conf#a $1" /etc/samba/smb.conf; }
# In the fail lines, @END@ stands for the number of the first line smb_add
# appends, @GLOBAL@ for the line smb_global adds.
global_line=$(($(grep -n 'include = /etc/samba/brindle-global.conf' /etc/samba/smb.conf | cut -d: -f1) + 1))
end_line=$(($(wc -l </etc/samba/smb.conf) + 1))
# @EXPORTS@: the line appended to /etc/exports.
cp /etc/exports "$T/exports"
exports_line=$(($(wc -l </etc/exports) + 1))
smb_restore() { cp "$T/smb.conf" /etc/samba/smb.conf; }
mkdir -p /var/lib/samba/usershares && chmod 1770 /var/lib/samba/usershares

# name | drift | the line check must print (level, subject padded to 20,
# message) | exit status | undo, or "apply" when apply must repair it.
while IFS='|' read -r name drift want rc undo; do
  [ -n "$name" ] || continue
  want=${want//@END@/$end_line}
  want=${want//@GLOBAL@/$global_line}
  want=${want//@EXPORTS@/$exports_line}
  eval "$drift"
  run_module check --deep
  if grep -qxF -- "$want" <<<"$OUT"; then
    _pass
  else
    _fail "$name: no line $want"
    printf '%s\n' "$OUT" | grep -v '^ok ' | sed 's/^/    /' >&2
  fi
  expect_rc "$name: exit status" "$rc"
  if [ "$undo" = apply ]; then
    run_module apply
    expect_rc "$name: apply" 0
  else
    eval "$undo"
  fi
  run_module check --deep
  expect_eq "$name: clean again" "ok" "$(levels)"
  [ "$(levels)" = ok ] || printf '%s\n' "$OUT" | grep -v '^ok ' | sed 's/^/    /' >&2
done <<'TABLE'
force user in [global]|smb_global 'force user = root'|fail share docs           testparm: force user is "root", the settings give ""|1|smb_restore
force user in a second [docs]|smb_add '[docs]' 'force user = root'|fail share docs           testparm: force user is "root", the settings give ""|1|smb_restore
second [docs] named|smb_add '[docs]' 'force user = root'|fail share docs           section [docs] is written 2 times (/etc/samba/brindle-shares.conf line 3, /etc/samba/smb.conf line @END@): Samba merges the later ones into the first|1|smb_restore
admin users in [global] after the include|smb_global 'admin users = bob'|fail share docs           testparm: admin users is "bob", the settings give ""|1|smb_restore
invalid users in [global]|smb_global 'invalid users = ann'|fail share docs           testparm: invalid users is "ann", the settings give ""|1|smb_restore
hosts deny|smb_global 'hosts deny = ALL'|fail share docs           testparm: hosts deny is "ALL", the settings give ""|1|smb_restore
read list in a repeated section|smb_add '[DOCS]' 'read list = ann'|fail share docs           testparm: read list is "ann", the settings give ""|1|smb_restore
vfs objects emptied|smb_add '[docs]' 'vfs objects ='|fail share docs           testparm: vfs objects is "", the settings give "recycle"|1|smb_restore
recycle option changed|smb_add '[docs]' 'recycle:repository = /tmp'|fail share docs           testparm: recycle:repository is "/tmp", the settings give ".recycle/%U"|1|smb_restore
config file redirection|smb_global 'config file = /etc/samba/other.conf'|fail samba                config file = /etc/samba/other.conf (/etc/samba/smb.conf line @GLOBAL@): Samba reads /etc/samba/other.conf in place of /etc/samba/smb.conf|1|smb_restore
config file in testparm|smb_global 'config file = /etc/samba/other.conf'|fail share docs           testparm: config file is "/etc/samba/other.conf", the settings give ""|1|smb_restore
username map|echo 'ann = bob' >/etc/samba/users.map; smb_global 'username map = /etc/samba/users.map'|fail share docs           testparm: username map is "/etc/samba/users.map", the settings give ""|1|smb_restore
guest account|smb_global 'guest account = ann'|fail share docs           testparm: guest account is "ann", the settings give "nobody"|1|smb_restore
wide links|smb_global 'wide links = yes'|fail share docs           testparm: wide links is "Yes", the settings give "No"|1|smb_restore
writeable synonym|smb_add '[docs]' 'writeable = yes'|fail share docs           testparm: read only is "No", the settings give "Yes"|1|smb_restore
include of another file|echo '[docs]' 'force group = root' >/etc/samba/extra.conf; sed -i 's/ force/\n force/' /etc/samba/extra.conf; smb_global 'include = /etc/samba/extra.conf'|fail share docs           testparm: force group is "root", the settings give ""|1|smb_restore
user share on the folder|net usershare add ushare /srv/docs c S-1-1-0:F guest_ok=y|fail share docs           user share [ushare] (net usershare) serves the same folder /srv/docs, outside the settings|1|net usershare delete ushare
second share on the folder|smb_add '[other]' 'path = /srv/docs' 'guest ok = yes'|fail share docs           Samba share [other] serves the same folder /srv/docs, outside the settings|1|smb_restore
share on the folder around it|smb_add '[all]' 'path = /srv'|fail share docs           Samba share [all] serves the folder /srv around it, outside the settings|1|smb_restore
share on a folder inside it|smb_add '[sub]' 'path = /srv/docs/sub'|fail share docs           Samba share [sub] serves the folder /srv/docs/sub inside it, outside the settings|1|smb_restore
share on the NFS share's folder|smb_add '[d2]' 'path = /srv/data'|fail share data           Samba share [d2] serves the same folder /srv/data, outside the settings|1|smb_restore
generated share text edited|sed -i 's/write list = ann/write list = ann carl/' /etc/samba/brindle-shares.conf|fail share docs           testparm: write list is "ann carl", the settings give "ann"|1|apply
Samba account disabled|smbpasswd -d bob >/dev/null|fail user bob             the Samba account bob is disabled: bob cannot log in|1|smbpasswd -e bob >/dev/null
Samba password expired|net sam set pwdmustchangenow ann yes >/dev/null 2>&1|warn user ann             the Samba password of ann has expired: no login until it is changed (brindle fileserver user-passwd ann)|0|set_password ann
system users differing in case|useradd -M Ann|fail user Ann             system users Ann and ann are one account to Samba, which ignores letter case in account names: a login as any of them works as ann|1|userdel Ann
folder owner changed|chown bob /srv/docs|fail share docs           folder /srv/docs is owned by bob, share-add makes it root's: the owner has rights outside the settings|1|chown root /srv/docs
folder group changed|chgrp carl /srv/docs|fail share docs           folder /srv/docs has the owning group carl, share-add gives it root: the group's members have rights outside the settings|1|chgrp root /srv/docs
setgid bit removed|chmod g-s /srv/docs|warn share docs           folder /srv/docs has mode 0770 without the setgid bit of share-add's 2770: new entries take their creator's group|0|chmod g+s /srv/docs
sticky bit set|chmod +t /srv/data|fail share data           folder /srv/data has mode 3770 with the sticky bit, unlike share-add's 2770: writers cannot remove others' entries|1|chmod -t /srv/data
generated nfs.conf file edited|sed -i 's/^vers3=n$/vers3=y/' /etc/nfs.conf.d/90-brindle.conf|fail nfs                  nfsconf: [nfsd] vers3 is "y", the settings give "n" (nfs.conf and nfs.conf.d read together)|1|apply
hand-added ACL entry|setfacl -m u:carl:rwx /srv/docs|fail share docs           ACL of /srv/docs: entry user:carl:rwx is not in the settings|1|apply
stale export in /etc/exports|echo '/srv/docs *(rw,no_root_squash,insecure)' >>/etc/exports|fail share docs           /etc/exports line @EXPORTS@ exports the same folder /srv/docs to * (rw,no_root_squash,insecure), outside the settings|1|cp "$T/exports" /etc/exports
export in another exports.d file|echo '/srv/data 10.9.9.9(rw)' >/etc/exports.d/extra.exports|fail share data           /etc/exports.d/extra.exports line 1 exports the same folder /srv/data to 10.9.9.9 (rw), outside the settings|1|rm /etc/exports.d/extra.exports
live export added|exportfs -o rw 10.1.1.1:/srv/data 2>/dev/null|fail share data           exportfs -s exports the same folder /srv/data to 10.1.1.1 (sync,wdelay,hide,no_subtree_check,sec=sys,rw,root_squash,no_all_squash), outside the settings|1|exportfs -u 10.1.1.1:/srv/data
live export of the folder around a share|exportfs -o ro 10.1.1.1:/srv 2>/dev/null|fail share docs           exportfs -s exports the folder /srv around it to 10.1.1.1 (sync,wdelay,hide,no_subtree_check,sec=sys,ro,root_squash,no_all_squash), outside the settings|1|exportfs -u 10.1.1.1:/srv
live export of a folder inside a share|exportfs -o rw 10.1.1.1:/srv/docs/sub 2>/dev/null|fail share docs           exportfs -s exports the folder /srv/docs/sub inside it to 10.1.1.1 (sync,wdelay,hide,no_subtree_check,sec=sys,rw,root_squash,no_all_squash), outside the settings|1|exportfs -u 10.1.1.1:/srv/docs/sub
generated export repeated in /etc/exports|echo '/srv/data 10.0.0.0/24(rw,no_root_squash)' >>/etc/exports|fail share data           /etc/exports line @EXPORTS@ exports the same folder /srv/data to 10.0.0.0/24 (rw,no_root_squash), outside the settings|1|cp "$T/exports" /etc/exports
NFSv3 switched on in nfs.conf.d|printf '[nfsd]\nvers3=y\n' >/etc/nfs.conf.d/95-other.conf|fail nfs                  nfsconf: [nfsd] vers3 is "y", the settings give "n" (nfs.conf and nfs.conf.d read together)|1|rm /etc/nfs.conf.d/95-other.conf
mountd port moved in nfs.conf|sed -i 's/^\[mountd\]$/&\nport=4000/' /etc/nfs.conf; printf '[mountd]\nport=4000\n' >/etc/nfs.conf.d/99-last.conf|fail nfs                  nfsconf: [mountd] port is "4000", the settings give "20048" (nfs.conf and nfs.conf.d read together)|1|rm /etc/nfs.conf.d/99-last.conf; sed -i '/^port=4000$/d' /etc/nfs.conf
subfolder owned by another user|chown carl /srv/docs/sub|fail share docs           1 folder below is owned by a user whose owner rights exceed the settings: /srv/docs/sub (carl: rwx, the settings give ---)|1|chown root /srv/docs/sub
folder of a reader owned by them|mkdir /srv/docs/sub/r; chown bob /srv/docs/sub/r|fail share docs           1 folder below is owned by a user whose owner rights exceed the settings: /srv/docs/sub/r (bob: rwx, the settings give r-x)|1|rmdir /srv/docs/sub/r
Samba section named as an NFS share|smb_add '[data]' 'path = /srv/data'|fail share data           Samba share [data] serves the same folder /srv/data, outside the settings|1|smb_restore
Samba account locked|pdbedit -r -c '[L]' -u bob >/dev/null|warn user bob             the Samba account bob is locked after failed logins|0|pdbedit -r -c '[]' -u bob >/dev/null; pdbedit -z -u bob >/dev/null
TABLE

# A file below owned by a user without rights is no finding: they cannot
# reach it through the folders.
echo x >/srv/docs/sub/f
chown carl /srv/docs/sub/f
run_module check --deep
expect_eq "file owned by carl: only ok lines" "ok" "$(levels)"
rm /srv/docs/sub/f

# Clean configurations of other shapes stay all ok: NFSv3, SMB3, no recycle
# bin, a guest share exported to several clients with everybody squashed, a
# path with a space, a group writer, a nested share, a hidden share.
groupadd share-team
usermod -aG share-team carl
while IFS='|' read -r what; do
  [ -n "$what" ] || continue
  eval "run_module $what"
  expect_rc "shape: $what" 0
done <<'SHAPES'
setting nfs-versions 3,4
setting smb-min SMB3
setting recycle no
share-add pub '/srv/pub lic' both
share pub set guest read
share pub set nfs-clients '*.lan 10.2.0.0/16:rw'
share pub set nfs-squash all
share-add inner /srv/docs/inner smb
share inner set write @share-team
share inner set recycle yes
share docs set browseable no
share data set nfs-squash none
SHAPES
mkdir -p /srv/docs/inner/deeper
run_module apply
expect_rc "shapes: apply" 0
run_module check --deep
# The nested share keeps its warning (its users pass through the outer one).
expect_eq "shapes: only ok lines besides the nested share" \
  "warn share inner          folder /srv/docs/inner lies inside share docs (/srv/docs)" \
  "$(grep -v -e '^ok ' -e '^summary: ' <<<"$OUT" | grep .)"
expect_rc "shapes: exit status" 0

finish
