#!/bin/bash
# The flow that tools/booted-server.sh runs inside the booted container, from
# /root, with the package installed:
#   flow.sh setup          Samba only, enabled, the share media, ann may write
#                          and bob may read
#   flow.sh verify ROUND   smbd runs; real logins have exactly those rights;
#                          check reports only ok lines but the warning
#                          that no firewall module filters the ports
#   flow.sh purged         after apt-get purge: smbd serves the share no more,
#                          no file or include line of the module is left, the
#                          folder and the accounts stay
set -u
failed=0
say() { echo "booted-server: $*"; }
ok() { echo "    ok: $*"; }
bad() {
  echo "    FAIL: $*" >&2
  failed=1
}
# step COMMAND...: a step of the set-up; the flow ends when it fails.
step() {
  say "  $*"
  "$@" || { echo "    FAIL: $* (exit status $?)" >&2; exit 1; }
}
# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
# smb USER PASSWORD COMMANDS: one smbclient session on the share media; sets
# OUT (output and errors together) and RC.
smb() {
  RC=0
  OUT=$(smbclient //127.0.0.1/media -U "$1%$2" -c "$3" 2>&1) || RC=$?
}
expect_ok() {  # WHAT: the last session worked
  if [ "$RC" = 0 ] && [[ "$OUT" != *NT_STATUS_* ]]; then ok "$1"; else bad "$1 (exit status $RC): $OUT"; fi
}
expect_status() {  # WHAT STATUS: the last session failed with this status
  if [[ "$OUT" == *"$2"* ]]; then ok "$1"; else bad "$1: no $2 in: $OUT"; fi
}

GENERATED=(/etc/samba/brindle-global.conf /etc/samba/brindle-shares.conf /etc/exports.d/brindle.exports
  /etc/nfs.conf.d/90-brindle.conf /etc/brindle/firewall.d/fileserver.rules /etc/brindle/fileserver.conf
  /etc/brindle/fileserver.d /var/lib/brindle/fileserver-acls /etc/samba/smb.conf.brindle-fileserver.bak
  /run/brindle)

case ${1:-} in
  setup)
    # Debian's smb.conf also serves [homes], [printers] and [print$], which
    # check warns of: the administrator takes them out first, as it advises.
    sed -i '/^\[homes\]/,$d' /etc/samba/smb.conf
    # smb.conf as the administrator left it, before the module runs.
    cp -a /etc/samba/smb.conf /root/smb.conf.before
    step brindle-fileserver set protocols smb
    # The discovery daemons are only recommended, and the package is
    # installed without recommends: announcing the server is left out.
    step brindle-fileserver setting discovery no
    step brindle-fileserver enable
    step brindle-fileserver share-add media /srv/media smb
    step sh -c "printf 'annpass11\nannpass11\n' | brindle-fileserver user-add ann"
    step sh -c "printf 'bobpass11\nbobpass11\n' | brindle-fileserver user-add bob"
    step brindle-fileserver share media set write ann
    step brindle-fileserver share media set read bob
    ;;

  verify)
    say "  rights, ${2:-}"
    if wait_for 60 systemctl is-active --quiet smbd; then ok "smbd is active"; else bad "smbd is not active"; fi
    if systemctl is-enabled --quiet smbd; then ok "smbd is enabled"; else bad "smbd is not enabled"; fi
    name=f$(date +%s%N).txt
    echo "${2:-}" >/root/up.txt
    smb ann annpass11 "put /root/up.txt $name"
    expect_ok "ann (write) puts a file"
    owner=$(stat -c %U "/srv/media/$name" 2>/dev/null)
    if [ "$owner" = ann ]; then ok "the file belongs to ann"; else bad "the file belongs to \"$owner\""; fi
    rm -f /root/got.txt
    smb bob bobpass11 "get $name /root/got.txt"
    expect_ok "bob (read) gets it"
    if [ "$(cat /root/got.txt 2>/dev/null)" = "${2:-}" ]; then ok "bob read what ann wrote"; else bad "bob read something else"; fi
    smb bob bobpass11 "put /root/up.txt bob-$name"
    expect_status "bob (read) may not put a file" NT_STATUS_ACCESS_DENIED
    smb bob bobpass11 "del $name"
    expect_status "bob (read) may not delete ann's file" NT_STATUS_ACCESS_DENIED
    smb ann wrongpass11 "ls"
    expect_status "a wrong password is refused" NT_STATUS_LOGON_FAILURE
    RC=0
    OUT=$(smbclient -N //127.0.0.1/media -c ls 2>&1) || RC=$?
    if [ "$RC" != 0 ] && [[ "$OUT" == *NT_STATUS_* ]]; then ok "a guest is refused"; else bad "a guest got in: $OUT"; fi
    RC=0
    OUT=$(brindle-fileserver check 2>&1) || RC=$?
    # The product's firewall module is not installed here: check warns that
    # the ports are not filtered; every other line must be ok.
    others=$(grep -v '^summary: ' <<<"$OUT" | awk 'NF && $1 != "ok"' | grep -v 'no firewall module (' || true)
    if [ "$RC" = 0 ] && [ -z "$others" ]; then ok "check: all ok"; else bad "check (exit status $RC): $OUT"; fi
    ;;

  purged)
    say "  after the purge"
    status=$(dpkg-query -W -f='${db:Status-Status}' brindle-fileserver 2>/dev/null)
    if [ -z "$status" ] || [ "$status" = not-installed ]; then
      ok "the package is gone"
    else
      bad "the package is still known to dpkg"
    fi
    if systemctl is-active --quiet smbd; then ok "smbd still runs"; else bad "smbd stopped"; fi
    gone_share() {
      smb ann annpass11 "ls"
      [[ "$OUT" == *NT_STATUS_BAD_NETWORK_NAME* ]]
    }
    if wait_for 30 gone_share; then ok "smbd serves the share no more"; else bad "the share is still served: $OUT"; fi
    listed=$(smbclient -L //127.0.0.1 -U ann%annpass11 2>&1)
    if [[ "$listed" != *media* ]]; then ok "the share is not listed"; else bad "the share is listed: $listed"; fi
    left=$(for f in "${GENERATED[@]}"; do [ ! -e "$f" ] || echo "$f"; done)
    if [ -z "$left" ]; then ok "no generated file, setting or record left"; else bad "left: $left"; fi
    left=$(find / -xdev \( -path /root -o -path /srv \) -prune -o -name '*brindle*' -print)
    if [ -z "$left" ]; then ok "no file named after the module left"; else bad "left: $left"; fi
    if cmp -s /etc/samba/smb.conf /root/smb.conf.before; then
      ok "smb.conf as it was before the module"
    else
      bad "smb.conf differs: $(diff /root/smb.conf.before /etc/samba/smb.conf)"
    fi
    if ! testparm -s 2>/dev/null | grep -q 'media'; then ok "testparm knows no share media"; else bad "testparm still shows media"; fi
    # What stays, as README.Debian says.
    if [ -d /srv/media ] && [ -n "$(ls /srv/media)" ]; then ok "the folder and its files stay"; else bad "the folder or its files are gone"; fi
    if getent passwd ann >/dev/null && getent group fileshare >/dev/null; then ok "the accounts stay"; else bad "an account is gone"; fi
    if pdbedit -L 2>/dev/null | grep -q '^ann:'; then ok "the Samba account stays"; else bad "the Samba account is gone"; fi
    ;;

  *)
    echo "usage: flow.sh setup | verify ROUND | purged" >&2
    exit 2
    ;;
esac
exit "$failed"
