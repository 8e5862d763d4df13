#!/usr/bin/env bash
# Prints the Debian 12 (bookworm) apt sources of this machine's apt, one
# "deb URI SUITE COMPONENTS" line per mirror and suite, for mmdebstrap
# (tools/fresh-system.sh, tools/booted-server.sh); fails when there is none.
set -euo pipefail
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' 'Origin: Debian' |
  sort -u | awk '$2 ~ /^bookworm/ { c[$1 " " $2] = c[$1 " " $2] " " $3 } END { for (k in c) print "deb " k c[k] }' |
  grep . || { echo "no Debian 12 (bookworm) mirror in this machine's apt sources" >&2; exit 1; }
