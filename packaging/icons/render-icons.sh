#!/usr/bin/env bash
# Renders the hand-drawn ostrevik.svg into the committed PNG sizes of the Linux icon theme
# and the ostrevik.ico that the Windows program embeds. Run after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert (librsvg2-bin) is needed" >&2; exit 1; }
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" ostrevik.svg -o "ostrevik-$size.png"
done
# An .ico is a directory of images; Windows Vista and later read PNG-compressed entries.
python3 - ostrevik.ico ostrevik-{16,32,48,256}.png <<'PY'
import struct, sys
target, images = sys.argv[1], [open(p, 'rb').read() for p in sys.argv[2:]]
offset = 6 + 16 * len(images)
directory, data = b'', b''
for png in images:
    width, height = struct.unpack('>II', png[16:24])
    directory += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(png),
                             offset + len(data))
    data += png
open(target, 'wb').write(struct.pack('<HHH', 0, 1, len(images)) + directory + data)
PY
