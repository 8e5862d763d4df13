#!/usr/bin/env bash
# Cost of syncing the folder after each file replacement: `share data set
# comment` (which rewrites the share file and the five generated files) with
# a module built without the folder sync against the current one, with the
# real testparm, on configuration folders kept on the disk (an overlay over
# /etc whose upper layer lies on the disk that holds /var/tmp), taken in turns
# so that the load of a shared machine hits both alike. With STANDINS=1 the
# outside programs are instant stand-ins (smbd -b replayed), so that the
# figure is the module's own work.
# Run by hand as root: [STANDINS=1] bench/durable_write_bench.sh BEFORE-MODULE [build-dir] [runs, default 20]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
before=$(realpath "$1")
build=$(realpath "${2:-$here/../build}")
runs=${3:-20}
if [ -z "${SANDBOX_STATE:-}" ]; then
  exec "$here/../tests/sandbox.sh" --module "$build/module" --bin "$build" -- \
    bash "$here/durable_write_bench.sh" "$before" "$build" "$runs"
fi
disk=$(mktemp -d /var/tmp/brindle-durable.XXXXXX)
trap 'umount /etc 2>/dev/null; rm -rf "$disk"' EXIT
mkdir -p "$disk/upper" "$disk/work"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$disk/upper,workdir=$disk/work" /etc
# The module answers the module actions only under the name "module".
mkdir -p "$disk/old"
ln -s "$before" "$disk/old/module"
before=$disk/old/module
echo "configuration on: $(df -T "$disk" | awk 'NR == 2 { print $2 }')"
if [ "${STANDINS:-}" = 1 ]; then
  mkdir -p "$disk/bin"
  smbd -b >"$disk/smbd-b.txt"
  printf '#include <stdio.h>\nint main(void){FILE*f=fopen("%s","r");int c;while((c=getc(f))!=EOF)putchar(c);return 0;}\n' \
    "$disk/smbd-b.txt" >"$disk/replay.c"
  cc -O2 -o "$disk/bin/smbd" "$disk/replay.c"
  printf 'int main(void){return 0;}\n' >"$disk/trivial.c"
  cc -O2 -o "$disk/trivial" "$disk/trivial.c"
  for p in testparm smbcontrol systemctl exportfs; do cp "$disk/trivial" "$disk/bin/$p"; done
  export PATH="$disk/bin:$PATH"
  echo "outside programs: instant stand-ins"
fi
mkdir -p /etc/brindle/fileserver.d /srv/data
printf '# Managed by brindle-fileserver\nPATH="/srv/data"\nSMB="yes"\n' >/etc/brindle/fileserver.d/data.share
"$MODULE" apply

# seconds MODULE: wall seconds of one run.
seconds() {
  local TIMEFORMAT='%R' t
  t=$({ time "$1" share data set comment "run $RANDOM" >/dev/null 2>&1; } 2>&1)
  echo "$t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$disk/before" && : >"$disk/after"
for ((r = 0; r < runs; r++)); do
  seconds "$before" >>"$disk/before"
  seconds "$MODULE" >>"$disk/after"
done
b=$(median <"$disk/before") a=$(median <"$disk/after")
printf 'share data set comment, median of %d runs (seconds): without folder sync %s, with %s: %sx\n' \
  "$runs" "$b" "$a" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
