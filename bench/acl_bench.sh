#!/usr/bin/env bash
# Cost of the folder permissions, on tmpfs inside the test sandbox, with the
# real testparm, getent and setfacl:
#   1. a change to an empty share beside a share of 100,000 files, against the
#      same change beside an empty share (a comment, and a READ change of the
#      small share): goal 1.2x;
#   2. a full repair ("apply") of 100,000 and 1,000,000 files against the two
#      recursive setfacl runs (strip, then add the entries) on the same tree:
#      from a tree without ACLs, with the same entries again, and with other
#      entries: goal 0.5x;
#   3. peak memory of the full repair of 1,000,000 files (testparm and smbd
#      replaced by instant stand-ins, so that the largest process is the
#      module or one of the small helpers it runs): goal under 16 MiB.
# Run by hand as root: bench/acl_bench.sh [build-dir] [largest tree, default 1000000]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
largest=${2:-1000000}
if [ -z "${SANDBOX_STATE:-}" ]; then
  exec "$here/../tests/sandbox.sh" --module "$build/module" --bin "$build" -- \
    bash "$here/acl_bench.sh" "$build" "$largest"
fi
work=$SANDBOX_STATE/bench
mkdir -p "$work/bin"
cc -O2 -o "$work/runner" "$here/runner.c"
cc -O2 -o "$work/make_tree" "$here/make_tree.c"
printf 'int main(void){return 0;}\n' >"$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"
cp "$work/trivial" "$work/bin/testparm"
# smbd -b, which apply asks where Samba's modules are: its output, replayed.
smbd -b >"$work/smbd-b.txt"
printf '#include <stdio.h>\nint main(void){FILE*f=fopen("%s","r");int c;while((c=getc(f))!=EOF)putchar(c);return 0;}\n' \
  "$work/smbd-b.txt" >"$work/replay.c"
cc -O2 -o "$work/bin/smbd" "$work/replay.c"

useradd -M alice
useradd -M bob
dir=/etc/brindle/fileserver.d
mkdir -p $dir
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf

# share NAME PATH READ: a share file written by hand.
share() {
  printf '# Managed by brindle-fileserver\nPATH="%s"\nSMB="yes"\nNFS="no"\nREAD="%s"\nWRITE="@staff"\nGUEST="no"\n' \
    "$2" "$3" >"$dir/$1.share"
}
# seconds COMMAND...: "wall processor" seconds of one run; processor time is
# user and system time of the command and everything it ran, which a loaded
# machine disturbs less than the wall time.
seconds() {
  local TIMEFORMAT='%R %U %S' t
  t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk -v t="$t" 'BEGIN { split(t, f, " "); printf "%.3f %.3f", f[1], f[2] + f[3] }'
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# tool READ PATH: today's two recursive setfacl runs for a share.
tool() {
  setfacl -R -P -b -- "$2"
  setfacl -R -P -m "o::---,u:$1:rX,d:u:$1:rx,g:staff:rwX,d:g:staff:rwx" -- "$2"
}

echo "1. a change to an empty share (seconds, best of 5)"
"$work/make_tree" /srv/tree 100000
mkdir -p /srv/empty /srv/small
share small /srv/small alice
printf '%-28s %-5s %10s %11s %7s\n' change time "beside 0" "beside 100k" ratio
for change in "comment" "read"; do
  w0="" w1="" c0="" c1=""
  for ((r = 0; r < 5; r++)); do
    for side in 0 1; do
      share big "$([ $side = 0 ] && echo /srv/empty || echo /srv/tree)" alice
      "$MODULE" apply
      value="x$r"
      [ "$change" = comment ] || value=$([ $((r % 2)) = 0 ] && echo bob || echo alice)
      t=$(seconds "$MODULE" share small set "$change" "$value")
      if [ $side = 0 ]; then
        w0=$(min "$(wall "$t")" "$w0") c0=$(min "$(cpu "$t")" "$c0")
      else
        w1=$(min "$(wall "$t")" "$w1") c1=$(min "$(cpu "$t")" "$c1")
      fi
    done
  done
  printf '%-28s %-5s %10s %11s %6sx\n' "share small set $change" wall "$w0" "$w1" "$(ratio "$w1" "$w0")"
  printf '%-28s %-5s %10s %11s %6sx\n' "" cpu "$c0" "$c1" "$(ratio "$c1" "$c0")"
done
rm -rf /srv/tree /srv/empty /srv/small "$dir"/*.share
echo

echo "2. a full repair against two setfacl -R runs (seconds)"
printf '%-10s %-20s %-5s %10s %10s %7s\n' files state time setfacl apply ratio
for n in 100000 "$largest"; do
  "$work/make_tree" /srv/t "$n"
  a=$(seconds tool alice /srv/t)
  b=$(seconds tool alice /srv/t)
  c=$(seconds tool bob /srv/t)
  setfacl -R -P -b -- /srv/t
  share big /srv/t alice
  x=$(seconds "$MODULE" apply)
  y=$(seconds "$MODULE" apply)
  share big /srv/t bob
  z=$(seconds "$MODULE" apply)
  for row in "without ACLs|$a|$x" "same entries again|$b|$y" "other entries|$c|$z"; do
    IFS='|' read -r state tool module <<<"$row"
    printf '%-10s %-20s %-5s %10s %10s %6sx\n' "$n" "$state" wall "$(wall "$tool")" "$(wall "$module")" \
      "$(ratio "$(wall "$module")" "$(wall "$tool")")"
    printf '%-10s %-20s %-5s %10s %10s %6sx\n' "" "" cpu "$(cpu "$tool")" "$(cpu "$module")" \
      "$(ratio "$(cpu "$module")" "$(cpu "$tool")")"
  done
  if [ "$n" = "$largest" ]; then
    share big /srv/t alice
    kib=$(PATH="$work/bin:$PATH" "$work/runner" 1 "$MODULE" apply | cut -d' ' -f2)
    echo
    echo "3. peak memory of the full repair of $n files: $((kib / 1024)) MiB ($kib KiB)"
  fi
  rm -rf /srv/t "$dir"/*.share
done
