#!/bin/sh
# Runs a program as an unprivileged user when started as root, for the tests that judge file
# permissions (which root ignores). The program runs as nobody from a copy in a scratch folder
# of nobody's in /tmp, which is also its working folder and TMPDIR: a checkout in a folder that
# only its owner may enter (a home of mode 0700) is closed to nobody. As any other user it runs
# the program as it is.
# Usage: tools/run-unprivileged.sh PROGRAM [ARGUMENT...]
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
scratch=$(mktemp -d /tmp/ostrevik-unprivileged.XXXXXX) || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT
program=$scratch/$(basename "$1")
cp "$1" "$program" || exit 1
shift
chown -R nobody:nogroup "$scratch"
status=0
(cd "$scratch" && TMPDIR=$scratch setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
  "$program" "$@") || status=$?
exit $status
