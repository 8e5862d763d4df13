#!/usr/bin/env bash
# NFS client entries as the real exportfs reads them: every accepted entry is
# exactly one client with the options the settings give; every refused one
# changes nothing.
source "$(dirname "$0")/lib.sh"

dir=/etc/brindle/fileserver.d
snapshot() {
  find /etc/brindle /etc/exports.d /etc/samba /srv -printf '%p %y %m %s\n' 2>/dev/null | sort
  find /etc/brindle /etc/exports.d /etc/samba /srv -type f -exec sha256sum {} + 2>/dev/null | sort
}

run_module share-add base /srv/base nfs
expect_rc "share-add base" 0
run_module share base set nfs-squash all
long=$(printf '*%.0s' 1)$(printf 'a%.0s' $(seq 252))

# Accepted: exportfs shows one client line with the mode and the squash.
while IFS='~' read -r entry client mode; do
  [ "$entry" != LONG ] || { entry="$long:rw" client=$long; }
  run_module share base set nfs-clients "$entry"
  expect_rc "accepted $client" 0
  RC=0
  exportfs -ra >"$T/ex" 2>&1 || RC=$?
  expect_rc "exportfs reads $client" 0
  expect_eq "exportfs complains about nothing for $client" "" "$(cat "$T/ex")"
  lines=$(exportfs -s)
  expect_eq "$client: one export line" 1 "$(printf '%s\n' "$lines" | grep -c .)"
  expect_contains "$client: the client and its options" "/srv/base  $client(sync," "$lines"
  expect_contains "$client: mode" ",$mode," "$lines"
  expect_contains "$client: squash" ",root_squash,all_squash)" "$lines"
done <<'CASES'
10.0.0.0/8:rw~10.0.0.0/8~rw
192.0.2.7~192.0.2.7~ro
fd00::/64:rw~fd00::/64~rw
fe80::1%lo:rw~fe80::1%lo~rw
*.home.lan~*.home.lan~ro
LONG~~rw
CASES

# Refused: the file and the exports stay as they were.
snapshot >"$T/before"
exports_before=$(exportfs -s)
huge=$(printf 'h%.0s' $(seq 1000))
while IFS='~' read -r entry shown; do
  [ "$entry" != HUGE ] || { entry=$huge shown=$huge; }
  run_module share base set nfs-clients "10.1.0.0/16 $entry"
  expect_eq "refused $shown" "invalid NFS client \"$shown\"
" "$ERR"
  expect_eq "refused $shown: nothing changed" "" "$(diff "$T/before" <(snapshot))"
done <<'CASES'
2001:db8::5%1(rw,all_squash,anonuid=0,anongid=0,refer=x~2001:db8::5%1(rw,all_squash,anonuid=0,anongid=0,refer=x
fe80::1%x(rw~fe80::1%x(rw
fe80::1%a,b:rw~fe80::1%a,b
fe80::1%eeeeeeeeeeeeeeee~fe80::1%eeeeeeeeeeeeeeee
host(rw)~host(rw)
HUGE~
CASES
exportfs -ra >/dev/null 2>&1
expect_eq "exports unchanged" "$exports_before" "$(exportfs -s)"
run_module share base set nfs-squash root
expect_rc "a later unrelated change still succeeds" 0

finish
