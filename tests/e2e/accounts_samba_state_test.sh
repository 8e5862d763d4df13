#!/usr/bin/env bash
# Samba's account states and letter-case rules: access agrees with real
# smbclient logins for disabled, expired and case-mapped accounts, and the
# account commands refuse a name Samba would take for another account.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
for u in ann Lee Max; do useradd -M "$u"; done
run_module share-add docs /srv/docs smb
run_module share docs set write 'ann Lee Max'
expect_rc "share set" 0
for u in ann Lee Max; do
  run_module user-enable "$u" <<<"pw123456"
  expect_rc "user-enable $u" 0
done
start_smbd

# put USER FILE: writes FILE into docs as USER; prints smbclient's last line.
put() {
  echo x >"$T/f"
  smbclient //localhost/docs -U "$1%pw123456" -c "put $T/f $2" 2>&1 | tail -1
}
owner() { stat -c %U "/srv/docs/$1"; }
first_line() { head -1 <<<"$OUT"; }

# A name with upper-case letters and no lower-case twin: Samba tries the
# lower-case name, finds no such user and takes the name as typed.
run_module access Lee docs
expect_eq "Lee alone: access" "read and write" "$(first_line)"
put Lee lee1.txt >/dev/null
expect_eq "Lee alone: Samba works as Lee" Lee "$(owner lee1.txt)"

# Once a user lee exists, Samba logs the name Lee in as lee.
useradd -M lee
run_module access Lee docs
expect_eq "Lee with lee: access" "no access" "$(first_line)"
expect_contains "Lee with lee: reason" "samba: Samba logs the name Lee in as the system user lee (it tries a login name in lower case first): no login as Lee" "$OUT"
expect_contains "Lee with lee: Samba works as lee, who has no right" NT_STATUS_ACCESS_DENIED "$(put Lee lee2.txt)"
run_module user-enable lee <<<"pw123456"
expect_eq "user-enable lee refused" $'the Samba account "Lee" differs from "lee" only in letter case, which Samba ignores: it would be overwritten\n' "$ERR"
expect_rc "user-enable lee: exit status" 1
userdel lee

# user-enable max after Max: refused before the password is read, Max's
# account and password stay.
useradd -M max
run_module user-enable max <<<"other-pw1"
expect_eq "user-enable max refused" $'the Samba account "Max" differs from "max" only in letter case, which Samba ignores: it would be overwritten\n' "$ERR"
expect_eq "Max's account stays" "Max" "$(pdbedit -L | cut -d: -f1 | grep -i '^max$')"
run_module check
expect_contains "check: Max and max" "fail user Max             system users Max and max are one account to Samba, which ignores letter case in account names: a login as any of them works as max" "$OUT"
expect_rc "check: exit status" 1
userdel max
expect_contains "Max's password stays" "putting file" "$(put Max max1.txt)"
expect_eq "Max logs in as Max again" Max "$(owner max1.txt)"
run_module user-add zed <<<"pw123456"
expect_rc "user-add zed" 0
run_module user-add Zed <<<"pw123456"
expect_eq "user-add Zed: not a new user name" $'invalid or existing user "Zed"\n' "$ERR"
useradd -M Zed
run_module user-enable Zed <<<"pw123456"
expect_eq "user-enable Zed refused" $'the Samba account "zed" differs from "Zed" only in letter case, which Samba ignores: it would be overwritten\n' "$ERR"
userdel Zed

# A disabled account and an expired password: no login, and access says so.
smbpasswd -d ann >/dev/null
run_module access ann docs
expect_eq "disabled: access" "no access" "$(first_line)"
expect_contains "disabled: reason" "samba: the Samba account ann is disabled: no login as ann" "$OUT"
expect_contains "disabled: real login" NT_STATUS_ACCOUNT_DISABLED "$(put ann a.txt)"
smbpasswd -e ann >/dev/null
expect_contains "enabled again: real login" "putting file" "$(put ann a.txt)"
run_module access ann docs
expect_eq "enabled again: access" "read and write" "$(first_line)"
net sam set pwdmustchangenow ann yes >/dev/null 2>&1
run_module access ann docs
expect_eq "expired: access" "no access" "$(first_line)"
expect_contains "expired: reason" "samba: the Samba password of ann has expired and must be changed first: no login as ann" "$OUT"
expect_contains "expired: real login" NT_STATUS_PASSWORD_MUST_CHANGE "$(put ann b.txt)"

stop_smbd
finish
