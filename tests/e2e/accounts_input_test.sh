#!/usr/bin/env bash
# Bad input to the user and group actions: the exact message, and nothing
# changed in the account databases, Samba's or the share files.
source "$(dirname "$0")/lib.sh"

useradd -M -c "Zed Example" zed
useradd -M gone
printf 'secret12\nsecret12\n' | smbpasswd -s -a gone >/dev/null
userdel gone
groupadd share-team
mkdir -p /etc/brindle/fileserver.d
printf '# Managed by brindle-fileserver\nPATH="/srv/docs"\nREAD="zed"\n' > /etc/brindle/fileserver.d/docs.share

snapshot() {
  cat /etc/passwd /etc/group /etc/shadow /etc/gshadow /etc/brindle/fileserver.d/*
  pdbedit -L 2>/dev/null
}
before=$(snapshot)

long_user=$(printf 'u%.0s' {1..33})
long_group=$(printf 'g%.0s' {1..27})
usage="usage: brindle fileserver group-member <group> add|remove <user>"
rule="passwords must match and contain at least 8 characters"
control="passwords must not contain a NUL or other control character"
zed_id=$(id -u zed) team_id=$(getent group share-team | cut -d: -f3)
numeric() { echo "account name \"$1\" is a numeric id, not a name"; }
principal() { echo "principal \"$1\" is a numeric id, not a name"; }
a254=$(printf 'a%.0s' {1..254})
# input|arguments (tab separated)|message
while IFS='|' read -r input words want; do
  IFS=$'\t' read -r -a argv <<<"$words"
  RC=0
  printf '%b' "$input" | "$MODULE" "${argv[@]}" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
  expect_rc "$words" 1
  expect_eq "$words: message" "$want"$'\n' "$ERR"
  expect_eq "$words: no output" "" "$OUT"
done <<EOF_CASES
secret12\n|user-add|invalid account name
secret12\n|user-add	-ann|invalid account name
secret12\n|user-add	a:b|invalid account name
secret12\n|group-add	@team|invalid account name
secret12\n|user-add	Ann|invalid or existing user "Ann"
secret12\n|user-add	$long_user|invalid or existing user "$long_user"
|user-add	zed|invalid or existing user "zed"
|user-add	root|invalid or existing user "root"
secret1\n|user-add	ann|$rule
secret12\nsecret13\n|user-add	ann|$rule
|user-add	ann|$rule
ääää\n|user-add	ann|$rule
secret12\n|user-enable	nobody2|unknown user "nobody2"
secret12\n|user-passwd	nobody2|unknown user "nobody2"
secret12\n|user-remove	gone|unknown user "gone"
secret12\n|user-passwd	zed|user zed has no Samba password yet
secret1\n|user-enable	zed|$rule
abc\0defghij\n|user-add	ann|$control
abc\0defghij\n|user-enable	zed|$control
abc\033defghij\n|user-add	ann|$control
abc\rdefghij\n|user-add	ann|$control
abc\177defghij\n|user-add	ann|$control
abc\xffdefghij\n|user-add	ann|passwords must be valid UTF-8 text
${a254}a\n|user-add	ann|passwords must not be longer than 254 bytes
${a254:1}ä\n|user-add	ann|passwords must not be longer than 254 bytes
secret12\n|user-enable	$zed_id|$(numeric "$zed_id")
secret12\n|user-passwd	$zed_id|$(numeric "$zed_id")
|user-remove	$zed_id|$(numeric "$zed_id")
|user-remove	0|$(numeric 0)
|group-remove	$team_id|$(numeric "$team_id")
|group-member	team	add	$zed_id|$(numeric "$zed_id")
|share	docs	set	read	zed $zed_id|$(principal "$zed_id")
|share	docs	set	write	@$team_id|$(principal "@$team_id")
|share	docs	set	write	@share-team 0|$(principal 0)
|group-add	Team|invalid sharing group name
|group-add	$long_group|invalid sharing group name
|group-add	team|groupadd: exit status 9: groupadd: group 'share-team' already exists
|group-remove	nope|unknown sharing group "share-nope"
|group-remove	fileshare|refusing to remove group "fileshare": it is the common group of every sharing user (user-add puts each one in it); remove users with user-remove, groups of your own with group-remove <name>
|group-member	share-nope	add	zed|unknown sharing group "share-nope"
|group-member	team	add	nobody2|$usage
|group-member	team	add	zed	extra|$usage
|group-member	team	join	zed|$usage
|group-member	team	add|$usage
|group-member	team	add	@zed|$usage
EOF_CASES

# The null device is a character device but no terminal: no prompt.
run_module user-add ann </dev/null
expect_eq "null device: message" "$rule"$'\n' "$ERR"

expect_eq "nothing changed" "$before" "$(snapshot)"

# --- a failed user-add leaves no user and no Samba account ------------------
# Samba's database cannot be written: smbpasswd itself fails.
mount -o remount,ro /var/lib/samba
run_module user-add ann <<<"secret12"
mount -o remount,rw /var/lib/samba
expect_rc "read-only Samba database" 1
expect_eq "read-only Samba database: message" $'smbpasswd failed for ann: exit status 1\n' "$ERR"
expect_eq "no system user left" "" "$(getent passwd ann)"
expect_eq "no private group left" "" "$(getent group ann)"
expect_eq "no Samba account" "" "$(pdbedit -L 2>/dev/null | grep '^ann:')"
expect_contains "the common group stays" "fileshare:x:" "$(getent group fileshare)"

# The account is stored but cannot be enabled: the undo deletes it again. A
# wrapper in front of the real smbpasswd records every command line and
# refuses "-e".
mkdir -p "$T/bin"
cat >"$T/bin/smbpasswd" <<'WRAP'
#!/bin/sh
echo "$*" >>"$SANDBOX_STATE/smbpasswd.args"
[ "$1" != -e ] || { echo "cannot enable $2"; exit 3; }
exec /usr/bin/smbpasswd "$@"
WRAP
chmod 0755 "$T/bin/smbpasswd"
PATH="$T/bin:$PATH" run_module user-add ann <<<"secret12"
expect_rc "refused enable" 1
expect_eq "refused enable: message" $'smbpasswd: exit status 3: cannot enable ann\n' "$ERR"
expect_eq "smbpasswd command lines" "-s -a ann
-e ann
-x ann" "$(cat "$SANDBOX_STATE/smbpasswd.args")"
expect_eq "the undo removed the system user" "" "$(getent passwd ann)"
expect_eq "and the Samba account" "" "$(pdbedit -L 2>/dev/null | grep '^ann:')"

# The password goes nowhere but smbpasswd's standard input.
rm -f "$SANDBOX_STATE/smbpasswd.args"
PATH="$T/bin:$PATH" run_module user-add ann <<<"Pa55word-secret"
expect_rc "user-add through the wrapper" 1
useradd -M eve
PATH="$T/bin:$PATH" run_module user-enable eve <<<"Pa55word-secret"
expect_rc "user-enable through the wrapper" 1
expect_eq "no password in outputs, command lines or files" "" \
  "$(grep -rl "Pa55word" "$SANDBOX_STATE/smbpasswd.args" "$T/out" "$T/err" /etc /run /var/lib/samba /var/cache/samba /var/log 2>/dev/null)"

finish
