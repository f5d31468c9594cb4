#!/usr/bin/env bash
# Builds the Debian package (Release), unpacks it into a scratch root and checks what a
# service engineer gets: the programs start from their installed place with the system's
# Qt, ostrevik-dump decodes an installed sample, the desktop entry validates and its icon
# and program are there; usi-sim answers a probe; lintian finds nothing to say; each
# program's manual page tells of every option it takes; the desktop knows the key images'
# MIME type by name and by content and opens it with the program; the AppStream component
# validates. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh test

jobs=${JOBS:-$(nproc)}
# The build the package is made from: one of its own, or one of this tree already made with the
# package's options (the test command's, whose suites ran on the very programs it packs).
build=${OSTREVIK_PACKAGE_BUILD:-build/package}
root="$build/root"

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "=== $build"
. tools/package-options.sh
own=()
[ "$build" = build/package ] && own=(-DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF)
cmake -S . -B "$build" -G Ninja "${package_options[@]}" "${own[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/ostrevik_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/ostrevik_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
deb=${debs[0]}

echo "=== $deb"
dpkg-deb --info "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field"
done
rm -rf "$root"
dpkg -x "$deb" "$root"

# Every program the build made is installed, linked against the system only.
programs=()
for program in ostrevik ostrevik-dump usi-sim; do
  installed="$root/usr/bin/$program"
  [ -x "$installed" ] || fail "$program is not installed"
  dynamic=$(readelf -d "$installed")
  if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then
    fail "$program keeps a library search path into the build"
  fi
  libraries=$(env -u LD_LIBRARY_PATH ldd "$installed")
  if grep -q 'not found' <<<"$libraries"; then
    fail "$program misses libraries: $(grep 'not found' <<<"$libraries")"
  fi
  programs+=("$program")
done
[[ " ${programs[*]} " == *" ostrevik-dump "* ]] || fail "ostrevik-dump was not built"
if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  for package in libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
  done
fi

