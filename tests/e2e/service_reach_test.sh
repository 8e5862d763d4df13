#!/usr/bin/env bash
# Shares inside shares and folders above them: every configured right reaches
# its user. For each case `access`, `check`, a real smbclient login (get and
# put) and the user's own access on disk (setpriv) must agree.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }

for u in ann bob carl dan; do
  printf '%spass1\n%spass1\n' "$u" "$u" | "$MODULE" user-add "$u" >/dev/null || _fail "user-add $u"
done
run_module group-add team
run_module group-member team add carl

echo "from the client" >"$T/up.txt"
# seen USER SHARE: what a real login can do.
seen() {
  local read=no write=no dir
  dir=$(sed -n 's/^PATH="\(.*\)"$/\1/p' "/etc/brindle/fileserver.d/$2.share")
  [ "$(smbclient "//127.0.0.1/$2" -U "$1%${1}pass1" -c 'get probe.txt -' 2>/dev/null)" != "probe of $dir" ] || read=yes
  smbclient "//127.0.0.1/$2" -U "$1%${1}pass1" -c "put $T/up.txt up-$1.txt" 2>&1 | grep -q NT_STATUS || write=yes
  verdict $read $write
}
# ondisk USER SHARE: what the user's own processes can do in the folder.
ondisk() {
  local read=no write=no dir
  dir=$(sed -n 's/^PATH="\(.*\)"$/\1/p' "/etc/brindle/fileserver.d/$2.share")
  [ "$(as_user "$1" cat "$dir/probe.txt" 2>/dev/null)" != "probe of $dir" ] || read=yes
  as_user "$1" sh -c ": >\"\$1\"" sh "$dir/disk-$1.txt" 2>/dev/null && write=yes
  verdict $read $write
}
verdict() {
  if [ "$1" = yes ] && [ "$2" = yes ]; then echo "read and write"
  elif [ "$1" = yes ]; then echo "read only"
  elif [ "$2" = yes ]; then echo "write without read"
  else echo "no access"; fi
}
probe() { echo "probe of $1" >"$1/probe.txt"; }

# agree USER SHARE WANT: access says WANT, and a login and the disk agree.
agree() {
  run_module access "$1" "$2"
  local said
  said=$(head -n 1 <<<"$OUT")
  expect_eq "$CASE: access $1 $2" "$3" "$said"
  expect_eq "$CASE: a login of $1 on $2 agrees" "$said" "$(seen "$1" "$2")"
  expect_eq "$CASE: $1 on disk in $2 agrees" "$said" "$(ondisk "$1" "$2")"
}
# The levels check printed, and its exit status.
levels() { grep -v '^summary: ' <<<"$OUT" | awk 'NF {print $1}' | sort -u | paste -sd' '; }
clean_check() {
  run_module check --deep
  expect_rc "$CASE: check passes" 0
  if [ "$RC" != 0 ]; then grep -v '^ok' <<<"$OUT" | sed 's/^/    /' >&2; fi
}

# nested OUTER OUTER_PATH INNER INNER_PATH: the inner share two folders
# below the outer one; ann writes, the group reads, bob reads only outside.
nested() {
  local outer=$1 op=$2 inner=$3 ip=$4
  run_module share-add "$outer" "$op" smb
  run_module share "$outer" set read bob
  run_module share-add "$inner" "$ip" smb
  expect_rc "$CASE: inner share added" 0
  run_module share "$inner" set write ann
  expect_rc "$CASE: inner share's writer" 0
  run_module share "$inner" set read @share-team
  expect_rc "$CASE: inner share's readers" 0
  probe "$op"
  probe "$ip"
  expect_contains "$CASE: ann passes the outer folder" "user:ann:--x" "$(getfacl -cp "$op")"
  expect_contains "$CASE: the group passes the outer folder" "group:share-team:--x" "$(getfacl -cp "$op")"
  expect_contains "$CASE: ann passes the folder between" "user:ann:--x" "$(getfacl -cp "$(dirname "$ip")")"
  expect_not_contains "$CASE: not in the default ACL" "default:user:ann" "$(getfacl -cp "$op")"
  expect_not_contains "$CASE: not on files" "ann" "$(getfacl -cp "$op/probe.txt")"
  agree ann "$inner" "read and write"
  agree carl "$inner" "read only"
  agree bob "$inner" "no access"
  agree dan "$inner" "no access"
  agree ann "$outer" "no access"   # passing is no listing
  agree bob "$outer" "read only"
  clean_check
  expect_contains "$CASE: check proves ann's right" "ok   share $inner" "$(grep "user ann: read and write, as configured" <<<"$OUT")"
  expect_contains "$CASE: check proves the group's right" "group share-team: read only, as configured" "$OUT"
}

CASE="outer share first"
nested docs /srv/docs team /srv/docs/mid/team
CASE="inner share first"
nested outer /srv/o inner /srv/o/x/inner

CASE="principal removed"
run_module share team set write ''
expect_rc "$CASE: write list emptied" 0
expect_not_contains "$CASE: ann's entry is gone" "user:ann" "$(getfacl -cp /srv/docs /srv/docs/mid)"
expect_contains "$CASE: the group's stays" "group:share-team:--x" "$(getfacl -cp /srv/docs)"
agree ann team "no access"
agree carl team "read only"
clean_check

CASE="inner share removed"
run_module share-remove inner
expect_rc "$CASE: removed" 0
expect_not_contains "$CASE: no entry is left" "--x" "$(getfacl -cp /srv/o /srv/o/x | grep -v '^user::\|^group::\|^other::\|^mask::')"
agree ann outer "no access"
agree bob outer "read only"
clean_check

CASE="outer folder closed by hand"
chmod 0700 /srv/docs
run_module check
expect_rc "$CASE: check fails" 1
expect_contains "$CASE: check names the group's dead right" \
  "fail share team           group share-team: configured read only, enforced no access: disk: /srv/docs:" "$OUT"
agree carl team "no access"
agree bob docs "no access"
run_module apply
clean_check
agree carl team "read only"

CASE="parent not kept here"
mkdir -p /home/alice/pub
chmod 0700 /home/alice
run_module share-add pub /home/alice/pub smb
probe /home/alice/pub
before=$({ getfacl -Rp /home/alice; cat /etc/brindle/fileserver.d/pub.share /etc/samba/brindle-shares.conf; } | md5sum)
run_module share pub set read 'bob @share-team'
expect_rc "$CASE: refused" 1
expect_eq "$CASE: the reasons and the fixes" \
  'user "bob" cannot reach /home/alice/pub: /home/alice does not let "bob" pass; grant it with: setfacl -m u:bob:x /home/alice
group "share-team" cannot reach /home/alice/pub: /home/alice does not let members of group "share-team" pass; grant it with: setfacl -m g:share-team:x /home/alice
' "$ERR"
expect_eq "$CASE: nothing changed" "$before" "$({ getfacl -Rp /home/alice; cat /etc/brindle/fileserver.d/pub.share /etc/samba/brindle-shares.conf; } | md5sum)"
setfacl -m u:bob:x /home/alice
setfacl -m g:share-team:x /home/alice
run_module share pub set read 'bob @share-team'
expect_rc "$CASE: taken once they pass" 0
agree bob pub "read only"
agree carl pub "read only"
clean_check
CASE="parent closed later"
setfacl -x u:bob /home/alice
run_module check
expect_rc "$CASE: check fails" 1
expect_contains "$CASE: the folder is named" \
  'fail share pub            user "bob" cannot reach /home/alice/pub: /home/alice does not let "bob" pass; grant it with: setfacl -m u:bob:x /home/alice' "$OUT"
expect_contains "$CASE: and the dead right" "fail share pub            user bob: configured read only, enforced no access: disk: /home/alice:" "$OUT"
agree bob pub "no access"
# An unrelated change is not held up by the other list; the stopped one is.
run_module share pub set write ann
expect_rc "$CASE: the other list is set" 1
expect_eq "$CASE: ann is stopped as well" 'user "ann" cannot reach /home/alice/pub: /home/alice does not let "ann" pass; grant it with: setfacl -m u:ann:x /home/alice
' "$ERR"
setfacl -m u:ann:x /home/alice
run_module share pub set write ann
expect_rc "$CASE: bob in READ does not hold up WRITE" 0
agree ann pub "read and write"

stop_smbd
finish
