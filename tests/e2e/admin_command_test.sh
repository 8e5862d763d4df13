#!/usr/bin/env bash
# The command for administrators without the host tool (brindle-fileserver),
# the version, the manual page and the bash completion, as the build folder
# holds them (BUILD_DIR) or, on an installed system, the package.
source "$(dirname "$0")/lib.sh"

CMD=${BUILD_DIR:?BUILD_DIR must name the build folder}/brindle-fileserver
MAN=$BUILD_DIR/brindle-fileserver.8
COMPLETION=$BUILD_DIR/brindle-fileserver.bash
version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$(dirname "$0")/../../debian/changelog")

# The command finds the module under BRINDLE_LIB, as the product lays it out.
mkdir -p "$BRINDLE_LIB/modules/fileserver"
ln -s "$MODULE" "$BRINDLE_LIB/modules/fileserver/module"

# run_cmd ARGS...: run_module through the command.
run_cmd() {
  RC=0
  "$CMD" "$@" >"$T/out" 2>"$T/err" || RC=$?
  _slurp OUT "$T/out"
  _slurp ERR "$T/err"
}

# --- version: answered at once, for any user, whatever the configuration ---
mkdir -p /etc/brindle
printf 'WORKGROUP="A"B"\n' >/etc/brindle/fileserver.conf
run_module status
expect_rc "the configuration is damaged" 1
for prog in "$MODULE" "$CMD"; do
  for word in version --version; do
    RC=0
    OUT=$(as_user nobody env BRINDLE_LIB="$BRINDLE_LIB" "$prog" "$word" 2>&1) || RC=$?
    expect_eq "$word through ${prog##*/}" "brindle-fileserver $version|0" "$OUT|$RC"
  done
done
expect_contains "version from the changelog" "." "$version"
rm /etc/brindle/fileserver.conf

# --- the command passes words, output and exit status through -------------
run_cmd share-add docs /srv/docs smb
expect_rc "share-add through the command" 0
expect_contains "testparm shows the new share" "[docs]" "$(testparm -s 2>/dev/null)"
while IFS= read -r words; do
  eval "set -- $words"
  run_module "$@"
  want="$RC|$OUT|$ERR"
  run_cmd "$@"
  expect_eq "brindle-fileserver $words" "$want" "$RC|$OUT|$ERR"
done <<'EOF'
help

Status
share docs
setting-choices smb-min
share docs set guest maybe
EOF

# --- what the usage text names: actions, share keys, setting keys ---------
# words_of LINE: the first word of each part of LINE between " | ".
words_of() {
  local part
  while IFS= read -r part; do
    part=${part#"${part%%[! ]*}"}
    printf '%s\n' "${part%% *}"
  done <<<"${1// | /$'\n'}"
}
actions="" share_keys="" setting_keys="" section=actions
while IFS= read -r line; do
  case $line in
    Settings*) section=settings ;;
    Files:*) section=files ;;
  esac
  if [[ $line =~ ^\ {6}[a-z] ]]; then
    share_keys+="$(words_of "$line") "
  elif [[ $line =~ ^\ {2}[a-z] ]]; then
    case $section in
      actions) actions+="$(words_of "$line") " ;;
      settings) setting_keys+="$(words_of "$line") " ;;
    esac
  fi
done < <("$MODULE" help)
sorted() { tr ' ' '\n' <<<"$*" | sed '/^$/d' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
expect_eq "share keys of the usage text" "browseable comment guest macos nfs nfs-clients nfs-squash read recycle smb timemachine timemachine-size write" \
  "$(sorted $share_keys)"
expect_eq "setting keys of the usage text" "access discovery nfs-versions recycle server-name smb-min workgroup" \
  "$(sorted $setting_keys)"

# --- manual page: names every one of them, renders without warnings -------
bold=$(sed -nE 's/^\.(B|BR|BI) //p' "$MAN" | sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/["|]/ /g')
for word in $actions $share_keys $setting_keys version; do
  grep -qw -- "$word" <<<"$(tr ' ' '\n' <<<"$bold")" || _fail "manual page does not name $word"
done
expect_eq "manual page renders without warnings" "" "$(MANWIDTH=80 man --warnings -E UTF-8 -l "$MAN" 2>&1 >/dev/null)"
expect_contains "manual page header" "brindle-fileserver $version" "$(MANWIDTH=80 man -E UTF-8 -l "$MAN" 2>/dev/null)"
for section in ACTIONS "ACCESS RULES" FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "\.SH \"\?$section\"\?" "$MAN" || _fail "manual page has no $section section"
done

# --- completion ------------------------------------------------------------
printf 'annpass11\nannpass11\n' | "$MODULE" user-add ann
run_module group-add team
run_module group-member team add ann
source "$COMPLETION"
# completions WORD...: the offers for the last word, sorted.
completions() {
  COMP_WORDS=("$CMD" "$@")
  COMP_CWORD=$#
  _brindle_fileserver "$CMD" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  sorted "${COMPREPLY[@]}"
}
offers=$(completions "")
for word in $actions version; do
  [[ " $offers " == *" $word "* ]] || _fail "completion does not offer the action $word"
done
expect_eq "share keys" "$(sorted $share_keys)" "$(completions share docs set "")"
expect_eq "setting keys" "$(sorted $setting_keys)" "$(completions setting "")"
while IFS='|' read -r words want; do
  eval "set -- $words"
  expect_eq "completion of: $words" "$want" "$(completions "$@")"
done <<'EOF'
sh|share share-add share-remove shares
share ''|docs
share-remove d|docs
share docs ''|set show
share docs set guest ''|no read
share docs set browseable ''|no yes
share docs set nfs-squash ''|all none root
share docs set write ''|@fileshare @share-team ann
share docs set read @s|@share-team
share-add media /sr|/srv
share-add media /srv/docs ''|both nfs smb
setting smb-min ''|SMB2 SMB3
setting access ''|any local
setting nfs-versions ''|3,4 4
set ''|protocols
set protocols ''|nfs smb
toggles ''|protocols
user-passwd ''|ann
group-member ''|fileshare share-team
group-remove ''|share-team
group-member team ''|add remove
group-member team add ''|ann
dialog ''|connections groups shares users
EOF

finish
