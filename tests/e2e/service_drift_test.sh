#!/usr/bin/env bash
# check against hand-made drifts: each drift of a clean configuration that
# changes who reaches the data gives its exact fail line and exit status 1;
# where the drift is in something apply owns, apply repairs it; clean
# configurations of other shapes stay all ok.
source "$(dirname "$0")/lib.sh"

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
smb_restore() { cp "$T/smb.conf" /etc/samba/smb.conf; }
mkdir -p /var/lib/samba/usershares && chmod 1770 /var/lib/samba/usershares

# name | drift | the line check must print (level, subject padded to 20,
# message) | exit status | undo, or "apply" when apply must repair it.
while IFS='|' read -r name drift want rc undo; do
  [ -n "$name" ] || continue
  want=${want//@END@/$end_line}
  want=${want//@GLOBAL@/$global_line}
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
TABLE

finish
