#!/usr/bin/env bash
# Network discovery seen from a client: a second network namespace joined to
# the sandbox by a veth pair (192.0.2.0/24, a documentation range that never
# leaves the two namespaces), each side with its own dbus and avahi-daemon.
# The module starts and stops wsdd and avahi-daemon through systemctl; here a
# wrapper around the sandbox's fake runs the real daemons for those units.
source "$(dirname "$0")/lib.sh"

for tool in wsdd avahi-daemon avahi-browse dbus-daemon nsenter; do
  command -v "$tool" >/dev/null || { _fail "$tool is not installed (tools/setup.sh installs it)"; finish; }
done

# --- systemctl: the sandbox's fake, plus the real discovery daemons --------
fake=$(command -v systemctl)
mkdir -p "$T/bin" /run/wsdd /run/dbus /run/avahi-daemon
cat >"$T/bin/systemctl" <<WRAP
#!/usr/bin/env bash
"$fake" "\$@" || exit \$?
verb=\$1 now=no unit=
for a in "\${@:2}"; do
  case \$a in --now) now=yes ;; --*) ;; *) unit=\$a ;; esac
done
case \$verb in enable | disable) [ \$now = yes ] || exit 0 ;; esac
case \$verb:\$unit in
  start:wsdd | restart:wsdd | enable:wsdd)
    pkill -F "$SANDBOX_STATE/wsdd.pid" 2>/dev/null
    setsid /usr/sbin/wsdd --shortlog --chroot=/run/wsdd >>"$SANDBOX_STATE/wsdd.log" 2>&1 </dev/null &
    echo \$! >"$SANDBOX_STATE/wsdd.pid" ;;
  stop:wsdd | disable:wsdd) pkill -F "$SANDBOX_STATE/wsdd.pid" 2>/dev/null; rm -f "$SANDBOX_STATE/wsdd.pid" ;;
  start:avahi-daemon | restart:avahi-daemon | enable:avahi-daemon)
    /usr/sbin/avahi-daemon -k 2>/dev/null
    /usr/sbin/avahi-daemon -D >>"$SANDBOX_STATE/avahi.log" 2>&1 </dev/null ;;
  stop:avahi-daemon | disable:avahi-daemon) /usr/sbin/avahi-daemon -k 2>/dev/null ;;
esac
exit 0
WRAP
chmod +x "$T/bin/systemctl"
export PATH="$T/bin:$PATH"
log=$SANDBOX_STATE/systemctl.log

# --- the client namespace --------------------------------------------------
dbus-daemon --system --fork --nopidfile
unshare --net --mount --uts --propagation private sleep infinity &
holder=$!
other_net() { [ "$(readlink "/proc/$holder/ns/net")" != "$(readlink /proc/self/ns/net)" ]; }
wait_until other_net || { _fail "client namespace"; finish; }
in_client() { nsenter -t "$holder" -n -m -u -- "$@"; }
ip link add srv0 type veth peer name cli0 netns "$holder"
ip addr add 192.0.2.1/24 dev srv0
ip link set srv0 up
in_client hostname client
in_client ip link set lo up
in_client ip addr add 192.0.2.2/24 dev cli0
in_client ip link set cli0 up
in_client mount -t tmpfs client /run/dbus
in_client mount -t tmpfs client /run/avahi-daemon
in_client dbus-daemon --system --fork --nopidfile
in_client avahi-daemon -D

# browse TYPE: avahi-browse's resolved answers in the client, one per line.
browse() { in_client avahi-browse -rpt "$1" 2>/dev/null | grep '^=;cli0;IPv4;' || true; }
has_smb() { browse _smb._tcp | grep -q ';nas.local;192.0.2.1;445;'; }
no_smb() { ! browse _smb._tcp | grep -q 'nas.local'; }
# A WS-Discovery client in discovery mode; found NAME LOG: it discovered NAME.
wsd_client() { in_client wsdd -v -D -o -4 -i cli0 >"$1" 2>&1 & echo $!; }
found() { grep -q "discovered $1 in Workgroup:WORKGROUP on 192.0.2.1%cli0" "$2"; }
probed() { grep -q "scheduling Probe message via cli0" "$1"; }

# --- discovery on: the module starts both, the client finds the server ----
mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\nACCESS="any"\n' >/etc/brindle/fileserver.conf
run_module share-add tm /srv/tm smb
run_module share tm set timemachine yes
expect_rc "timemachine yes" 0
: >"$log"
run_module enable
expect_rc "enable" 0
expect_eq "enable: the discovery daemons with Samba" "is-active --quiet smbd
enable --now --quiet smbd
disable --now --quiet nfs-server
disable --now --quiet nmbd
enable --now --quiet wsdd
enable --now --quiet avahi-daemon" "$(cat "$log")"
expect_contains "the firewall opens WS-Discovery" $'allow\tudp\t3702\tany\tany\tdiscovery' "$(cat /etc/brindle/firewall.d/fileserver.rules)"
start_smbd || { _fail "smbd did not start"; finish; }

wait_until has_smb
expect_eq "avahi-browse in the client finds the server's Samba" "yes" "$(has_smb && echo yes)"
tm_advertised() { browse _adisk._tcp | grep -q '"dk0=adVN=tm,adVF=0x82"'; }
wait_until tm_advertised
expect_contains "the Time Machine share is advertised" '"dk0=adVN=tm,adVF=0x82"' "$(browse _adisk._tcp)"

client=$(wsd_client "$T/wsd1.log")
wait_until found NAS "$T/wsd1.log"
expect_contains "wsdd --discovery in the client finds the server by name" \
  "discovered NAS in Workgroup:WORKGROUP on 192.0.2.1%cli0" "$(cat "$T/wsd1.log")"
run_module check
expect_contains "check: wsdd runs" "ok   discovery wsdd       running" "$OUT"

# --- discovery no: both stop, nothing answers ------------------------------
: >"$log"
run_module setting discovery no
expect_rc "setting discovery no" 0
expect_contains "both disabled" "disable --now --quiet wsdd
disable --now --quiet avahi-daemon" "$(cat "$log")"
expect_not_contains "no discovery port in the rules" "discovery" "$(cat /etc/brindle/firewall.d/fileserver.rules)"
wait_until no_smb
expect_eq "avahi-browse no longer finds the server" "" "$(browse _smb._tcp; browse _adisk._tcp)"
no_listener() { ! ss -Hlun 'sport = :3702' | grep -q . && ! ss -Hlun 'sport = :5353' | grep -q .; }
wait_until no_listener
expect_eq "nothing listens for WS-Discovery or mDNS on the server" "" \
  "$(ss -Hlun '( sport = :3702 or sport = :5353 )')"
kill "$client" 2>/dev/null
client=$(wsd_client "$T/wsd2.log")
wait_until probed "$T/wsd2.log"
# A probe is answered within milliseconds; a few seconds without an answer
# after it was sent means none comes.
WAIT_SECONDS=3 wait_until found NAS "$T/wsd2.log"
expect_eq "a new WS-Discovery probe finds nothing" "" "$(grep discovered "$T/wsd2.log")"
kill "$client" 2>/dev/null

stop_smbd
finish