shopt -s nullglob
samples=(samples/*.512)
installed_samples=("$root"/usr/share/ostrevik/samples/*.512)
[ ${#samples[@]} -gt 0 ] || fail "no sample keys in samples/"
[ ${#installed_samples[@]} -eq ${#samples[@]} ] ||
  fail "${#samples[@]} sample keys, ${#installed_samples[@]} installed"
for sample in "${installed_samples[@]}"; do
  cmp -s "$sample" "samples/$(basename "$sample")" || fail "$sample differs from its source"
  summary=$(env -u LD_LIBRARY_PATH "$root/usr/bin/ostrevik-dump" summary "$sample") ||
    fail "installed ostrevik-dump summary failed on $sample"
  [ -n "$summary" ] || fail "installed ostrevik-dump summary wrote nothing for $sample"
done
echo "ostrevik-dump decoded ${#installed_samples[@]} installed sample keys"
# Without a display, with the system's Qt and fonts, the installed tool writes a PDF report.
pdf="$build/report2.pdf"
rm -f "$pdf"
env -u LD_LIBRARY_PATH -u QT_QPA_PLATFORM "$root/usr/bin/ostrevik-dump" report2 \
  "${installed_samples[0]}" --out "$pdf" || fail "installed ostrevik-dump wrote no PDF report"
[ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "$pdf is no PDF"
echo "ostrevik-dump wrote $pdf"

if [[ " ${programs[*]} " == *" usi-sim "* ]]; then
  # The installed simulator answers the reading device's probe (00) with 01.
  coproc SIM { exec env -u LD_LIBRARY_PATH "$root/usr/bin/usi-sim" \
                 --image "${installed_samples[0]}" --baud 0; }
  sim_pid=$SIM_PID
  read -r -t 5 pty <&"${SIM[0]}" || fail "installed usi-sim named no pseudo-terminal"
  stty -F "$pty" raw -echo
  exec 3<>"$pty"
  printf '\000' >&3
  reply=$(timeout 5 head -c 1 <&3 | od -An -tx1 | tr -d ' \n')
  exec 3>&-
  kill "$sim_pid"
  wait "$sim_pid" || true
  [ "$reply" = 01 ] || fail "installed usi-sim answered the probe with '$reply'"
  echo "usi-sim answered the probe on $pty"
fi

if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Still running when the time is up (124) means it started and ran its event loop.
  status=0
  env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/ostrevik" ||
    status=$?
  [ $status -eq 124 ] || fail "installed ostrevik ended with status $status instead of running"
  echo "ostrevik started offscreen and ran until stopped"
fi

entry="$root/usr/share/applications/ostrevik.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_program" ] ||
    fail "the desktop entry starts $exec_program, which is not installed"
fi
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done

# Every tag, down to the pedantic ones, fails the check; what the package holds on purpose is
# overridden inside it (packaging/linux/lintian-overrides), each with its reason. As root,
# lintian notes that it would rather not unpack a stranger's package; this one is our own.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" ||
  fail "lintian finds fault with $deb"
echo "lintian has nothing to say of $deb"
version=$(dpkg-deb --field "$deb" Version)
zcat "$root/usr/share/doc/ostrevik/changelog.gz" >"$build/changelog"
changelog_version=$(dpkg-parsechangelog -l "$build/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's last entry is $changelog_version, the package $version"
for program in "${programs[@]}"; do
  zcat "$root/usr/share/man/man1/$program.1.gz" | grep -q "^\.TH .* \"Ostrevik $version\"" ||
    fail "the manual page of $program is not of Ostrevik $version"
done

# A manual page that falls behind its program's usage text misleads: each option and each
# command of the usage must be in the page as man shows it.
for program in ostrevik-dump usi-sim; do
  [[ " ${programs[*]} " == *" $program "* ]] || continue
  page="$root/usr/share/man/man1/$program.1.gz"
  shown=$(MANWIDTH=1000 man --nh --nj -l "$page" | col -b)
  usage=$(env -u LD_LIBRARY_PATH "$root/usr/bin/$program" --help)
  words=$(grep -o -- '--[A-Za-z0-9-]*' <<<"$usage" | sort -u)
  words+=$'\n'$(sed -n "s/^ *$program \([a-z0-9]*\) .*/\1/p" <<<"$usage")
  for word in $words; do
    # Whole words only: --crane-group must not stand in for --crane.
    grep -qE -- "(^|[^A-Za-z0-9-])$word($|[^A-Za-z0-9-])" <<<"$shown" ||
      fail "the manual page of $program lacks $word"
  done
  echo "the manual page of $program tells of $(wc -w <<<"$words") options and commands"
done

if [[ " ${programs[*]} " == *" ostrevik "* ]]; then
  # The desktop entry hands a key image to the program; the package defines its MIME type.
  mime_type=$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$entry")
  [ -n "$mime_type" ] || fail "the desktop entry declares no single MIME type"
  grep -q "^Exec=$exec_program %f$" "$entry" || fail "the desktop entry passes no file"
  grep -q "type=\"$mime_type\"" "$root/usr/share/mime/packages/ostrevik.xml" ||
    fail "the package does not define $mime_type"
  # The scratch root stands first among the desktop's folders, no user's own choices count,
  # and the caches are made as the triggers of shared-mime-info and desktop-file-utils make
  # them on installation.
  share=$(realpath "$root/usr/share")
  no_home=$(realpath "$build")/no-home
  desktop_env=(env -u LD_LIBRARY_PATH PATH="$(realpath "$root/usr/bin"):$PATH"
               XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$no_home"
               XDG_CONFIG_HOME="$no_home" XDG_CONFIG_DIRS="$no_home")
  "${desktop_env[@]}" update-mime-database "$share/mime"
  update-desktop-database "$share/applications"
  type_of() {
    "${desktop_env[@]}" gio info -a standard::content-type "$1" |
      sed -n 's/^ *standard::content-type: //p'
  }
  # By name and by content (the signature and format the program accepts), and not for an
  # image of another format without the suffix.
  probe="$build/mime-probe"
  rm -rf "$probe" && mkdir -p "$probe"
  cp samples/crane-new.512 "$probe/crane-new"
  cp samples/crane-new.512 "$probe/format-03"
  printf '\003' | dd of="$probe/format-03" bs=1 seek=2 conv=notrunc status=none
  for file in samples/crane-new.512 "$probe/crane-new"; do
    [ "$(type_of "$file")" = "$mime_type" ] || fail "$file is $(type_of "$file"), not $mime_type"
  done
  [ "$(type_of "$probe/format-03")" != "$mime_type" ] ||
    fail "an image of format 03 is taken for $mime_type"
  handler=$("${desktop_env[@]}" gio mime "$mime_type" | sed -n 's/^Default application.*: //p')
  [ "$handler" = "$(basename "$entry")" ] || fail "$mime_type opens with '$handler'"
  echo "$mime_type: known by name and content, opened by $handler"

  # Software centres list the program by its AppStream component, which starts the entry.
  metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
  [ ${#metainfo[@]} -eq 1 ] || fail "${#metainfo[@]} AppStream components instead of one"
  # The one note the validator may make: the component's id is the reverse of the project's
  # domain, ostrevik.invalid, which it knows for no top-level domain.
  notes=$(appstreamcli validate --no-net --pedantic "${metainfo[0]}") ||
    fail "appstreamcli refuses ${metainfo[0]}: $notes"
  if grep -E '^[EWIP]: ' <<<"$notes" | grep -v ': cid-maybe-not-rdns '; then
    fail "appstreamcli has notes on ${metainfo[0]}"
  fi
  grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "${metainfo[0]}" ||
    fail "the AppStream component does not start $(basename "$entry")"
  newest_release=$(grep -m1 -o '<release version="[^"]*"' "${metainfo[0]}" | cut -d'"' -f2)
  [ "$newest_release" = "$version" ] ||
    fail "the AppStream component's newest release is $newest_release, the package $version"
  grep -q "<mediatype>$mime_type</mediatype>" "${metainfo[0]}" ||
    fail "the AppStream component does not offer $mime_type"
  for program in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "${metainfo[0]}"); do
    [ -x "$root/usr/bin/$program" ] || fail "the AppStream component names $program, not installed"
  done
  echo "AppStream component $(basename "${metainfo[0]}") validated"
fi
echo "Package check passed: $deb"
