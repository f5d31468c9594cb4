#!/bin/sh
# Runs a program as an unprivileged user when started as root, for the tests that judge file
# permissions (which root ignores). The program runs as nobody in a scratch folder of nobody's
# in /tmp, its working folder and TMPDIR, and from a copy there when it lies in a checkout that
# only its owner may enter (a home of mode 0700), which is closed to nobody. As any other user
# it runs the program as it is.
# Usage: tools/run-unprivileged.sh PROGRAM [ARGUMENT...]
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
scratch=$(mktemp -d /tmp/ostrevik-unprivileged.XXXXXX) || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT
chown nobody:nogroup "$scratch"
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
program=$1
shift
# Run where it is when nobody may reach it there (a /tmp mounted noexec then does not matter).
if ! as_nobody test -x "$program"; then
  cp "$program" "$scratch/" || exit 1
  program=$scratch/$(basename "$program")
  chown nobody:nogroup "$program"
fi
status=0
(cd "$scratch" && TMPDIR=$scratch as_nobody "$program" "$@") || status=$?
exit $status
