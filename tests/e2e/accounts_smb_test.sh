#!/usr/bin/env bash
# Users, groups and share rights end to end: the module's account actions,
# the real account tools and smbpasswd, a running smbd and smbclient, and the
# ACLs on disk.
source "$(dirname "$0")/lib.sh"

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }
cd "$T"
echo "from the client" >hello.txt

# smb USER PASSWORD COMMANDS: one smbclient session on the docs share.
smb() { smbclient //127.0.0.1/docs -U "$1%$2" -c "$3" 2>&1; }
acl() { getfacl -p --omit-header "$@" 2>/dev/null; }
share_value() { sed -n "s/^$2=\"\(.*\)\"$/\1/p" "/etc/brindle/fileserver.d/$1.share"; }
inode() { stat -c %i "/etc/brindle/fileserver.d/$1.share"; }

# module_in INPUT ARGS...: runs the module with INPUT on standard input.
module_in() {
  local input=$1
  shift
  RC=0
  printf '%s' "$input" | "$MODULE" "$@" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
}

# --- a writer and a reader ---------------------------------------------------
module_in $'annpass11\n' user-add ann
expect_rc "user-add ann" 0
expect_eq "user-add prints nothing" "" "$OUT$ERR"
run_module share-add docs /srv/docs smb
expect_rc "share-add docs" 0
run_module share docs set write ann
expect_rc "write ann" 0
module_in $'bobpass11\nbobpass11\n' user-add bob
expect_rc "user-add bob" 0
run_module share docs set read bob
expect_rc "read bob" 0
module_in $'danpass11\n' user-add dan
expect_rc "user-add dan" 0

expect_contains "ann writes" "putting file hello.txt as \\a.txt" "$(smb ann annpass11 'put hello.txt a.txt; mkdir sub')"
expect_eq "the file is ann's" "ann" "$(stat -c %U /srv/docs/a.txt)"
expect_eq "bob reads" "from the client" "$(smbclient //127.0.0.1/docs -U bob%bobpass11 -c 'get a.txt -' 2>/dev/null)"
expect_contains "bob cannot write" "NT_STATUS_ACCESS_DENIED opening remote file \\b.txt" "$(smb bob bobpass11 'put hello.txt b.txt')"
expect_contains "a user with no rights is refused" "NT_STATUS_ACCESS_DENIED" "$(smb dan danpass11 'ls')"
expect_contains "a wrong password is refused" "NT_STATUS_LOGON_FAILURE" "$(smb ann annpass12 'ls')"
expect_contains "bob's password is not ann's" "NT_STATUS_LOGON_FAILURE" "$(smb ann bobpass11 'ls')"

# What ann created inherits the share's entries.
expect_eq "inherited entries of a new file" "user::rw-
user:ann:rwx	#effective:rw-
user:bob:r-x	#effective:r--
group::rwx	#effective:rw-
mask::rw-
other::---" "$(acl /srv/docs/a.txt)"
expect_contains "a new folder passes them on" $'default:user:ann:rwx\ndefault:user:bob:r-x\n' "$(acl /srv/docs/sub)"

# --- a group grants write; a named reader stays a reader -------------------
run_module group-add team
expect_rc "group-add team" 0
module_in $'carlpass1\n' user-add carl
expect_rc "user-add carl" 0
expect_contains "carl cannot write yet" "NT_STATUS_ACCESS_DENIED" "$(smb carl carlpass1 'put hello.txt c.txt')"
run_module group-member team add carl
expect_rc "group-member add carl" 0
expect_eq "carl is a member" "share-team:x:$(getent group share-team | cut -d: -f3):carl" "$(getent group share-team)"
run_module share docs set write 'ann @share-team'
expect_rc "write ann @share-team" 0
expect_contains "carl writes through the group" "putting file hello.txt as \\c.txt" "$(smb carl carlpass1 'put hello.txt c.txt')"
expect_eq "carl writes on disk" "yes" "$(as_user carl sh -c 'echo x >/srv/docs/carl.txt' && echo yes || echo no)"

# bob is named in READ and joins the writing group: POSIX ACLs take a
# matching named-user entry before any group entry, so he stays read-only,
# through Samba and on disk.
run_module group-member share-team add bob
expect_rc "group-member add bob" 0
expect_contains "bob in READ and in a WRITE group cannot write" "NT_STATUS_ACCESS_DENIED" \
  "$(smb bob bobpass11 'put hello.txt b.txt')"
expect_eq "nor on disk" "no" "$(as_user bob sh -c 'echo x >/srv/docs/bob.txt' 2>/dev/null && echo yes || echo no)"
expect_eq "but can still read" "from the client" "$(as_user bob cat /srv/docs/a.txt)"
run_module group-member team remove bob
expect_rc "group-member remove bob" 0

# --- user-remove: login, share words, ACLs and the system user go ----------
run_module share-add media /srv/media smb
run_module share media set read 'bob @share-team'
run_module share-add pics /srv/pics smb
run_module share pics set read 'bob ann'
run_module share pics set write 'carl'
# A word written twice by hand is removed with every copy.
sed -i 's/^WRITE="ann @share-team"$/WRITE="ann @share-team ann"/' /etc/brindle/fileserver.d/docs.share
useradd -M -c "Eve Example" eve
module_in $'evepass11\n' user-enable eve
expect_rc "user-enable eve" 0
run_module share docs set read 'bob eve'

ann_uid=$(id -u ann)
docs_inode=$(inode docs) media_inode=$(inode media) pics_inode=$(inode pics)
media_before=$(cat /etc/brindle/fileserver.d/media.share)
run_module user-remove ann
expect_rc "user-remove ann" 0
expect_eq "user-remove prints nothing" "" "$OUT$ERR"
expect_contains "ann can no longer log in" "NT_STATUS_LOGON_FAILURE" "$(smb ann annpass11 'ls')"
expect_eq "docs WRITE without ann" "@share-team" "$(share_value docs WRITE)"
expect_eq "docs READ untouched" "bob eve" "$(share_value docs READ)"
expect_eq "pics READ without ann" "bob" "$(share_value pics READ)"
expect_eq "pics WRITE untouched" "carl" "$(share_value pics WRITE)"
expect_eq "media untouched" "$media_before" "$(cat /etc/brindle/fileserver.d/media.share)"
expect_eq "only the files that named ann were rewritten" "new new same" \
  "$([ "$(inode docs)" != "$docs_inode" ] && echo new || echo same) $([ "$(inode pics)" != "$pics_inode" ] && echo new || echo same) $([ "$(inode media)" != "$media_inode" ] && echo new || echo same)"
expect_eq "no ACL entry of ann is left" "" \
  "$(getfacl -R -p -n /srv/docs /srv/pics 2>/dev/null | grep -E "^(default:)?user:$ann_uid:")"
expect_contains "the others keep theirs" "user:bob:r--" "$(acl /srv/docs/a.txt)"
expect_eq "ann's system user is gone" "" "$(getent passwd ann)"
expect_eq "and her own group" "" "$(getent group ann)"
expect_eq "and her Samba account" "" "$(pdbedit -L 2>/dev/null | grep '^ann:')"

# A system user that user-add did not make keeps its system account.
expect_eq "eve reads" "from the client" "$(smbclient //127.0.0.1/docs -U eve%evepass11 -c 'get a.txt -' 2>/dev/null)"
run_module user-remove eve
expect_rc "user-remove eve" 0
expect_contains "eve's system user stays" "eve:x:" "$(getent passwd eve)"
expect_eq "eve's Samba account is gone" "" "$(pdbedit -L 2>/dev/null | grep '^eve:')"
expect_eq "docs READ without eve" "bob" "$(share_value docs READ)"
expect_contains "eve can no longer log in" "NT_STATUS_LOGON_FAILURE" "$(smb eve evepass11 'ls')"

# --- group-remove: the group word goes from every share -------------------
run_module group-remove share-team
expect_rc "group-remove share-team" 0
expect_eq "docs WRITE without the group" "" "$(share_value docs WRITE)"
expect_eq "media READ without the group" "bob" "$(share_value media READ)"
expect_eq "the group is gone" "" "$(getent group share-team)"
expect_contains "carl can no longer write" "NT_STATUS_ACCESS_DENIED" "$(smb carl carlpass1 'put hello.txt d.txt')"


# --- a new password through a pipe ----------------------------------------
module_in $'bobpass22\n' user-passwd bob
expect_rc "user-passwd bob" 0
expect_contains "the old password is refused" "NT_STATUS_LOGON_FAILURE" "$(smb bob bobpass11 'ls')"
expect_contains "the new one works" "a.txt" "$(smb bob bobpass22 'ls')"
# The longest password smbpasswd takes, with a tab and a two-byte letter:
# stored as typed, byte for byte.
longest=$'\t'"$(printf 'b%.0s' {1..251})ä"
module_in "$longest"$'\n' user-passwd bob
expect_rc "user-passwd bob with 254 bytes" 0
expect_contains "the 254-byte password logs in" "a.txt" "$(smb bob "$longest" 'ls')"
expect_contains "without its last letter it does not" "NT_STATUS_LOGON_FAILURE" "$(smb bob "${longest%ä}" 'ls')"

# --- group names with and without the prefix -------------------------------
run_module group-add share-x
expect_rc "group-add share-x" 0
run_module group-add x
expect_eq "x names the same group" $'groupadd: exit status 9: groupadd: group \'share-x\' already exists\n' "$ERR"
run_module group-add fileshare
expect_contains "group-add fileshare makes share-fileshare" "share-fileshare:x:" "$(getent group share-fileshare)"
run_module group-member fileshare add eve
expect_contains "group-member fileshare acts on the common group" ",eve" "$(getent group fileshare)"
run_module groups
expect_eq "groups table" "GROUP                    MEMBERS
fileshare                bob dan carl eve
share-fileshare          
share-x                  
" "$OUT"

finish
