#!/usr/bin/env bash
# Hostile strings through every argument slot of every changing action. Each
# case is either refused (exit 1, one line on stderr, nothing changed on disk)
# or accepted and read back identically from the share or main file, testparm,
# the exports file and the firewall rules.
source "$(dirname "$0")/lib.sh"

RULES=/etc/brindle/firewall.d/fileserver.rules
SHARES=/etc/brindle/fileserver.d
CONF=/etc/brindle/fileserver.conf

long=$(printf 'A%.0s' $(seq 5000))
# label~string, the string in printf %b form so control bytes stay visible
STRINGS=(
  'subst~$(id)' 'semicolon~a;id' 'backtick~`id`' 'dquote~a"b' 'lf~a\nb' 'crlf-section~x\r\n[global]'
  'percent~%H' 'backslash-end~a\\' 'backslash-space~a\\ ' 'dotdot-path~../etc' 'dash~-x' "long~$long"
  'bad-utf8~\xff\xfe' 'section-break~x]\n[global]' 'exports-all~*(rw,no_root_squash)' 'zone~fe80::1%eth0(rw'
)

# Cases accepted and read back differently, or refused badly, that the product
# does not handle yet: slot~label.
KNOWN=(
  # "invalid value for KEY" prints an unknown setting key raw: a line break
  # in it splits the message.
  'setting_key~lf' 'setting_key~crlf-section' 'setting_key~section-break'
)

# qform STRING: the quoted form the module's messages print (double quotes,
# backslash escapes, \xNN for bytes outside printable ASCII).
qform() {
  local LC_ALL=C s=$1 out= c i
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case $c in
      '"') out+='\"' ;; '\') out+='\\' ;; $'\n') out+='\n' ;; $'\r') out+='\r' ;; $'\t') out+='\t' ;;
      [[:print:]]) out+=$c ;;
      *) printf -v c '\\x%02x' "'$c"; out+=$c ;;
    esac
  done
  printf '"%s"' "$out"
}

# field FILE KEY: the stored value of KEY (the files hold KEY="value" lines).
field() {
  local line
  line=$(grep -a -m1 "^$2=" "$1" 2>/dev/null) || return 1
  line=${line#*=\"}
  printf '%s' "${line%\"}"
}

# testparm_value SECTION PARAMETER: the parameter as Samba reads it.
testparm_value() {
  testparm -s 2>/dev/null | awk -v s="[$1]" -v p="$2" '
    /^\[/ { in_s = ($0 == s) } in_s && index($0, "\t" p " = ") == 1 { print substr($0, length(p) + 5); exit }'
}

snapshot() {
  { find /etc/brindle /etc/samba /etc/exports.d -printf '%p %m %U\n' | sort
    find /etc/brindle /etc/samba /etc/exports.d -type f -print0 | sort -z | xargs -0 sha256sum
    sha256sum /etc/passwd /etc/group; } 2>&1
}

# Per-slot action (run_module with the hostile value in $V) and reader (the
# value as the system reads it back, compared with what was given).
same() { [ "$1" == "$2" ] || { echo "    $3: $(qform "$1"), given $(qform "$2")" >&2; return 1; }; }

act_share_name() { run_module share-add "$V" /srv/injn smb; }
read_share_name() {
  [ -f "$SHARES/$V.share" ] || { echo "    no share file" >&2; return 1; }
  testparm -s 2>/dev/null | grep -qxF "[$V]" || { echo "    no testparm section" >&2; return 1; }
}
undo_share_name() { "$MODULE" share-remove "$V" >/dev/null 2>&1; }

path_read() {
  same "$(field "$SHARES/injp.share" PATH)" "$1" "share file" &&
    same "$(testparm_value injp path)" "$1" testparm &&
    { [ -z "$(field "$SHARES/injp.share" NFS_CLIENTS)" ] || grep -qF -- "$1" /etc/exports.d/brindle.exports; }
}
act_share_path() { run_module share-add injp "$V" both; }
read_share_path() { path_read "$V"; }
undo_share_path() { "$MODULE" share-remove injp >/dev/null 2>&1; }
act_share_subpath() { run_module share-add injp "/srv/p$V" both; }
read_share_subpath() { path_read "/srv/p$V"; }
undo_share_subpath() { undo_share_path; }

act_share_protocol() { run_module share-add injq /srv/injq "$V"; }
read_share_protocol() { false; }
undo_share_protocol() { "$MODULE" share-remove injq >/dev/null 2>&1; }

act_share_select() { run_module share "$V" set comment x; }
act_share_key() { run_module share inj set "$V" x; }
act_setting_key() { run_module setting "$V" x; }
act_protocols() { run_module set protocols "$V"; }

share_set_read() {
  local key=$1
  same "$(field "$SHARES/inj.share" "$key")" "$V" "share file" || return 1
  case $key in
    COMMENT) same "$(testparm_value inj comment)" "$V" testparm ;;
    NFS_CLIENTS) local w ws; read -ra ws <<<"$V"; for w in "${ws[@]}"; do grep -qF -- "$w(" /etc/exports.d/brindle.exports || return 1; done ;;
  esac
}

setting_read() {
  local key=$1 want=$V
  [ "$key" == WORKGROUP ] && want=${V^^}
  same "$(field "$CONF" "$key")" "$want" "main file" || return 1
  case $key in
    WORKGROUP) same "$(testparm_value global workgroup)" "$want" testparm ;;
    SERVER_NAME) same "$(testparm_value global 'netbios name')" "${V^^}" testparm ;;
    ACCESS) grep -qF -- "	$V	" "$RULES" ;;
  esac
}

