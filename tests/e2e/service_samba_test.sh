# A running smbd picks up shares through apply; the connections report shows
# a live client.
source "$(dirname "$0")/lib.sh"

log=$SANDBOX_STATE/systemctl.log
mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
start_smbd || { _fail "smbd did not start"; finish; }

# --- a guest share appears, is readable without password, and goes -------
run_module share-add pub /srv/pub smb
expect_rc "share-add pub" 0
echo "hello from pub" >/srv/pub/hello.txt
: >"$log"
run_module share pub set guest read
expect_rc "guest read" 0
expect_eq "smbcontrol reached the running smbd (no systemctl fallback)" "is-active --quiet smbd
is-active --quiet nfs-server" "$(cat "$log")"

listing=$(smbclient -N -L //127.0.0.1 2>&1)
expect_contains "smbclient lists the share" "pub             Disk" "$listing"
expect_eq "smbclient reads the file as guest" "hello from pub" \
  "$(smbclient -N //127.0.0.1/pub -c 'get hello.txt -' 2>/dev/null)"

# A share that is not a guest share stays closed to guests.
run_module share-add priv /srv/priv smb
echo secret >/srv/priv/s.txt
expect_contains "non-guest share refuses guests" "NT_STATUS_ACCESS_DENIED" \
  "$(smbclient -N //127.0.0.1/priv -c 'get s.txt -' 2>&1)"

# --- connections while a client holds a session --------------------------
mkfifo "$T/fifo"
smbclient -N //127.0.0.1/pub <"$T/fifo" >/dev/null 2>&1 &
client=$!
exec 3>"$T/fifo"
echo "ls" >&3
for _ in $(seq 50); do smbstatus -b 2>/dev/null | grep -q 127.0.0.1 && break; sleep 0.1; done
# An NFS client: a listener on port 2049 and one connection to it.
python3 - "$T" 3>&- <<'PY' &
import socket, sys, time, os
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 2049)); srv.listen(1)
cli = socket.create_connection(("127.0.0.1", 2049)); conn, _ = srv.accept()
open(os.path.join(sys.argv[1], "nfs.ready"), "w").close()
time.sleep(20)
PY
nfs=$!
for _ in $(seq 50); do [ -e "$T/nfs.ready" ] && break; sleep 0.1; done

run_module connections
expect_rc "connections" 0
expect_eq "Samba heading first" "Samba:" "$(head -n 1 <<<"$OUT")"
expect_contains "the client in the Samba part" "127.0.0.1" "$(sed '/^NFS clients/,$d' <<<"$OUT")"
expect_eq "the NFS part: one established connection, local port 2049" "1" \
  "$(sed -n '/^NFS clients (port 2049):$/,$p' <<<"$OUT" | tail -n +2 | grep -c ':2049 ')"
expect_eq "nothing on stderr" "" "$ERR"
exec 3>&-
wait "$client" 2>/dev/null
kill "$nfs" 2>/dev/null
wait "$nfs" 2>/dev/null

printf '# Managed by brindle-fileserver\nPROTOCOLS="nfs smb"\n' >/etc/brindle/fileserver.conf
run_module connections
expect_eq "Samba first whatever the stored order" "Samba:" "$(head -n 1 <<<"$OUT")"
printf '# Managed by brindle-fileserver\nPROTOCOLS="nfs"\n' >/etc/brindle/fileserver.conf
run_module connections
expect_eq "only nfs, no client: the heading and an empty line" "NFS clients (port 2049):

" "$OUT"
printf '# Managed by brindle-fileserver\nPROTOCOLS="none"\n' >/etc/brindle/fileserver.conf
run_module connections
expect_eq "no protocol, no output" "" "$OUT"
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf

# --- removal -------------------------------------------------------------
run_module share-remove pub
expect_rc "share-remove pub" 0
expect_not_contains "smbclient no longer lists the share" "pub             Disk" "$(smbclient -N -L //127.0.0.1 2>&1)"
expect_contains "the share is gone" "NT_STATUS_BAD_NETWORK_NAME" \
  "$(smbclient -N //127.0.0.1/pub -c 'ls' 2>&1)"

# --- a share under a refused path never reaches the files ----------------
cp /etc/samba/brindle-shares.conf "$T/shares.before"
printf '# Managed by brindle-fileserver\nPATH="/usr/share"\nSMB="yes"\nGUEST="read"\n' \
  >/etc/brindle/fileserver.d/sys.share
run_module apply
expect_rc "apply with a share of a system folder" 1
expect_eq "refused" "refusing to share a system directory: /usr/share
" "$ERR"
expect_eq "shares file unchanged" "" "$(cmp "$T/shares.before" /etc/samba/brindle-shares.conf 2>&1)"
expect_not_contains "smbd never offers it" "sys             Disk" "$(smbclient -N -L //127.0.0.1 2>&1)"
rm /etc/brindle/fileserver.d/sys.share

stop_smbd
finish
