# A chain of folders deeper than any path can name (share users can build
# one): the leaf gets its entries, `check --deep` reads every entry down to
# the leaf, a drift at the leaf fails it, and a part it cannot read is a
# failure that names it, never counted as holding.
source "$(dirname "$0")/lib.sh"

depth=5000  # 10,000 bytes of path: beyond PATH_MAX, and far deeper than the folders a walk keeps open
useradd -M alice
useradd -M bob
mkdir -p /srv/deep
cd /srv/deep && perl -e 'for (1 .. $ARGV[0]) { mkdir "d" or die "mkdir: $!"; chdir "d" or die "chdir: $!" }
  open(my $f, ">", "leaf.txt") or die "leaf: $!"' "$depth" </dev/null && cd "$SANDBOX_STATE"
# at_leaf COMMAND...: runs a command in the deepest folder.
at_leaf() { (cd /srv/deep && perl -e 'chdir "d" or die "chdir: $!" for 1 .. shift; exec @ARGV or die' "$depth" "$@"); }
leaf_path="/srv/deep$(printf '/d%.0s' $(seq "$depth"))"

share_file deep PATH=/srv/deep READ=alice SMB=yes
run_module apply
expect_rc "apply over the chain" 0
expect_eq "the leaf file gets its entries" "user:alice:r--
other::---" "$(at_leaf getfacl -c -E -p leaf.txt | grep -E '^user:[^:]|^other')"
expect_eq "the leaf folder gets its defaults" "default:user:alice:r-x" "$(at_leaf getfacl -c -E -p . | grep '^default:user:[^:]')"

run_module check --deep
expect_contains "check --deep reads every entry to the leaf" \
  "share deep           all $((depth + 1)) files below hold the entries of the settings" "$OUT"
expect_not_contains "no part unreadable" "could not read" "$OUT"
expect_not_contains "no entry differs" "files below differ" "$OUT"

at_leaf setfacl -m u:bob:rwx leaf.txt
run_module check --deep
expect_contains "a drift at the leaf fails the check, naming it" "fail share deep           1 of $((depth + 1)) files below differ from the settings: $leaf_path/leaf.txt
" "$OUT"

# The walk reads each folder's access and default ACL through its descriptor,
# in order, one folder after the other: call 2n-1 is the access ACL of the
# folder at depth n, here the deepest one.
RC=0
strace -qq -o /dev/null -e trace=fgetxattr -e inject=fgetxattr:error=EIO:when=$((2 * depth - 1)) \
  "$MODULE" check --deep >"$T/out" 2>"$T/err" || RC=$?
_slurp OUT "$T/out"
expect_contains "an unreadable part fails the check, naming it" "fail share deep           could not read 1 part below: read ACL of $leaf_path: input/output error
" "$OUT"
expect_not_contains "never counted as holding" "files below hold the entries" "$OUT"

# A repair reaches the leaf again.
run_module apply
expect_rc "apply repairs" 0
expect_eq "bob's entry is gone from the leaf" "user:alice:r--" "$(at_leaf getfacl -c -E -p leaf.txt | grep '^user:[^:]')"

finish