act_user_add() { run_module user-add "$V" < <(printf 'password1\npassword1\n'); }
read_user_add() { getent passwd "$V" | grep -q "^$V:"; }
undo_user_add() { "$MODULE" user-remove "$V" >/dev/null 2>&1; }
act_user_remove() { run_module user-remove "$V"; }
act_group_add() { run_module group-add "$V"; }
read_group_add() { getent group "fs-${V#fs-}" >/dev/null; }
undo_group_add() { "$MODULE" group-remove "$V" >/dev/null 2>&1; }
act_group_remove() { run_module group-remove "$V"; }
act_member_group() { run_module group-member "$V" add injuser; }
act_member_user() { run_module group-member injgroup add "$V"; }

SHARE_KEYS=(comment read write guest browseable nfs-clients nfs-squash recycle smb nfs)
SETTING_KEYS=(workgroup server-name smb-min nfs-versions recycle access)
SLOTS=(share_name share_path share_subpath share_protocol share_select share_key setting_key protocols
  user_add user_remove group_add group_remove member_group member_user)
for k in "${SHARE_KEYS[@]}"; do
  SLOTS+=("share_set:$k")
done
for k in "${SETTING_KEYS[@]}"; do
  SLOTS+=("setting:$k")
done

# --- fixtures ---------------------------------------------------------------
mkdir -p /srv/inj
printf 'password1\npassword1\n' | "$MODULE" user-add injuser >/dev/null
"$MODULE" group-add injgroup >/dev/null
"$MODULE" share-add inj /srv/inj both >/dev/null
declare -A SETTING_BEFORE
for k in "${SETTING_KEYS[@]}"; do
  kk=${k^^}
  SETTING_BEFORE[$k]=$(field "$CONF" "${kk//-/_}")
done

CASES=0 QUOTED=0 OTHER=0 READ_BACK=0 KNOWN_FAULTS=0
declare -a UNQUOTED

# check SLOT LABEL: judges the outcome of the case just run.
check() {
  local slot=$1 label=$2 before=$3 key=${1#*:} problem=
  local one=${ERR%$'\n'}
  case $RC in
    1)
      if [ -z "$one" ] || [[ "$ERR" != *$'\n' || "$one" == *[$'\n\r']* ]]; then
        problem="refused with a message that is not one line: $(qform "$ERR")"
      elif [ "$before" != "$(snapshot)" ]; then
        problem="refused but changed files"
      fi ;;
    0)
      case $slot in
        share_set:*) kk=${key^^}; share_set_read "${kk//-/_}" || problem="read back differently" ;;
        setting:*) kk=${key^^}; setting_read "${kk//-/_}" || problem="read back differently" ;;
        *) if declare -F "read_$slot" >/dev/null; then "read_$slot" || problem="read back differently"
           else problem="accepted without a reader"; fi ;;
      esac ;;
    *) problem="exit status $RC: $ERR" ;;
  esac
  CASES=$((CASES + 1))
  local k
  for k in "${KNOWN[@]}"; do
    if [ "$k" == "$slot~$label" ]; then
      KNOWN_FAULTS=$((KNOWN_FAULTS + 1))
      [ -n "$problem" ] || _fail "$slot $label: known fault no longer happens"
      return
    fi
  done
  if [ -n "$problem" ]; then
    _fail "$slot $label: $problem"
  elif [ "$RC" == 0 ]; then
    READ_BACK=$((READ_BACK + 1)); _pass
  elif [[ "$ERR" == *"$(qform "$V")"* || ( "$ERR" == *\"* && "$ERR" == *"$(qform "$V" | cut -c2-)"* ) ]]; then
    QUOTED=$((QUOTED + 1)); _pass
  else
    OTHER=$((OTHER + 1)); _pass
    UNQUOTED+=("$slot: ${one:0:80}")
  fi
}

for slot in "${SLOTS[@]}"; do
  for entry in "${STRINGS[@]}"; do
    label=${entry%%~*}
    printf -v V '%b' "${entry#*~}"
    before=$(snapshot)
    case $slot in
      share_set:*) run_module share inj set "${slot#*:}" "$V" ;;
      setting:*) run_module setting "${slot#*:}" "$V" ;;
      *) "act_$slot" ;;
    esac
    check "$slot" "$label" "$before"
    if [ "$RC" == 0 ]; then
      case $slot in
        share_set:*) ;;
        setting:*) "$MODULE" setting "${slot#*:}" "${SETTING_BEFORE[${slot#*:}]}" >/dev/null 2>&1 ;;
        *) ! declare -F "undo_$slot" >/dev/null || "undo_$slot" ;;
      esac
    fi
  done
done

# NUL cannot travel in an argument; it can in a piped password.
before=$(snapshot)
RC=0
printf 'pass\0word1\npass\0word1\n' | "$MODULE" user-add injnul >"$T/out" 2>"$T/err" || RC=$?
_slurp ERR "$T/err"
V=$'pass\x00word1'
check password nul "$before"

echo "cases: $CASES, refused with the value quoted: $QUOTED, refused otherwise: $OTHER," \
  "accepted and read back: $READ_BACK, known faults: $KNOWN_FAULTS, failures: $FAILED"
printf '%s\n' "${UNQUOTED[@]}" | sort | uniq -c | sed 's/^/  refused without the value shown:/'
finish
