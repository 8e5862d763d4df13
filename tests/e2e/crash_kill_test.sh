# Changing actions killed with SIGKILL at random moments. After each kill:
# every file the module writes is its old whole or its new whole, the settings
# load, the lock is free at once, and the next changing action leaves no
# temporary file, a non-empty smb.conf backup and every share folder with its
# ACL entries.
#
# Half of the kills fall at a random time within the run; the other half just
# before a random file-replacing system call (through strace), where a write
# is most fragile and a timed kill would rarely land.
#
# Seeded (CRASH_SEED) and bounded by a time budget (CRASH_BUDGET seconds,
# CRASH_MAX actions); the seed is printed on failure.
source "$(dirname "$0")/lib.sh"

seed=${CRASH_SEED:-$(( $(date +%s%N) % 32768 ))}
budget=${CRASH_BUDGET:-100}
max_actions=${CRASH_MAX:-400}
RANDOM=$seed
watched=(/etc/brindle /etc/samba /etc/exports.d /etc/nfs.conf.d)
backup=/etc/samba/smb.conf.brindle-fileserver.bak
lock=/run/brindle/fileserver.lock

# Accounts that the share actions name; the user and group actions work on
# others of their own.
for u in alice bob; do useradd -M -s /usr/sbin/nologin "$u"; done
groupadd share-staff
mkdir -p /srv/crash "${watched[@]}"
printf 'secret1\nsecret1\n' >"$T/password"

# pick: sets ACT (the words of a random changing action) and IN (its stdin).
pick() {
  local n=$((RANDOM % 3 + 1)) u="u$((RANDOM % 3 + 1))" g="g$((RANDOM % 2 + 1))"
  local s="s$n" protos=(smb nfs both) words=("alice" "bob" "@share-staff" "alice @share-staff" "")
  IN=/dev/null
  case $((RANDOM % 19)) in
    0 | 1 | 2) ACT=(share-add "$s" "/srv/crash/$s" "${protos[RANDOM % 3]}") ;;
    3) ACT=(share-remove "$s") ;;
    4) ACT=(share "$s" set write "${words[RANDOM % 5]}") ;;
    5) ACT=(share "$s" set read "${words[RANDOM % 5]}") ;;
    6) ACT=(share "$s" set comment "text $RANDOM") ;;
    7) ACT=(share "$s" set nfs-clients "127.0.0.0/8:rw 10.$n.0.0/16:ro") ;;
    8) ACT=(share "$s" set guest "$( ((RANDOM % 2)) && echo read || echo no)") ;;
    9) ACT=(setting workgroup "WG$RANDOM") ;;
    10) ACT=(setting access "$( ((RANDOM % 2)) && echo any || echo local)") ;;
    11) ACT=(setting recycle "$( ((RANDOM % 2)) && echo yes || echo no)") ;;
    12) ACT=(set protocols $( ((RANDOM % 2)) && echo smb) nfs) ;;
    13) ACT=(apply) ;;
    14) ACT=(user-add "$u") IN=$T/password ;;
    15) ACT=(user-remove "$u") ;;
    16) ACT=(group-add "$g") ;;
    17) ACT=(group-remove "$g") ;;
    18) ACT=(group-member "$g" add "$u") ;;
  esac
}

snapshot() { rm -rf "$1" && mkdir -p "$1" && (cd / && cp -a --parents "${watched[@]#/}" "$1/"); }

# Names of the module's temporary files, old or new style.
temporaries() { find "${watched[@]}" -name '.brindle-fileserver-*' -o -name '.brindle-smb-*' 2>/dev/null; }

fail_with_seed() {
  _fail "$1 (seed $seed, action $actions: ${ACT[*]})"
  echo "rerun with CRASH_SEED=$seed" >&2
  finish
}

