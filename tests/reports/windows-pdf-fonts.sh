#!/usr/bin/env bash
# The Windows build's PDF report, read on the Linux host by poppler: ostrevik-dump.exe writes
# report 1 under wine as from the Windows folder, and the regular face of the report font
# must be embedded for the body, whatever face the title has.
# Usage: windows-pdf-fonts.sh DUMP.exe KEY.512 FOLDER WINE-COMMAND...
set -euo pipefail
dump=$1 key=$2 folder=$3
shift 3
out=$folder/windows-report1.pdf
rm -f "$out"
"$@" "$dump" report1 "$key" --out "$out"
fonts=$(pdffonts "$out")
echo "$fonts"
# Rows after the two heading lines: name type... emb sub uni id generation.
regular=$(echo "$fonts" | awk 'NR > 2 {
    name = $1; sub(/^[A-Z]{6}\+/, "", name)
    emb = $(NF - 4)
    if (emb == "yes" && name !~ /[Bb]old|[Ii]talic|[Oo]blique/) print name
}')
if [ -z "$regular" ]; then
  echo "no regular face embedded in $out" >&2
  exit 1
fi
echo "regular face embedded: $regular"
