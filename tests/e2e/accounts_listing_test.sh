#!/usr/bin/env bash
# The users and groups tables, against the real account tools and pdbedit.
source "$(dirname "$0")/lib.sh"

samba_account() {  # USER: a Samba account with a fixed password
  printf 'secret12\nsecret12\n' | smbpasswd -s -a "$1" >/dev/null
}

# Nothing yet: headings only.
run_module users
expect_eq "users without accounts" "USER                 KIND           SHARES
" "$OUT"
run_module groups
expect_eq "groups without groups" "GROUP                    MEMBERS
" "$OUT"

# The fixture:
#   ann   made by user-add, with Samba
#   dave  sharing-only comment, no Samba account
#   eve   ordinary system user with Samba
#   gone  Samba account whose system user was deleted
#   zed   ordinary system user without Samba (not listed)
printf 'secret12\n' | "$MODULE" user-add ann
useradd -M -c "Brindle file sharing user" dave
useradd -M -c "Eve Example" eve
samba_account eve
useradd -M gone
samba_account gone
userdel gone
useradd -M zed
groupadd share-team
groupadd share-
groupadd shares
groupadd old-share-x
gpasswd -a ann share-team >/dev/null
gpasswd -a dave share-team >/dev/null

mkdir -p /etc/brindle/fileserver.d
cat > /etc/brindle/fileserver.d/docs.share <<'SHARE'
PATH="/srv/docs"
READ="eve ann @share-team"
WRITE="ann ann"
SHARE
cat > /etc/brindle/fileserver.d/media.share <<'SHARE'
PATH="/srv/media"
READ="eve  dave"
WRITE="@share-team"
SHARE

run_module users
expect_rc "users" 0
expect_eq "users table" "USER                 KIND           SHARES
ann                  sharing only   docs(rw)
dave                 sharing only, no Samba media(ro)
eve                  system         docs(ro) media(ro)
gone                 system         -
" "$OUT"

run_module groups
expect_rc "groups" 0
expect_eq "groups table" "GROUP                    MEMBERS
fileshare                ann
share-                   
share-team               ann dave
" "$OUT"

# The host rows count Samba accounts and sharing groups.
run_module settings
expect_contains "settings counts Samba accounts" $'users\tUsers\t3 with Samba - edit ...\tdialog\t-\n' "$OUT"
expect_contains "settings counts sharing groups" $'groups\tGroups\t3 - edit ...\tdialog\t-\n' "$OUT"

finish