# Every file of the killed state $T/K is the one before ($T/B) or the one
# after the next changing action (the live tree); a missing one is missing
# before or after.
check_whole() {
  local rel f
  while IFS= read -r -d '' f; do
    rel=${f#"$T/K"}
    case ${rel##*/} in .brindle-fileserver-* | .brindle-smb-*) continue ;; esac
    cmp -s "$f" "$T/B$rel" || cmp -s "$f" "$rel" || fail_with_seed "torn file $rel"
  done < <(find "$T/K" -type f -print0)
  while IFS= read -r -d '' f; do
    rel=${f#"$T/B"}
    [ -e "$T/K$rel" ] || [ ! -e "$rel" ] || fail_with_seed "file $rel vanished and came back"
  done < <(find "$T/B" -type f -print0)
}

# The module's own files, which the next apply does not rewrite, are whole
# field files: the header first, every line ended.
check_fields() {
  local f
  for f in /etc/brindle/fileserver.conf /etc/brindle/fileserver.d/*.share; do
    [ -e "$f" ] || continue
    [ "$(head -n1 "$f")" = "# Managed by brindle-fileserver" ] && [ "$(tail -c1 "$f" | od -An -c | tr -d ' ')" = '\n' ] ||
      fail_with_seed "torn field file $f"
  done
}

# Every principal of every share is an ACL entry of the share's folder.
check_acls() {
  local file path words w acl
  for file in /etc/brindle/fileserver.d/*.share; do
    [ -e "$file" ] || continue
    path=$(sed -n 's/^PATH="\(.*\)"$/\1/p' "$file")
    words=$(sed -n 's/^\(READ\|WRITE\)="\(.*\)"$/\2/p' "$file")
    acl=$(getfacl -cp "$path" 2>&1)
    for w in $words; do
      case $w in
        @*) [[ $acl == *"group:${w#@}:"* ]] || fail_with_seed "$path lacks the entry of $w" ;;
        *) [[ $acl == *"user:$w:"* ]] || fail_with_seed "$path lacks the entry of $w" ;;
      esac
    done
  done
}

# True when no live process is left in process group $1 (a zombie holds no
# descriptors).
group_gone() {
  local stat fields state pgrp
  for stat in /proc/[0-9]*/stat; do
    fields=$(cat "$stat" 2>/dev/null) || continue
    # After the command name: state, parent, process group, ...
    read -r state _ pgrp _ <<<"${fields##*) }"
    [ "$pgrp" != "$1" ] || [ "$state" = Z ] || return 1
  done
}

actions=0
cp -a /etc/samba/smb.conf "$T/smb.conf.original"
"$MODULE" apply || fail_with_seed "first apply"
snapshot "$T/B"

kills=0 span=300 start=$SECONDS
while [ $((SECONDS - start)) -lt "$budget" ] && [ "$actions" -lt "$max_actions" ]; do
  pick
  actions=$((actions + 1))
  if ((RANDOM % 6 == 0)); then
    # As freshly installed: the next change of smb.conf makes the backup.
    cp -a "$T/smb.conf.original" /etc/samba/smb.conf
    rm -f "$backup"
    snapshot "$T/B"
  fi
  began=$(date +%s%N)
  if ((RANDOM % 2)); then
    # Just before the n-th call of one of the calls that replace a file (an
    # apply replaces up to seven files; link only makes the backup).
    calls=(fchmod:7 fsync:7 rename,renameat,renameat2:7 link,linkat:1 unlink,unlinkat:2)
    call=${calls[RANDOM % ${#calls[@]}]}
    nth=$((RANDOM % ${call#*:} + 1)) call=${call%:*}
    setsid strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$nth" \
      "$MODULE" "${ACT[@]}" <"$IN" >/dev/null 2>&1 &
    pid=$!
  else
    setsid "$MODULE" "${ACT[@]}" <"$IN" >/dev/null 2>&1 &
    pid=$!
    # A random moment within the usual length of an action (milliseconds).
    delay=$((RANDOM % span))
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  fi
  rc=0
  { wait "$pid"; } 2>/dev/null || rc=$?
  if [ "$rc" -eq 137 ]; then
    kills=$((kills + 1))
  elif [ -z "${call:-}" ]; then
    # Finished before the kill: its length teaches the next delays.
    took=$(( ($(date +%s%N) - began) / 1000000 ))
    span=$(( (span * 3 + took + 20) / 4 ))
  fi
  call=""

  # A child caught between its fork and its exec still holds a copy of the
  # lock's descriptor and dies a moment after the module is reaped: wait
  # until the killed run's process group is empty, then the lock must be free.
  wait_until group_gone "$pid" || fail_with_seed "processes of the killed run still running"
  flock -n "$lock" true || fail_with_seed "lock still held after the kill"
  snapshot "$T/K"
  run_module settings
  [ "$RC" -eq 0 ] || fail_with_seed "settings do not load: $ERR"

  check_fields
  # The next changing action.
  RC=0
  ERR=$(timeout 60 "$MODULE" apply 2>&1) || RC=$?
  [ "$RC" -eq 0 ] || fail_with_seed "apply after the kill fails ($RC): $ERR"

  check_whole
  leftover=$(temporaries)
  [ -z "$leftover" ] || fail_with_seed "temporary files left: $leftover"
  [ -s "$backup" ] || fail_with_seed "smb.conf backup missing or empty"
  check_acls
  _pass
  snapshot "$T/B"
done

echo "crash test: seed $seed, $actions actions, $kills killed, $((SECONDS - start)) s"
[ "$kills" -gt 0 ] || _fail "no action was killed"
finish
