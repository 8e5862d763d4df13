# The reports byte for byte: defaults with no configuration, then a small
# fixture with padding, placeholders and a running service.
source "$(dirname "$0")/lib.sh"

TAB=$'\t'

# --- no configuration at all ---------------------------------------------
run_module settings
expect_eq "settings with defaults (host nas.home.lan)" "workgroup${TAB}Workgroup (Samba)${TAB}WORKGROUP${TAB}number${TAB}WORKGROUP${TAB}Enter Workgroup (Samba)
server-name${TAB}Server name${TAB}nas${TAB}number${TAB}nas${TAB}Enter Server name
smb-min${TAB}Samba minimum${TAB}SMB2${TAB}choice${TAB}SMB2
nfs-versions${TAB}NFS versions${TAB}4${TAB}choice${TAB}4
recycle${TAB}Recycle bin${TAB}yes${TAB}choice${TAB}yes
access${TAB}Firewall access${TAB}local${TAB}choice${TAB}local
discovery${TAB}Network discovery${TAB}yes${TAB}choice${TAB}yes
shares${TAB}Shares${TAB}0 - edit ...${TAB}dialog${TAB}-
users${TAB}Users${TAB}0 with Samba - edit ...${TAB}dialog${TAB}-
groups${TAB}Groups${TAB}0 - edit ...${TAB}dialog${TAB}-
connections${TAB}Connections${TAB}show ...${TAB}dialog${TAB}-
" "$OUT"

run_module state
expect_eq "state with defaults" "stopped disabled 0-shares
" "$OUT"

run_module shares
expect_eq "shares with no share: the header alone" "SHARE          PATH                         PROTOCOL  ACCESS
" "$OUT"

run_module
expect_eq "status with no configuration" "File server: stopped, disabled at boot

$(printf '%-19s %s\n' "Workgroup (Samba):" WORKGROUP "Server name:" nas "Samba minimum:" SMB2 \
  "NFS versions:" 4 "Recycle bin:" yes "Firewall access:" local "Network discovery:" yes)

SHARE          PATH                         PROTOCOL  ACCESS

USER                 KIND           SHARES

GROUP                    MEMBERS
" "$OUT"

# A host name without a dot is used whole.
hostname fileserver1
run_module setting-choices server-name
expect_eq "server name from a dotless host name" "fileserver1${TAB}the host name
" "$OUT"
hostname nas.home.lan
run_module setting-choices discovery
expect_eq "discovery choices" "yes${TAB}Found by Windows, macOS and Linux
no${TAB}Not announced
" "$OUT"

# --- a small fixture -----------------------------------------------------
mkdir -p /etc/brindle/fileserver.d
cat >/etc/brindle/fileserver.conf <<'CONF'
# Managed by brindle-fileserver
PROTOCOLS="smb nfs"
WORKGROUP="OFFICE"
SMB_MIN="SMB3"
NFS_VERSIONS="3"
RECYCLE="No"
ACCESS="10.0.0.0/24  192.168.1.5"
CONF
cat >/etc/brindle/fileserver.d/media.share <<'SHARE'
# Managed by brindle-fileserver
PATH="/srv/media"
COMMENT="Films"
SMB="yes"
NFS="yes"
READ="anna @share-team"
GUEST="read"
NFS_CLIENTS="10.0.0.0/24:ro"
SHARE
cat >/etc/brindle/fileserver.d/b.share <<'SHARE'
# Managed by brindle-fileserver
PATH="/srv/a-rather-long-folder-name/inside"
SMB="Yes"
WRITE="anna"
SHARE
useradd -M -c "Brindle file sharing user" anna
groupadd share-team
gpasswd -a anna share-team >/dev/null
printf 'pw\npw\n' | smbpasswd -a -s anna >/dev/null
touch "$SANDBOX_STATE/units/smbd.active"

run_module shares
expect_eq "shares table" "SHARE          PATH                         PROTOCOL  ACCESS
b              /srv/a-rather-long-folder-name/inside           rw: anna  ro: -  guest: no
media          /srv/media                   smb+nfs   rw: -  ro: anna @share-team  guest: read
" "$OUT"

run_module share b
expect_eq "share b (no show word)" "PATH:        /srv/a-rather-long-folder-name/inside
COMMENT:     
SMB:         Yes
NFS:         
READ:        
WRITE:       anna
GUEST:       
BROWSEABLE:  
NFS_CLIENTS: 
NFS_SQUASH:  
RECYCLE:     
MACOS:       
TIMEMACHINE: 
TIMEMACHINE_SIZE: 
" "$OUT"
run_module share media show
expect_eq "share media show" "PATH:        /srv/media
COMMENT:     Films
SMB:         yes
NFS:         yes
READ:        anna @share-team
WRITE:       
GUEST:       read
BROWSEABLE:  
NFS_CLIENTS: 10.0.0.0/24:ro
NFS_SQUASH:  
RECYCLE:     
MACOS:       
TIMEMACHINE: 
TIMEMACHINE_SIZE: 
" "$OUT"
run_module share media show extra
expect_eq "share show with a further word" "usage: brindle fileserver share <name> [show | set <key> <value>]
" "$ERR"

run_module state
expect_eq "state with smbd running" "running disabled 2-shares
" "$OUT"

run_module settings
expect_eq "settings with the fixture" "workgroup${TAB}Workgroup (Samba)${TAB}OFFICE${TAB}number${TAB}OFFICE${TAB}Enter Workgroup (Samba)
server-name${TAB}Server name${TAB}nas${TAB}number${TAB}nas${TAB}Enter Server name
smb-min${TAB}Samba minimum${TAB}SMB3${TAB}choice${TAB}SMB3
nfs-versions${TAB}NFS versions${TAB}4${TAB}choice${TAB}4
recycle${TAB}Recycle bin${TAB}yes${TAB}choice${TAB}yes
access${TAB}Firewall access${TAB}10.0.0.0/24  192.168.1.5${TAB}choice${TAB}10.0.0.0/24  192.168.1.5
discovery${TAB}Network discovery${TAB}yes${TAB}choice${TAB}yes
shares${TAB}Shares${TAB}2 - edit ...${TAB}dialog${TAB}-
users${TAB}Users${TAB}1 with Samba - edit ...${TAB}dialog${TAB}-
groups${TAB}Groups${TAB}1 - edit ...${TAB}dialog${TAB}-
connections${TAB}Connections${TAB}show ...${TAB}dialog${TAB}-
" "$OUT"

run_module status
expect_eq "status with the fixture" "File server: running, disabled at boot

$(printf '%-19s %s\n' "Workgroup (Samba):" OFFICE "Server name:" nas "Samba minimum:" SMB3 \
  "NFS versions:" 4 "Recycle bin:" yes "Firewall access:" "10.0.0.0/24  192.168.1.5" \
  "Network discovery:" yes)

SHARE          PATH                         PROTOCOL  ACCESS
b              /srv/a-rather-long-folder-name/inside           rw: anna  ro: -  guest: no
media          /srv/media                   smb+nfs   rw: -  ro: anna @share-team  guest: read

USER                 KIND           SHARES
anna                 sharing only   b(rw) media(ro)

GROUP                    MEMBERS
share-team               anna
" "$OUT"

# Reports run for any user and take no lock.
useradd -M viewer
expect_eq "a user who is not root reads the shares" "0" "$(as_user viewer "$MODULE" shares >/dev/null 2>&1; echo $?)"

finish
