#!/usr/bin/env bash
# Apple's SMB extensions and Time Machine as the real testparm reads them,
# for every combination of the share keys and the discovery setting; a macOS
# share serves smbclient with the same rights as any other.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle/fileserver.d
conf=/etc/brindle/fileserver.conf

# param SECTION NAME: the value testparm shows in that section, or "-" when
# the section does not set it.
param() {
  awk -v sec="[$1]" -v name="$2" '
    /^\[/ { in_sec = ($0 == sec); next }
    in_sec && index($0, "\t" name " = ") == 1 { print substr($0, length(name) + 5); found = 1; exit }
    in_sec && $0 == "\t" name " =" { print ""; found = 1; exit }
    END { if (!found) print "-" }' "$T/testparm"
}

# --- every combination: one share each -----------------------------------
# MACOS x TIMEMACHINE x TIMEMACHINE_SIZE x RECYCLE; "e" stands for empty.
combos=()
for m in e no yes; do
  for t in e no yes; do
    for s in e 500G; do
      for r in yes no; do
        combos+=("$m $t $s $r")
        name="c-$m-$t-$s-$r"
        mkdir -p -m 2770 "/srv/$name"  # as share-add makes a share folder
        kv=("PATH=/srv/$name" SMB=yes "RECYCLE=$r")
        [ "$m" = e ] || kv+=("MACOS=$m")
        [ "$t" = e ] || kv+=("TIMEMACHINE=$t")
        [ "$s" = e ] || kv+=("TIMEMACHINE_SIZE=$s")
        share_file "$name" "${kv[@]}"
      done
    done
  done
done

for discovery in yes no; do
  printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\nDISCOVERY="%s"\n' "$discovery" >"$conf"
  run_module apply
  expect_rc "apply, discovery $discovery" 0
  testparm -s -v /etc/samba/smb.conf >"$T/testparm" 2>/dev/null
  expect_eq "discovery $discovery: multicast dns register" \
    "$([ "$discovery" = yes ] && echo Yes || echo No)" "$(param global "multicast dns register")"
  expect_eq "discovery $discovery: global fruit options" "yes no" \
    "$(param global fruit:aapl) $(param global fruit:nfs_aces)"

  for combo in "${combos[@]}"; do
    read -r m t s r <<<"$combo"
    name="c-$m-$t-$s-$r"
    apple=no
    { [ "$m" = yes ] || [ "$t" = yes ]; } && apple=yes
    vfs=-
    if [ $apple = yes ]; then
      vfs="catia fruit streams_xattr"
      [ "$r" = yes ] && vfs+=" recycle"
    elif [ "$r" = yes ]; then
      vfs=recycle
    fi
    want="vfs=$vfs"
    if [ $apple = yes ]; then
      want+=" resource=file metadata=netatalk encoding=native"
    else
      want+=" resource=- metadata=- encoding=-"
    fi
    if [ "$t" = yes ]; then
      want+=" tm=yes size=$([ "$s" = e ] && echo - || echo "$s")"
    else
      want+=" tm=- size=-"
    fi
    have="vfs=$(param "$name" "vfs objects") resource=$(param "$name" fruit:resource)"
    have+=" metadata=$(param "$name" fruit:metadata) encoding=$(param "$name" fruit:encoding)"
    have+=" tm=$(param "$name" "fruit:time machine") size=$(param "$name" "fruit:time machine max size")"
    expect_eq "testparm of $name (discovery $discovery)" "$want" "$have"
  done
  run_module check
  expect_rc "check agrees, discovery $discovery" 0
  expect_contains "check compares Time Machine" "ok   share c-e-yes-500G-no testparm: Apple's extensions and Time Machine hold" "$OUT"
  expect_contains "check warns of a Time Machine share with a recycle bin" \
    "warn share c-e-yes-e-yes  Time Machine share with a recycle bin" "$OUT"
  expect_not_contains "no such warning without the bin" "warn share c-e-yes-e-no " "$OUT"
  expect_contains "check warns of shares with and without the extensions" "warn macos                shares c-e-yes-500G-no" "$OUT"
done

# Without any macOS share the global fruit options go.
rm /etc/brindle/fileserver.d/*.share
share_file plain PATH=/srv/c-e-e-e-no SMB=yes MACOS=no
share_file off PATH=/srv/c-yes-e-e-no SMB=no MACOS=yes
run_module apply
testparm -s -v /etc/samba/smb.conf >"$T/testparm" 2>/dev/null
expect_eq "no macOS share served: no global fruit option" "- -" \
  "$(param global fruit:aapl) $(param global fruit:nfs_aces)"
expect_not_contains "no fruit line in the global file" "fruit:" "$(cat /etc/samba/brindle-global.conf)"

# --- a missing module of samba-vfs-modules stops apply --------------------
share_file mac PATH=/srv/c-yes-e-e-no SMB=yes MACOS=yes RECYCLE=no
moddir=$(smbd -b | sed -n 's/^ *MODULESDIR: //p')
cp /etc/samba/brindle-shares.conf "$T/shares.before"
mount --bind /dev/null "$moddir/vfs/fruit.so"
run_module apply
umount "$moddir/vfs/fruit.so"
expect_rc "apply without the fruit module" 1
expect_eq "the module and its package named" "missing Samba fruit module $moddir/vfs/fruit.so: install the samba-vfs-modules package
" "$ERR"
expect_eq "nothing written" "" "$(cmp "$T/shares.before" /etc/samba/brindle-shares.conf 2>&1)"
rm /etc/brindle/fileserver.d/mac.share

# --- check sees a hand edit of the generated parameters -------------------
share_file tm PATH=/srv/c-e-yes-500G-no SMB=yes TIMEMACHINE=yes TIMEMACHINE_SIZE=500G RECYCLE=no
run_module apply
sed -i 's/fruit:time machine max size = 500G/fruit:time machine max size = 900G/' /etc/samba/brindle-shares.conf
run_module check
expect_rc "check fails on the edit" 1
expect_contains "check names the parameter" \
  'fail share tm             testparm: fruit:time machine max size is "900G", the settings give "500G"' "$OUT"

# --- the commands: refused sizes, shown keys ------------------------------
run_module share tm set timemachine-size 2t
expect_rc "lower-case unit refused" 1
expect_eq "size message" 'invalid Time Machine size "2t": a whole number followed by K, M, G, T or P (such as 500G), or empty for no limit
' "$ERR"
run_module share tm set timemachine-size ""
expect_rc "empty size: no limit" 0
expect_not_contains "no size line" "max size" "$(cat /etc/samba/brindle-shares.conf)"
run_module shares
expect_contains "shares table shows the keys" "timemachine: yes" "$OUT"
run_module share tm
expect_contains "share shows the keys" $'TIMEMACHINE: yes\nTIMEMACHINE_SIZE: \n' "$OUT"

# --- a macOS share serves with the rights of any other --------------------
rm /etc/brindle/fileserver.d/*.share
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >"$conf"
start_smbd || { _fail "smbd did not start"; finish; }
step() { printf '%s\n' "${PW:-}" | "$MODULE" "$@" >"$T/out" 2>&1 || _fail "$* failed: $(cat "$T/out")"; }
PW=annpass11 step user-add ann
PW=bobpass11 step user-add bob
for sh in plain mac; do
  step share-add "$sh" "/srv/$sh" smb
  step share "$sh" set write ann
  step share "$sh" set read bob
done
step share mac set macos yes
expect_contains "mac share has Apple's modules" "vfs objects = catia fruit streams_xattr recycle" \
  "$(testparm -s --section-name=mac 2>/dev/null)"
cd "$T"
echo "from ann" >up.txt
# outcome SHARE: what ann and bob can do there through smbclient.
outcome() {
  local sh=$1 out=""
  smbclient "//127.0.0.1/$sh" -U ann%annpass11 -c 'put up.txt ann.txt' >/dev/null 2>&1 && out+="ann:put " || out+="ann:- "
  out+="ann:$(smbclient "//127.0.0.1/$sh" -U ann%annpass11 -c 'get ann.txt -' 2>/dev/null) "
  out+="bob:$(smbclient "//127.0.0.1/$sh" -U bob%bobpass11 -c 'get ann.txt -' 2>/dev/null) "
  smbclient "//127.0.0.1/$sh" -U bob%bobpass11 -c 'put up.txt bob.txt' 2>&1 | grep -q NT_STATUS_ACCESS_DENIED &&
    out+="bob:denied" || out+="bob:put"
  echo "$out"
}
expect_eq "plain share" "ann:put ann:from ann bob:from ann bob:denied" "$(outcome plain)"
expect_eq "macOS share: the same" "ann:put ann:from ann bob:from ann bob:denied" "$(outcome mac)"
acl() { getfacl -cp "$1" 2>/dev/null; }
expect_eq "the uploaded files carry the same entries" "$(acl /srv/plain/ann.txt)" "$(acl /srv/mac/ann.txt)"
run_module check
expect_contains "check: Apple's modules present" "ok   share mac            vfs module fruit present" "$OUT"
stop_smbd

finish
