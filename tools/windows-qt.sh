#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows with Debian's MinGW-w64 (posix threads), the Qt the program
# needs, from Debian's own sources: qtbase of the version the host Qt has (Core, Gui, Widgets,
# Sql with the SQLite and PostgreSQL drivers, Print Support, Test, the windows, offscreen and
# minimal platform plugins and the windowsvista style), SQLite from Debian's sqlite3 source
# (Debian's qtbase source has its bundled copy removed), libpq with TLS from Debian's PostgreSQL
# and OpenSSL sources, and Qt Serial Port from third_party/. Shared libraries: the user of the
# program may replace them. The MinGW runtime DLLs, libpq.dll and OpenSSL's libssl and
# libcrypto DLLs are copied into its bin/, OpenSSL's licence into licenses/.
#
# The result is a folder in the cache, keyed by the Qt version, by this script, the MinGW
# toolchain file and third_party/, and by the versions of the libraries' sources installed here
# and listed by the archives; it is reused when present. Prints the folder's path.
# It is built in a temporary folder beside it and renamed when complete, so a killed build
# leaves no half-built Qt behind.
# The whole script is one block, read before it runs: editing it during a build is safe.
{
set -euo pipefail
cd "$(dirname "$0")/.."
# setup-deps.sh also gives apt-get source the deb-src entries it needs.
tools/setup-deps.sh windows >&2

jobs=${JOBS:-$(nproc)}
debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${debian_version%%+*}
serialport=third_party/qtserialport-$qt_version
if [ ! -d "$serialport" ]; then
  echo "The host Qt is $qt_version, but third_party/ holds no qtserialport-$qt_version." >&2
  exit 1
fi

# The libraries other than Qt, by the names of their binary packages: their sources are chosen
# from the versions installed here and those the archives list (fetch_source below).
libraries=(libsqlite3-0 libpq5 libssl3)
source_versions() { # binary package
  { dpkg-query -W -f='${Version}\n' "$1" 2>/dev/null || true
    apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV; } | awk '!seen[$0]++'
}
key=$( (cat tools/windows-qt.sh cmake/mingw-w64-x86_64.cmake
        find third_party -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
        for library in "${libraries[@]}"; do echo "$library" $(source_versions "$library"); done) |
      sha256sum | cut -c1-12)
cache=${OSTREVIK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ostrevik}
prefix=$cache/windows-qt-$qt_version-$key
mkdir -p "$cache"
exec 9>"$cache/windows-qt.lock"
flock 9
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi
# Work folders of builds that were killed; the lock shows no other build is running.
rm -rf "$cache"/windows-qt-work.*
work=$(mktemp -d "$cache/windows-qt-work.XXXXXX")
# A failed build keeps its work folder for a look; the next build removes it.
trap 'if [ $? -eq 0 ]; then rm -rf "$work"; else echo "Kept $work" >&2; fi' EXIT
start=$SECONDS
log=$work/log
echo "Building Qt $qt_version for Windows into $prefix (log in $log while it runs)" >&2

mkdir -p "$work/src"
# A library's source of the version installed here when the archives give it, else of the
# newest they give: a mirror may list a version whose files it lacks, and the installed one may
# be gone from it (binary package names lead apt-get source to their source packages).
fetch_source() { # binary package[=version]
  local version
  for version in $(source_versions "${1%%=*}"); do
    [[ $1 == *=* && $1 != *="$version" ]] && continue
    if (cd "$work/src" && apt-get source -qq "${1%%=*}=$version" >>"$log" 2>&1); then
      echo "${1%%=*} $version" >>"$work/sources"
      return 0
    fi
  done
  tail -20 "$log" >&2
  echo "No source of $1 could be fetched." >&2
  exit 1
}
fetch_source "qt6-base-dev=$debian_version"
for library in "${libraries[@]}"; do fetch_source "$library"; done
qtbase=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*')
sqlite=$(find "$work/src" -maxdepth 1 -type d -name 'sqlite3-*')
postgresql=$(find "$work/src" -maxdepth 1 -type d -name 'postgresql-*')
openssl=$(find "$work/src" -maxdepth 1 -type d -name 'openssl-*')
install=$work/qt
toolchain=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
           -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr
           -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

run() { # step name, command...; into $log
  local name=$1; shift
  echo "--- $name ($((SECONDS - start)) s)" >&2
  if ! "$@" >>"$log" 2>&1; then
    cp "$log" "$cache/windows-qt-failed.log"
    grep -E -A12 '^FAILED|error:|Error' "$log" | head -80 >&2 || tail -40 "$log" >&2
    echo "Failed: $name (log in $cache/windows-qt-failed.log)" >&2
    exit 1
  fi
}

# SQLite: the amalgamation is generated on the host, then compiled for Windows as a static
# library that the SQLite driver plugin takes in.
sqlite_library() {
  local log=$work/sqlite.log
  mkdir -p "$work/sqlite"
  run "SQLite amalgamation" sh -c "cd '$work/sqlite' && '$sqlite/configure' --disable-tcl \
    >/dev/null && make -j$jobs sqlite3.c"
  run "SQLite for Windows" x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION \
    -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
  run "SQLite library" x86_64-w64-mingw32-ar rcs "$work/sqlite/libsqlite3.a" \
    "$work/sqlite/sqlite3.o"
}
# OpenSSL, for libpq's TLS: the libcrypto and libssl DLLs, their import libraries and headers;
# none of its programs, engines or modules, nor the static libraries, whose objects it would
# compile a second time (build_libs makes both). Where it looks for its configuration, engines
# and providers is compiled in: folders that only an administrator may write, as OpenSSL's own
# Windows builds have, not the build's folder, a path any user could make on the drive the
# program runs from.
openssl_library() {
  local log=$work/openssl.log
  local folders=("OPENSSLDIR=C:/Program Files/Common Files/SSL"
                 "ENGINESDIR=C:/Program Files/OpenSSL/lib/engines-3"
                 "MODULESDIR=C:/Program Files/OpenSSL/lib/ossl-modules")
  run "OpenSSL configure" sh -c "cd '$openssl' && CC=gcc-posix ./Configure mingw64 \
    --cross-compile-prefix=x86_64-w64-mingw32- shared no-tests >/dev/null"
  # The generated headers first, as its build_libs has them: the objects need them.
  run "OpenSSL headers" make -C "$openssl" -j"$jobs" "${folders[@]}" build_generated
  run "OpenSSL build" make -C "$openssl" -j"$jobs" "${folders[@]}" libssl.dll.a
  run "OpenSSL install" sh -c "cd '$openssl' && mkdir -p '$work/openssl/include/openssl' \
    '$work/openssl/lib' '$work/openssl/bin' &&
    cp include/openssl/*.h '$work/openssl/include/openssl/' &&
    cp libcrypto.dll.a libssl.dll.a '$work/openssl/lib/' &&
    cp libcrypto-3-x64.dll libssl-3-x64.dll '$work/openssl/bin/'"
}
# libpq, PostgreSQL's client library, for the PostgreSQL driver plugin: a DLL beside Qt's,
# with TLS through OpenSSL's.
libpq() {
  local log=$work/libpq.log
  run "libpq configure" sh -c "cd '$postgresql' && ./configure --host=x86_64-w64-mingw32 \
    CC=x86_64-w64-mingw32-gcc-posix --prefix='$work/pgsql' --without-readline \
    --without-zlib --without-icu --with-openssl --without-gssapi --without-ldap \
    CPPFLAGS='-I$work/openssl/include' LDFLAGS='-L$work/openssl/lib' >/dev/null"
  run "libpq build" make -C "$postgresql/src/interfaces/libpq" -j"$jobs"
  run "libpq install" sh -c "make -C '$postgresql/src/include' install &&
    make -C '$postgresql/src/interfaces/libpq' install"
}
# SQLite is mostly one process long, OpenSSL then libpq too: they run side by side.
sqlite_library &
sqlite_job=$!
(openssl_library && libpq) &
wait $!
wait $sqlite_job

# Only what the program loads; every library Qt bundles is taken from its 3rdparty/ folder
# (FreeType for the offscreen platform the tests run on), nothing from the host. Print
# Support reaches into the DirectWrite font engine, which Direct2D brings: all three off. No
# widget the program never shows (graphics view, and the print preview that needs it, MDI
# areas, undo, the colour, font and wizard dialogs, dials, LCD numbers, key sequence edits,
# splash screens, font combo boxes, tray icons, Markdown). Optimised for size, as Qt offers
# it: a smaller folder to carry and a fifth less to compile, for windows that spend their
# time waiting for the user.
run "qtbase configure" cmake -S "$qtbase" -B "$work/qtbase" "${toolchain[@]}" \
  -DCMAKE_INSTALL_PREFIX="$install" -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_pkg_config=OFF \
  -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON -DFEATURE_testlib=ON \
  -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
  -DSQLite3_INCLUDE_DIR="$work/sqlite" -DSQLite3_LIBRARY="$work/sqlite/libsqlite3.a" \
  -DFEATURE_sql_psql=ON -DPostgreSQL_INCLUDE_DIR="$work/pgsql/include" \
  -DPostgreSQL_LIBRARY="$work/pgsql/lib/libpq.a" \
  -DPostgreSQL_TYPE_INCLUDE_DIR="$(dirname "$(dirname "$(find "$work/pgsql/include" \
    -path '*/catalog/pg_type.h')")")" \
  -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF \
  -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF -DFEATURE_directwrite3=OFF \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_harfbuzz=ON \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_optimize_size=ON \
  -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_undocommand=OFF \
  -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_wizard=OFF -DFEATURE_dial=OFF \
  -DFEATURE_lcdnumber=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_splashscreen=OFF \
  -DFEATURE_fontcombobox=OFF -DFEATURE_systemtrayicon=OFF \
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
run "qtbase build" cmake --build "$work/qtbase" -j "$jobs" -- -k 0
run "qtbase install" cmake --install "$work/qtbase" --strip

run "Qt Serial Port configure" cmake -S "$serialport" -B "$work/qtserialport" \
  "${toolchain[@]}" -DOSTREVIK_WINDOWS_QT="$install" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
run "Qt Serial Port build" cmake --build "$work/qtserialport" -j "$jobs"
run "Qt Serial Port install" cmake --install "$work/qtserialport" --strip

# Qt's DLLs need MinGW's C++ runtime; with it in bin/ the folder runs as it stands.
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_runtime/libstdc++-6.dll" "$gcc_runtime/libgcc_s_seh-1.dll" \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$work/pgsql/bin/libpq.dll" \
  "$work/openssl/bin/libssl-3-x64.dll" "$work/openssl/bin/libcrypto-3-x64.dll" "$install/bin/"
# OpenSSL's licence asks to travel with its libraries; the folder says which sources it holds.
mkdir -p "$install/licenses"
cp "$openssl/LICENSE.txt" "$install/licenses/OpenSSL.txt"
cp "$work/sources" "$install/sources"

mv "$install" "$prefix"
echo "Qt $qt_version for Windows built in $((SECONDS - start)) s" >&2
echo "$prefix"
exit
}
