# The records of the folder permissions never match another folder: a new
# file system mounted in place of the old one, with the share folder made
# again (the same device and inode numbers, as fresh tmpfs mounts give), is
# walked on the next change of any share.
source "$(dirname "$0")/lib.sh"

useradd -M alice
useradd -M bob
mkdir -p /srv/vol /srv/other
mount -t tmpfs vol /srv/vol
mkdir /srv/vol/data
share_file data PATH=/srv/vol/data READ=alice SMB=yes
share_file other PATH=/srv/other READ=bob SMB=yes
run_module apply
expect_rc "first apply" 0
named() { getfacl -c -E -p "$1" | grep -E '^user:[^:]' || true; }
expect_eq "the share folder has its entries" "user:alice:r-x" "$(named /srv/vol/data)"
before=$(stat -c '%d:%i' /srv/vol/data)

umount /srv/vol
mount -t tmpfs vol /srv/vol
mkdir /srv/vol/data
expect_eq "the new folder starts bare" "" "$(named /srv/vol/data)"
echo "same numbers: $([ "$before" = "$(stat -c '%d:%i' /srv/vol/data)" ] && echo yes || echo no)"

run_module share other set comment "another share changes"
expect_rc "a change to the other share" 0
expect_eq "the re-created folder gets its entries" "user:alice:r-x" "$(named /srv/vol/data)"

# And with nothing changed on disk, the next change leaves it alone: a record
# still matches its own folder.
setfacl -m u:bob:r /srv/vol/data
run_module share other set comment "once more"
expect_eq "an unchanged folder is not walked" "user:alice:r-x
user:bob:r--" "$(named /srv/vol/data)"

# A reused id: alice's account goes, a new account gets her uid, and the
# share names the new account. The entries are made from another principal,
# so the share is walked (and a hand-made entry goes).
uid=$(id -u alice)
userdel alice
useradd -M -u "$uid" carol
run_module share data set read carol
expect_rc "the share names the new account" 0
expect_eq "walked although the ids are the same" "user:carol:r-x" "$(named /srv/vol/data)"

umount /srv/vol
finish
