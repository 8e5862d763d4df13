#!/usr/bin/env bash
# access: for every user and share of a matrix, the explained right is the
# one a real smbclient login gets from a real smbd (read and write tried).
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }

for u in ann bob carl dan; do
  printf '%spass1\n%spass1\n' "$u" "$u" | "$MODULE" user-add "$u" || _fail "user-add $u"
done
useradd -M eve  # a system user without a Samba account
run_module group-add team
run_module group-member team add carl

run_module share-add docs /srv/docs smb
run_module share docs set read 'bob carl'
run_module share docs set write 'ann @share-team'
run_module share-add pub /srv/pub smb
run_module share pub set guest read
run_module share pub set write ann
run_module share-add masked /srv/masked smb
run_module share masked set write 'ann bob'
run_module share-add closed /srv/locked/closed smb
run_module share closed set read bob
run_module share closed set write ann
for s in docs pub masked locked/closed; do echo "in $s" >"/srv/$s/probe.txt"; done
run_module apply
expect_rc "apply" 0
# Drifts on disk that the answers must follow: a mask that takes write away,
# and a parent folder nobody but root may pass.
setfacl -m m::rx /srv/masked
chmod 0700 /srv/locked

echo "from the client" >"$T/up.txt"
# seen USER SHARE: what a real login can do.
seen() {
  local auth=(-U "$1%${1}pass1") read=no write=no
  [ "$1" != eve ] || auth=(-U "eve%whatever1")
  [ "$(smbclient "//127.0.0.1/$2" "${auth[@]}" -c 'get probe.txt -' 2>/dev/null)" != "in ${3:-$2}" ] || read=yes
  smbclient "//127.0.0.1/$2" "${auth[@]}" -c "put $T/up.txt up-$1.txt" 2>&1 | grep -q NT_STATUS || write=yes
  if [ $read = yes ] && [ $write = yes ]; then echo "read and write"
  elif [ $read = yes ]; then echo "read only"
  elif [ $write = yes ]; then echo "write without read"
  else echo "no access"; fi
}

# user | share | expected answer
while IFS='|' read -r user share want; do
  run_module access "$user" "$share"
  expect_rc "access $user $share" 0
  said=$(head -n 1 <<<"$OUT")
  expect_eq "access $user $share" "$want" "$said"
  dir=$share; [ "$share" != closed ] || dir=locked/closed
  expect_eq "a real login of $user on $share agrees" "$said" "$(seen "$user" "$share" "$dir")"
done <<'MATRIX'
ann|docs|read and write
ann|pub|read and write
ann|masked|read only
ann|closed|no access
bob|docs|read only
bob|pub|read only
bob|masked|read only
bob|closed|no access
carl|docs|read only
carl|pub|read only
carl|masked|no access
dan|docs|no access
dan|pub|read only
dan|masked|no access
eve|docs|no access
eve|pub|read only
eve|masked|no access
MATRIX

# The chain of reasons for one case, word for word.
run_module access carl docs
expect_eq "carl on docs" "read only
  samba: valid users names carl
  samba: write list names @share-team (carl is in group share-team, supplementary group): may write
  disk: /srv/docs: named entry user:carl:r-x: read, not write
" "$OUT"
run_module access ann masked
expect_contains "the mask is named" "named entry user:ann:rwx, cut to r-x by mask::r-x: read, not write" "$OUT"
run_module access bob closed
expect_contains "the folder above is named" "disk: /srv/locked: other::--- (no user or group entry matches): bob cannot pass through" "$OUT"
run_module access eve pub
expect_contains "eve comes in as guest" "samba: eve has no Samba account: map to guest = Bad User lets them in as the guest account nobody (guest ok = yes)" "$OUT"

# Unknown names, with the usual wording.
run_module access nobody2 docs
expect_eq "unknown user" $'unknown user "nobody2"\n' "$ERR"
expect_rc "unknown user fails" 1
run_module access ann nope
expect_eq "unknown share" $'unknown share "nope"\n' "$ERR"
run_module access ann
expect_eq "missing share" $'usage: brindle fileserver access <user> <share>\n' "$ERR"

stop_smbd
finish
