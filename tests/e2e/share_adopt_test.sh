#!/usr/bin/env bash
# share-adopt: a share written by hand into Debian's smb.conf is taken into
# the settings with every login's rights unchanged (a real smbd and
# smbclient, read and write tried per user); its section leaves smb.conf,
# the rest of the file stays byte for byte. A share with a parameter the
# settings cannot represent is refused with nothing changed.
source "$(dirname "$0")/lib.sh"

cp /usr/share/samba/smb.conf /etc/samba/smb.conf
cat >>/etc/samba/smb.conf <<'CONF'

# kept by hand until now
[old]
   comment = Old files
   path = /srv/old
   valid users = ann, bob
   write list = ann
   create mask = 0600

[forced]
   path = /srv/forced
   valid users = ann
   force user = nobody
   hosts deny = 10.0.0.5
CONF
mkdir -p /srv/old /srv/forced /etc/brindle
echo "old file" >/srv/old/a.txt
chmod 0777 /srv/old && chmod 0666 /srv/old/a.txt
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
for u in ann bob carl; do printf '%spass11\n%spass11\n' "$u" "$u" | "$MODULE" user-add "$u"; done
run_module apply
expect_rc "apply" 0
start_smbd || { _fail "smbd did not start"; finish; }
echo "from $$" >"$T/up.txt"

# rights: "user read write" for each login on [old].
rights() {
  local u r w
  for u in ann bob carl; do
    r=no w=no
    [ "$(smbclient //127.0.0.1/old -U "$u%${u}pass11" -c 'get a.txt -' 2>/dev/null)" != "old file" ] || r=yes
    smbclient //127.0.0.1/old -U "$u%${u}pass11" -c "put $T/up.txt up-$u.txt" 2>&1 | grep -q NT_STATUS || w=yes
    echo "$u read=$r write=$w"
  done
}
before=$(rights)
expect_eq "rights of the hand-written share" "ann read=yes write=yes
bob read=yes write=no
carl read=no write=no" "$before"
rm -f /srv/old/up-*
conf_before=$(cat /etc/samba/smb.conf; printf x)
run_module check
expect_contains "check points to share-adopt" "brindle fileserver share-adopt old takes it into the settings" "$OUT"

# Refused: each parameter named, nothing changed.
run_module share-adopt forced
expect_rc "share-adopt forced" 1
expect_eq "the refusal names each parameter" "cannot adopt [forced] in /etc/samba/smb.conf:$(grep -n '^\[forced\]' /etc/samba/smb.conf | cut -d: -f1), the settings cannot represent:
  force user = nobody (not kept by the settings)
  hosts deny = 10.0.0.5 (not kept by the settings)
" "$ERR"
expect_eq "smb.conf unchanged" "$conf_before" "$(cat /etc/samba/smb.conf; printf x)"
[ ! -e /etc/brindle/fileserver.d/forced.share ] && _pass || _fail "no share file for a refused share"
ls /etc/samba/*.brindle-adopt-* >/dev/null 2>&1 && _fail "no backup for a refused share" || _pass

# Refused as share-add would: a reserved name, a system folder.
run_module share-adopt homes
expect_eq "a reserved name" $'share name "homes" is reserved by Samba\n' "$ERR"
printf '[etc]\n   path = /etc\n   valid users = ann\n' >>/etc/samba/smb.conf
run_module share-adopt etc
expect_eq "a system folder" $'refusing to share a system directory: /etc\n' "$ERR"
sed -i '/^\[etc\]$/,$d' /etc/samba/smb.conf
run_module share-adopt nosuch
expect_eq "no such share" $'no share "nosuch" in smb.conf or the files it includes\n' "$ERR"

run_module share-adopt old
expect_rc "share-adopt old" 0
expect_eq "nothing printed" "" "$ERR"
expect_eq "the share file" '# Managed by brindle-fileserver
PATH="/srv/old"
COMMENT="Old files"
SMB="yes"
NFS="no"
READ="bob"
WRITE="ann"
GUEST="no"
BROWSEABLE="yes"
NFS_SQUASH="root"
RECYCLE="no"' "$(cat /etc/brindle/fileserver.d/old.share)"
expected=$(python3 - <<'PY'
import sys
text = open("/etc/samba/smb.conf.brindle-adopt-old.bak").read()
start = text.index("[old]\n")
end = text.index("   create mask = 0600\n", start) + len("   create mask = 0600\n")
sys.stdout.write(text[:start] + text[end:] + "x")
PY
)
expect_eq "the backup is the file before" "$conf_before" "$(cat /etc/samba/smb.conf.brindle-adopt-old.bak; printf x)"
expect_eq "smb.conf without the section, the rest byte for byte" "$expected" "$(cat /etc/samba/smb.conf; printf x)"
after=$(rights)
expect_eq "every login keeps its rights" "$before" "$after"
run_module check
expect_rc "check after adoption" 0
expect_not_contains "no longer outside the settings" "samba share old" "$OUT"
expect_contains "kept by the settings now" "share old " "$OUT"
finish
