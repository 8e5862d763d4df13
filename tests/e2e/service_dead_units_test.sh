#!/usr/bin/env bash
# Dead services: a protocol's unit that is enabled at boot, was started by the
# module, or failed, and is not active, fails check and shows in status with
# systemd's reason; failed systemctl commands name the command and the unit.
source "$(dirname "$0")/lib.sh"

units=$SANDBOX_STATE/units
mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\n' >/etc/brindle/fileserver.conf
run_module apply
expect_rc "apply" 0

# smbd runs; nfs-server is enabled at boot but failed (no kernel NFS server).
touch "$units/smbd.active" "$units/smbd.enabled" "$units/nfs-server.enabled"
echo exit-code >"$units/nfs-server.failed"
reason="ActiveState=failed, SubState=failed, Result=exit-code"
run_module check
expect_rc "check with a failed nfs-server" 1
expect_contains "check names the unit and systemd's reason" \
  "fail service nfs-server   nfs-server is enabled at boot but is not active: $reason" "$OUT"
expect_contains "check: smbd active" "ok   service smbd         active" "$OUT"
run_module status
expect_eq "status: the host tool's line, then the failed unit" "File server: running, enabled at boot
Not running: nfs-server is enabled at boot but is not active: $reason
" "$(sed -n '1,3p' <<<"$OUT")
"
run_module state
expect_eq "state keeps its words" $'running enabled 0-shares\n' "$OUT"

# Failed but not enabled: systemd's own record that it was started.
rm "$units/nfs-server.enabled"
run_module check
expect_contains "a failed unit that is not enabled" "fail service nfs-server   nfs-server has failed: $reason" "$OUT"
rm "$units/nfs-server.failed"

# Started by the module, then gone without a failure.
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb"\n' >/etc/brindle/fileserver.conf
rm -f "$units"/*
run_module start
expect_rc "start" 0
run_module check
expect_rc "check right after start" 0
rm "$units/smbd.active"
run_module check
expect_rc "check after smbd died" 1
expect_contains "a unit the module started" \
  "fail service smbd         smbd was started by brindle fileserver but is not active: ActiveState=inactive, SubState=dead, Result=success" "$OUT"
run_module status
expect_contains "status names it" $'\nNot running: smbd was started by brindle fileserver but is not active' "$OUT"
run_module stop
run_module check
expect_rc "stopped by the module: nothing asks it to run" 0
expect_contains "a stopped unit" "ok   service smbd         stopped: not enabled at boot, not started" "$OUT"
run_module status
expect_eq "status without failed units" $'File server: stopped, disabled at boot\n\nWorkgroup (Samba):  WORKGROUP' "$(sed -n '1,3p' <<<"$OUT")"

# A failed systemctl command names the command and the unit, with
# systemctl's words, or the unit's state when it said nothing.
touch "$units/smbd.fail-enable"
run_module enable
expect_rc "enable failing" 1
expect_eq "enable's error" $'systemctl enable --now smbd: exit status 1: Failed to enable smbd.service: simulated failure\n' "$ERR"
rm "$units/smbd.fail-enable"
mkdir -p "$T/bin"
printf '#!/bin/sh\n[ "$1 $2" != "start smbd" ] || exit 1\nexec %q "$@"\n' "$(command -v systemctl)" >"$T/bin/systemctl"
chmod +x "$T/bin/systemctl"
echo timeout >"$units/smbd.failed"
PATH="$T/bin:$PATH" run_module start
expect_eq "a silent systemctl: the unit's state" \
  $'systemctl start smbd: exit status 1: smbd: ActiveState=failed, SubState=failed, Result=timeout\n' "$ERR"
finish
