# Every file the module replaces is on the disk before the command reports
# success: the file's data is synced, then the rename, then its folder, so
# the new name survives a power cut. A failed folder sync fails the command.
source "$(dirname "$0")/lib.sh"

share_file data PATH=/srv/data SMB=yes
mkdir -p /srv/data
"$MODULE" apply

# LeakSanitizer cannot run under ptrace: the traced runs of a sanitizer build
# go without it.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# After each rename or link into place, its folder is synced before the next
# file is replaced (strace -y names the folder behind the descriptor).
strace -f -qq -y -o "$T/trace" -e trace=rename,renameat,renameat2,link,linkat,fsync \
  "$MODULE" share data set comment "durable"
expect_eq "the change is made" 0 $?
unsynced=$(awk '
  /(rename|link)(at2?)?\(/ && / = 0$/ {
    if (pending != "") { print "no sync of " pending; bad = 1 }
    n = split($0, q, "\""); target = q[n - 1]; sub(/\/[^\/]*$/, "", target); pending = target; next
  }
  /fsync\(/ && / = 0$/ && pending != "" && index($0, "<" pending ">)") { pending = "" }
  END { if (pending != "") print "no sync of " pending }' "$T/trace")
expect_eq "each replace followed by a sync of its folder" "" "$unsynced"
expect_contains "the share file was among them" "fsync(" "$(grep -F '</etc/brindle/fileserver.d>' "$T/trace")"

# The second fsync of the run is the folder of the share file, written first.
RC=0
strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=2 \
  "$MODULE" share data set comment "not durable" >"$T/out" 2>"$T/err" || RC=$?
ERR=$(cat "$T/err")
expect_rc "a failed folder sync fails the command" 1
expect_eq "naming the folder" "sync /etc/brindle/fileserver.d: input/output error" "$(cat "$T/err")"

finish
