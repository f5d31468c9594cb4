#!/bin/sh
# Runs a command as an unprivileged user when started as root, for the tests that judge file
# permissions (which root ignores) or start a server that refuses root. As any other user it
# runs the command as it is.
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
fi
exec "$@"
