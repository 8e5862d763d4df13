#!/usr/bin/env bash
# The access setting is Samba's hosts allow as well: a real smbd refuses a
# client outside the allowed networks, whether or not a firewall module
# filters the ports; without one, apply, setting access and check say so.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }
printf 'annpass11\nannpass11\n' | "$MODULE" user-add ann
run_module share-add docs /srv/docs smb
run_module share docs set write ann
expect_rc "share set up" 0
echo hello >/srv/docs/hello.txt

# A second loopback address of host scope (so it is no local network): a
# client connecting to it speaks from it.
ip addr add 127.0.0.2/32 dev lo
expect_contains "the route to 127.0.0.2 comes from it" "src 127.0.0.2" "$(ip route get 127.0.0.2)"
login() { smbclient "//$1/docs" -U ann%annpass11 -c 'get hello.txt -' 2>&1; }

run_module setting access 10.1.0.0/16
expect_rc "setting access" 0
expect_eq "with the firewall module: no warning" "" "$ERR"
expect_contains "hosts allow" "   hosts allow = 10.1.0.0/16 127.0.0.1 ::1" "$(cat /etc/samba/brindle-global.conf)"
expect_eq "testparm reads it" "hosts allow = 10.1.0.0/16 127.0.0.1 ::1" \
  "$(testparm -s --parameter-name='hosts allow' /etc/samba/smb.conf 2>/dev/null | sed 's/^/hosts allow = /')"
out=$(login 127.0.0.2)
expect_not_contains "a client from 127.0.0.2 is refused" "hello" "$out"
expect_contains "smbd refuses it" "NT_STATUS" "$out"
expect_contains "the server's own address still logs in" "hello" "$(login 127.0.0.1)"
grep -q "Denied connection from 127.0.0.2" "$SANDBOX_STATE/smbd.log" && _pass || _fail "smbd logged the refusal"

run_module setting access any
expect_not_contains "access any: no hosts allow" "hosts allow" "$(cat /etc/samba/brindle-global.conf)"
expect_contains "access any: 127.0.0.2 logs in again" "hello" "$(login 127.0.0.2)"

# Without a firewall module: one warning line, and check warns.
export BRINDLE_LIB=$T/nolib
run_module setting access 10.1.0.0/16
expect_rc "setting access without a firewall module" 0
warning="warning: no firewall module ($T/nolib/modules/firewall/module): the ports are not filtered; only Samba's hosts allow and each share's NFS clients hold access 10.1.0.0/16"
expect_eq "one warning line" "$warning"$'\n' "$ERR"
expect_not_contains "still refused by smbd" "hello" "$(login 127.0.0.2)"
run_module apply
expect_eq "apply warns too" "$warning"$'\n' "$ERR"
run_module share docs set comment "Documents"
expect_eq "other changes do not repeat it" "" "$ERR"
run_module check
expect_contains "check warns" "warn firewall             ${warning#warning: }" "$OUT"
run_module setting access any
expect_eq "access any: nothing to filter" "" "$ERR"
run_module check
expect_not_contains "access any: no warning in check" "warn firewall" "$OUT"
finish
