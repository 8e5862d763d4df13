# Shared helpers of the end-to-end tests; sourced by each tests/e2e/*_test.sh,
# which run inside tests/sandbox.sh.
set -u

if [ -z "${SANDBOX_STATE:-}" ] || [ -z "${MODULE:-}" ]; then
  echo "run this test through tests/sandbox.sh --module <module> --bin <build dir> -- bash $0" >&2
  exit 2
fi

PASSED=0
FAILED=0
T=$(mktemp -d "$SANDBOX_STATE/t.XXXXXX")

# _slurp VAR FILE: reads a file into a variable, trailing line feeds included.
_slurp() {
  local v
  v=$(cat "$2"; printf x)
  printf -v "$1" '%s' "${v%x}"
}

# run_module ARGS...: runs the module; sets OUT, ERR (exact) and RC.
run_module() {
  RC=0
  "$MODULE" "$@" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
}

# run_aux ARGS...: the same for the auxiliary role (any name but "module").
run_aux() {
  [ -e "$SANDBOX_STATE/fileserver-aux" ] || ln -s "$MODULE" "$SANDBOX_STATE/fileserver-aux"
  RC=0
  "$SANDBOX_STATE/fileserver-aux" "$@" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
}

# share_file NAME KEY=VALUE...: writes a share file as the module would.
share_file() {
  local name=$1 kv
  shift
  mkdir -p /etc/brindle/fileserver.d
  {
    echo "# Managed by brindle-fileserver"
    for kv in "$@"; do printf '%s="%s"\n' "${kv%%=*}" "${kv#*=}"; done
  } >"/etc/brindle/fileserver.d/$name.share"
}

_pass() { PASSED=$((PASSED + 1)); }
_fail() {
  FAILED=$((FAILED + 1))
  echo "FAIL: $1" >&2
}

expect_eq() {
  if [ "$2" == "$3" ]; then
    _pass
  else
    _fail "$1"
    diff -u <(printf '%s' "$2") <(printf '%s' "$3") | sed 's/^/    /' >&2 || true
  fi
}

expect_contains() {
  if [[ "$3" == *"$2"* ]]; then
    _pass
  else
    _fail "$1: missing $(printf '%q' "$2")"
    printf '%s\n' "$3" | sed 's/^/    /' >&2
  fi
}

expect_not_contains() {
  if [[ "$3" != *"$2"* ]]; then
    _pass
  else
    _fail "$1: unexpected $(printf '%q' "$2")"
    printf '%s\n' "$3" | sed 's/^/    /' >&2
  fi
}

expect_rc() {
  if [ "$RC" == "$2" ]; then
    _pass
  else
    _fail "$1: exit status $RC, expected $2 (stderr: $ERR)"
  fi
}

# as_user USER COMMAND...: runs a command with the user's ids and groups.
as_user() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups --reset-env -- "$@"
}

# Starts the real smbd in the background and marks it active for the fake
# systemctl; it ends with the sandbox.
start_smbd() {
  smbd --foreground --debug-stdout -d 1 >"$SANDBOX_STATE/smbd.log" 2>&1 &
  SMBD_PID=$!
  local i
  for i in $(seq 100); do
    if ss -Hltn 'sport = :445' | grep -q .; then
      touch "$SANDBOX_STATE/units/smbd.active"
      return 0
    fi
    sleep 0.1
  done
  echo "smbd did not start:" >&2
  cat "$SANDBOX_STATE/smbd.log" >&2
  return 1
}

stop_smbd() {
  if [ -n "${SMBD_PID:-}" ]; then
    kill "$SMBD_PID" 2>/dev/null || true
    wait "$SMBD_PID" 2>/dev/null || true
    SMBD_PID=""
  fi
  rm -f "$SANDBOX_STATE/units/smbd.active"
}

# Polls a command until it succeeds, for at most $WAIT_SECONDS (30) seconds.
wait_until() {
  local deadline=$(( $(date +%s) + ${WAIT_SECONDS:-30} ))
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

finish() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
  exit $?
}
