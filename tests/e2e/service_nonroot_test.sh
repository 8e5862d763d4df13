#!/usr/bin/env bash
# Reports run by a user other than root: where an answer needs a source only
# root may read (Samba's account database and state, folders closed to the
# user), they say "unknown: needs root" instead of a wrong answer.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }
printf 'annpass1\nannpass1\n' | "$MODULE" user-add ann >/dev/null || _fail "user-add ann"
useradd -M eve  # no Samba account
run_module share-add docs /srv/docs smb
run_module share docs set write 'ann eve'
mkdir /srv/docs/sub
echo x >/srv/docs/sub/f.txt

# as_nobody ACTION...: the module as nobody, with the usual administrator's
# PATH; sets OUT, ERR and RC.
as_nobody() {
  RC=0
  setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
    env PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$MODULE" "$@" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
}

# As root the answers are known.
run_module users
expect_contains "root: ann's Samba account" "sharing only " "$(grep '^ann ' <<<"$OUT")"

as_nobody users
expect_rc "users" 0
expect_eq "users: ann unknown" "ann                  sharing only, Samba unknown: needs root docs(rw)" "$(grep '^ann ' <<<"$OUT")"
expect_not_contains "users: nobody is said to lack Samba" "no Samba" "$OUT"
as_nobody status
expect_not_contains "status: nobody is said to lack Samba" "no Samba" "$OUT"
expect_contains "status: unknown" "Samba unknown: needs root" "$OUT"
as_nobody settings
expect_contains "settings row: unknown, the columns kept" $'users\tUsers\tunknown: needs root - edit ...\tdialog\t-\n' "$OUT"

for u in ann eve; do
  as_nobody access "$u" docs
  expect_rc "access $u" 0
  expect_eq "access $u: unknown" "unknown: needs root" "$(head -n 1 <<<"$OUT")"
  expect_not_contains "access $u: no claim of a missing account" "has no Samba account" "$OUT"
done

as_nobody check --deep
expect_contains "check: the accounts are unknown" "warn samba accounts       unknown: needs root" "$OUT"
expect_contains "check: ann's right is unknown" "warn share docs           user ann: configured read and write, enforced unknown: needs root" "$OUT"
expect_contains "check: the files below are unknown" "warn share docs           files below: unknown: needs root" "$OUT"
expect_not_contains "check: no file count" "files below hold" "$OUT"
# As root the same check knows: eve's right is dead.
run_module check
expect_contains "root check: eve's dead right" "fail share docs           user eve: configured read and write, enforced no access: samba: eve has no Samba account" "$OUT"
expect_not_contains "root check: nothing unknown" "unknown" "$OUT"

as_nobody connections
expect_eq "connections: unknown" $'Samba:\nunknown: needs root\n' "$OUT"

stop_smbd
finish
