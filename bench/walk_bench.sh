#!/usr/bin/env bash
# Cost of the tree walks of the folder permissions and of `check --deep`, on
# tmpfs inside the test sandbox, with the real getent and setfacl (testparm
# and smbd replaced by instant stand-ins, so that the figures are the walks'):
#   1. a chain of nested folders 4x as deep costs at most 6x (processor time
#      of `share deep set read`, which walks the share), and `check --deep`
#      of the same chain at most 3x that walk;
#   2. 100,000 files whose entries are already right: an explicit `apply`
#      against a bare `find` of the same tree: goal 3x (also shown: the walk
#      alone, the apply less that of an empty share, and the least a walk
#      reading each entry's ACL can cost: the listings and one getxattrat per
#      entry); `check --deep` of it against the apply: goal 3x;
#   3. 100,000 files whose entries all change: `apply` against the two
#      recursive setfacl runs (strip, then add): goal 0.4x.
# Processor time is user and system time of the command and everything it ran.
# Run by hand as root: bench/walk_bench.sh [build-dir] [chain depth, default 50000]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
chain=${2:-50000}
if [ -z "${SANDBOX_STATE:-}" ]; then
  exec "$here/../tests/sandbox.sh" --module "$build/module" --bin "$build" -- \
    bash "$here/walk_bench.sh" "$build" "$chain"
fi
work=$SANDBOX_STATE/bench
mkdir -p "$work/bin"
cc -O2 -o "$work/make_tree" "$here/make_tree.c"
cc -O2 -o "$work/acl_floor" "$here/acl_floor.c"
printf 'int main(void){return 0;}\n' >"$work/trivial.c"
cc -O2 -o "$work/bin/testparm" "$work/trivial.c"
smbd -b >"$work/smbd-b.txt"
printf '#include <stdio.h>\nint main(void){FILE*f=fopen("%s","r");int c;while((c=getc(f))!=EOF)putchar(c);return 0;}\n' \
  "$work/smbd-b.txt" >"$work/replay.c"
cc -O2 -o "$work/bin/smbd" "$work/replay.c"
export PATH="$work/bin:$PATH"

useradd -M alice
useradd -M bob
getent group staff >/dev/null || groupadd staff
dir=/etc/brindle/fileserver.d
mkdir -p $dir
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
share() {
  printf '# Managed by brindle-fileserver\nPATH="%s"\nSMB="yes"\nNFS="no"\nREAD="%s"\nWRITE="@staff"\nGUEST="no"\n' \
    "$2" "$3" >"$dir/$1.share"
}
# cpu COMMAND...: processor seconds of one run, which must succeed.
# checked: `check --deep`, which fails here on what the stand-ins answer.
checked() { "$MODULE" check --deep; }
cpu() {
  local TIMEFORMAT='%U %S' t
  if ! t=$({ time "$@" >/dev/null 2>"$work/err"; } 2>&1) && [ "$1" != checked ]; then
    echo "failed: $* ($(cat "$work/err"))" >&2
    exit 1
  fi
  awk -v t="$t" 'BEGIN { split(t, f, " "); printf "%.3f", f[1] + f[2] }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# best N COMMAND...: the least processor time of N runs.
best() {
  local n=$1 b="" r
  shift
  for ((r = 0; r < n; r++)); do b=$(min "$(cpu "$@")" "$b"); done
  echo "$b"
}
# A share whose READ flips between alice and bob, so that each run walks it
# (the state in a file: each run is timed in a subshell).
echo alice >"$work/flip"
walk() {
  local flip
  flip=$([ "$(cat "$work/flip")" = alice ] && echo bob || echo alice)
  echo "$flip" >"$work/flip"
  "$MODULE" share deep set read "$flip"
}

echo "1. chains of nested folders (processor seconds, best of 3)"
printf '%-10s %10s %10s %7s\n' depth walk "check" ratio
declare -A walked
for depth in "$chain" $((chain * 4)); do
  rm -rf /srv/deep "$dir"/*.share
  mkdir -p /srv/deep
  (cd /srv/deep && perl -e 'for (1 .. $ARGV[0]) { mkdir "d" or die; chdir "d" or die }' "$depth")
  share deep /srv/deep alice
  echo alice >"$work/flip"
  "$MODULE" apply
  w=$(best 3 walk)
  c=$(best 3 checked)
  walked[$depth]=$w
  printf '%-10s %10s %10s %6sx\n' "$depth" "$w" "$c" "$(ratio "$c" "$w")"
done
echo "4x as deep: $(ratio "${walked[$((chain * 4))]}" "${walked[$chain]}")x the processor time (goal at most 6x)"
rm -rf /srv/deep "$dir"/*.share
echo

echo "2. 100,000 files whose entries are right (processor seconds, best of 3)"
"$work/make_tree" /srv/t 100000
share deep /srv/t alice
echo alice >"$work/flip"
"$MODULE" apply
f=$(best 3 find /srv/t)
a=$(best 3 "$MODULE" apply)
c=$(best 3 checked)
printf 'find %s, apply %s (%sx), check --deep %s (%sx the apply)\n' "$f" "$a" "$(ratio "$a" "$f")" "$c" "$(ratio "$c" "$a")"
# What apply costs besides the walk: the same apply of an empty share.
mkdir -p /srv/empty
share deep /srv/empty alice
"$MODULE" apply
e=$(best 3 "$MODULE" apply)
w=$(awk -v a="$a" -v e="$e" 'BEGIN { printf "%.3f", a - e }')
printf 'apply of an empty share %s: the walk itself %s (%sx find)\n' "$e" "$w" "$(ratio "$w" "$f")"
# The least any walk that reads each entry's ACL costs here: find's listings
# plus one getxattrat per entry, doing nothing with what it reads.
l=$(best 3 "$work/acl_floor" /srv/t)
printf 'listings and one ACL read per entry, nothing else %s (%sx find): the walk is %sx that\n' \
  "$l" "$(ratio "$l" "$f")" "$(ratio "$w" "$l")"
share deep /srv/t alice
"$MODULE" apply
echo

echo "3. 100,000 files whose entries all change (processor seconds, best of 3)"
tool() {
  setfacl -R -P -b -- /srv/t
  setfacl -R -P -m "o::---,u:$1:rX,d:u:$1:rx,g:staff:rwX,d:g:staff:rwx" -- /srv/t
}
t="" m=""
for ((r = 0; r < 3; r++)); do
  t=$(min "$(cpu tool bob)" "$t")
  t=$(min "$(cpu tool alice)" "$t")
  m=$(min "$(cpu walk)" "$m")
done
printf 'two setfacl -R runs %s, apply %s: %sx\n' "$t" "$m" "$(ratio "$m" "$t")"
