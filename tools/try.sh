#!/usr/bin/env bash
# Installs what is missing, builds, and opens a shell in a throwaway sandbox
# (its own /etc overlay, /run, /srv, Samba state, network and host name) where
# every action of the module can be tried against the real Samba, NFS, ACL
# and account tools without touching this machine. Leave with "exit".
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
root=$PWD
cat > build/try.bashrc <<RC
[ -f /etc/bash.bashrc ] && source /etc/bash.bashrc
brindle() { [ "\${1:-}" = fileserver ] && shift; "$root/build/module" "\$@"; }
PS1='(brindle sandbox) \w# '
cat <<'TEXT'
Sandbox ready: /etc, /run, /srv, /home and Samba's state are throwaway copies.
Try:  brindle fileserver help
      brindle fileserver share-add docs /srv/docs smb
      brindle fileserver status
      brindle fileserver dialog shares
Start a real smbd:  smbd -D && touch \$SANDBOX_STATE/units/smbd.active
The fake systemctl logs to \$SANDBOX_STATE/systemctl.log. Leave with: exit
TEXT
RC
exec tests/sandbox.sh --module build/module --bin build -- bash --rcfile "$root/build/try.bashrc" -i
