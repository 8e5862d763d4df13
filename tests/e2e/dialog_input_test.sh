#!/usr/bin/env bash
# Values typed or pasted into the dialogs on a real terminal: a paste is one
# edit, and a field accepted as it was shown changes nothing. tmux runs
# "module dialog shares"; every run has a tmux server on its own socket.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tmux.sh"

export LC_ALL=C.UTF-8

mkdir -p /etc/brindle /srv/docs
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
dir=/etc/brindle/fileserver.d

cat >"$T/run.sh" <<'EOF'
out=$1
shift
"$MODULE" dialog "$@" 2>"$out.err"
echo "$?" >"$out.rc"
exec sleep 600
EOF

# open RUN DIALOG: starts "module dialog DIALOG" in a 100x30 pane.
open() { tm_start "$1" 100 30 bash "$T/run.sh" "$T/$1" "$2"; }

# done_dialog RUN: waits for the dialog to end; sets RC and ERR.
done_dialog() {
  wait_file "$T/$1.rc"
  RC=$(cat "$T/$1.rc" 2>/dev/null || echo "never ended")
  _slurp ERR "$T/$1.err"
  tm "$1" kill-server
}

# state: everything the dialog could change, to compare byte for byte.
state() {
  find /etc/brindle /etc/samba /srv -printf '%p %m %U %G\n' 2>/dev/null | sort
  find /etc/brindle /etc/samba -type f -exec md5sum {} + 2>/dev/null | sort
  md5sum "$SANDBOX_STATE/systemctl.log" 2>/dev/null
}

# --- a pasted line break neither accepts the name nor reaches the next view
before=$(state)
open paste shares
wait_for paste "Add a share"
keys paste Enter
wait_for paste "╭─ Share name"
paste_text paste $'media\n/srv/media\n'
wait_for paste "│ media /srv/media "
expect_contains "paste: still asking for the share name" "╭─ Share name" "$(screen paste)"
expect_eq "paste: the dialog has not ended" "" "$(cat "$T/paste.rc" 2>/dev/null)"
keys paste Escape
done_dialog paste
expect_rc "paste: cancelled" 0
expect_eq "paste: no message" "" "$ERR"
expect_eq "paste: no share made, nothing changed" "$before" "$(state)"

# --- a paste in a menu picks nothing: only the Enter typed after it acts
open menu shares
wait_for menu "Add a share"
paste_text menu $'\n\n'
keys menu Enter
wait_for menu "╭─ Share name"
expect_not_contains "menu paste: no entry picked by the paste" "Absolute path" "$(screen menu)"
keys menu Escape
done_dialog menu
expect_rc "menu paste: cancelled" 0
expect_eq "menu paste: nothing changed" "$before" "$(state)"

# --- Enter on an unchanged comment keeps the stored value byte for byte
# (a tab, a C1 control and a byte that is not UTF-8, none of them shown)
share_file docs PATH=/srv/docs SMB=yes NFS=no COMMENT=$'Team\tfiles\xc2\x85 caf\xe9'
cp "$dir/docs.share" "$T/docs.share"
before=$(state)
open same shares
wait_for same "/srv/docs"
keys same Down Enter
wait_for same "╭─ Share: docs"
keys same Down Enter
wait_for same "╭─ Set comment"
expect_contains "same: the comment as shown" "│ Teamfiles caf� " "$(screen same)"
keys same Enter
done_dialog same
expect_rc "same: accepted" 0
expect_eq "same: the share file byte for byte" "" "$(cmp "$T/docs.share" "$dir/docs.share" 2>&1)"
expect_eq "same: nothing changed, nothing applied" "$before" "$(state)"

# An edited comment is still stored.
open edit shares
wait_for edit "/srv/docs"
keys edit Down Enter
wait_for edit "╭─ Share: docs"
keys edit Down Enter
wait_for edit "╭─ Set comment"
keys edit C-u
keys edit -l "Team files"
keys edit Enter
done_dialog edit
expect_rc "edit: accepted" 0
expect_eq "edit: the new comment stored" 'COMMENT="Team files"' "$(grep '^COMMENT=' "$dir/docs.share")"

finish
