# bash completion for brindle-fileserver: actions, share names, share and
# global setting keys and their values, user and group names. Names and values
# come from the module's own read-only actions, so they follow the server.

# _brindle_fileserver_column CMD ACTION: the first column of a report, below
# its heading.
_brindle_fileserver_column() {
  local line first=1
  while IFS= read -r line; do
    [ "$first" ] && { first=; continue; }
    [ -n "$line" ] && printf '%s\n' "${line%% *}"
  done < <("$1" "$2" 2>/dev/null)
}

# _brindle_fileserver_rows CMD ARGS...: the first field of each host row.
_brindle_fileserver_rows() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "${line%%$'\t'*}"
  done < <("$@" 2>/dev/null)
}

# The global settings that take a value: the host rows of "settings" other
# than the dialogs.
_brindle_fileserver_settings() {
  local id title value kind rest
  while IFS=$'\t' read -r id title value kind rest; do
    [ "$kind" != dialog ] && printf '%s\n' "$id"
  done < <("$1" settings 2>/dev/null)
}

# _brindle_fileserver_share_keys CMD SHARE: the keys of "share SHARE" as
# "share SHARE set" takes them (lower case, "-" for "_"), the path aside.
_brindle_fileserver_share_keys() {
  local key rest
  while read -r key rest; do
    key=${key%:}
    key=${key,,}
    [ "$key" != path ] && printf '%s\n' "${key//_/-}"
  done < <("$1" share "$2" 2>/dev/null)
}

_brindle_fileserver() {
  local cmd=$1 cur=${COMP_WORDS[COMP_CWORD]}
  local -a args=("${COMP_WORDS[@]:1:COMP_CWORD-1}")
  local n=${#args[@]} words=""
  COMPREPLY=()
  if [ "$n" = 0 ]; then
    words="status state settings start stop enable disable restart apply toggles set
      shares share share-add share-remove setting setting-choices
      users user-add user-enable user-passwd user-remove groups group-add group-remove group-member
      connections check access dialog help version lists options"
  else
    case ${args[0]}:$n in
      toggles:1 | set:1) words=protocols ;;
      set:*) [ "${args[1]}" = protocols ] && words="smb nfs" ;;
      share-add:2)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return 0
        ;;
      share-add:3) words="smb nfs both" ;;
      share:1 | share-remove:1) words=$(_brindle_fileserver_column "$cmd" shares) ;;
      share:2) words="show set" ;;
      share:3) [ "${args[2]}" = set ] && words=$(_brindle_fileserver_share_keys "$cmd" "${args[1]}") ;;
      share:4)
        [ "${args[2]}" = set ] || return 0
        case ${args[3]} in
          write | read)
            words=$(_brindle_fileserver_column "$cmd" users)
            local group
            for group in $(_brindle_fileserver_column "$cmd" groups); do words+=" @$group"; done
            ;;
          guest) words="no read" ;;
          smb | nfs | browseable) words="yes no" ;;
          nfs-squash) words="root all none" ;;
          recycle | macos | timemachine) words="yes no" ;;
        esac
        ;;
      setting:1 | setting-choices:1) words=$(_brindle_fileserver_settings "$cmd") ;;
      setting:2) words=$(_brindle_fileserver_rows "$cmd" setting-choices "${args[1]}") ;;
      user-passwd:1 | user-remove:1) words=$(_brindle_fileserver_column "$cmd" users) ;;
      user-enable:1) words=$(compgen -u) ;;
      group-remove:1) words=$(_brindle_fileserver_column "$cmd" groups | grep -vx fileshare) ;;
      group-member:1) words=$(_brindle_fileserver_column "$cmd" groups) ;;
      group-member:2) words="add remove" ;;
      group-member:3) words=$(_brindle_fileserver_column "$cmd" users) ;;
      dialog:1) words="shares users groups connections" ;;
      check:*) words="--deep --json" ;;
      access:1) words=$(_brindle_fileserver_column "$cmd" users) ;;
      access:2) words=$(_brindle_fileserver_column "$cmd" shares) ;;
    esac
  fi
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _brindle_fileserver brindle-fileserver
