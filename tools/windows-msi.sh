#!/usr/bin/env bash
# Builds the Windows installer Ostrevik-<version>-win64.msi with wixl from the same install
# rules as the zip (cmake --install of a Windows build, stripped). It installs for the user
# alone, without administrator rights, into %LOCALAPPDATA%\Programs\Ostrevik, with a Start
# menu entry and the .512 files opening in the program; a newer package replaces an older one
# in place (a major upgrade), and an uninstall leaves the archive and the settings, which live
# elsewhere.
# Usage: tools/windows-msi.sh BUILD-FOLDER [PRODUCT-VERSION [OUT.msi]]
#   PRODUCT-VERSION: major.minor.build; by default the project's version with the number of
#   commits as build, so that every later build upgrades an earlier one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
commits=$(git rev-list --count HEAD 2>/dev/null || echo 0)
product_version=${2:-$(cut -d. -f1,2 <<<"$project_version").$commits}
out=${3:-$build/Ostrevik-$project_version-win64.msi}

work=$build/msi
stage=$work/Ostrevik
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
cp packaging/icons/ostrevik.ico "$work/ostrevik.ico"

# wixl takes the file list from the .wxs: one component for each file, its id and GUID made
# from its path, so that the same file keeps its component from one build to the next.
python3 - "$stage" "$product_version" >"$work/ostrevik.wxs" <<'EOF'
import os, sys, uuid, hashlib
from xml.sax.saxutils import quoteattr as q

stage, version = sys.argv[1], sys.argv[2]
namespace = uuid.UUID("6f1d3e4a-5b0c-4f0e-9a51-0c7e1f0b4d2a")
upgrade_code = "3c2b5e1d-8f7a-4b6c-9e0d-1a2b3c4d5e6f"

def ident(kind, path):
    return kind + "_" + hashlib.sha1(path.encode()).hexdigest()[:16]

def guid(path):
    return str(uuid.uuid5(namespace, path)).upper()

out = []
w = out.append
w('<?xml version="1.0" encoding="utf-8"?>')
w('<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">')
w(f'<Product Id="*" Name="Остревик" Language="1049" Codepage="1251" Version={q(version)}'
  f' Manufacturer="Ostrevik" UpgradeCode="{upgrade_code.upper()}">')
w('<Package InstallerVersion="500" Compressed="yes" InstallScope="perUser" Languages="1049"'
  ' SummaryCodepage="1251" Description="Остревик: дешифратор ключа ограничителя грузоподъёмности"/>')
w('<MajorUpgrade DowngradeErrorMessage="Установлена более новая версия программы Остревик."/>')
w('<Media Id="1" Cabinet="ostrevik.cab" EmbedCab="yes"/>')
w('<Icon Id="ostrevik.ico" SourceFile="ostrevik.ico"/>')
w('<Property Id="ARPPRODUCTICON" Value="ostrevik.ico"/>')
w('<Directory Id="TARGETDIR" Name="SourceDir">')
w('<Directory Id="ProgramMenuFolder"/>')
w('<Directory Id="LocalAppDataFolder"><Directory Id="UserPrograms" Name="Programs">')
w('<Directory Id="INSTALLDIR" Name="Ostrevik">')
components = []

def walk(folder, relative):
    first = True
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        rel = relative + "/" + name if relative else name
        if os.path.isdir(path):
            w(f'<Directory Id="{ident("d", rel)}" Name={q(name)}>')
            walk(path, rel)
            w('</Directory>')
            continue
        component = ident("c", rel)
        components.append(component)
        w(f'<Component Id="{component}" Guid="{guid(rel)}" Win64="yes">')
        # A folder in the user's profile goes with the files in it: the component of its
        # first file removes it.
        if first:
            w(f'<RemoveFolder Id="{ident("r", rel)}" On="uninstall"/>')
            first = False
        if rel == "ostrevik.exe":
            w(f'<File Id="ostrevik.exe" Name="ostrevik.exe" Source={q("Ostrevik/" + rel)} KeyPath="yes">')
            w('<Shortcut Id="StartMenu" Directory="ProgramMenuFolder" Name="Остревик"'
              ' Description="Дешифратор ключа ограничителя" Target="[INSTALLDIR]ostrevik.exe"'
              ' WorkingDirectory="INSTALLDIR" Icon="ostrevik.ico"/>')
            w('</File>')
            # Explorer opens a key through the wide command line, the path quoted.
            w('<ProgId Id="Ostrevik.Key" Description="Образ ключа ограничителя ВЕКСАР">')
            w('<Extension Id="512" ContentType="application/x-ostrevik-key">')
            w('<Verb Id="open" TargetFile="ostrevik.exe" Argument="&quot;%1&quot;"/>')
            w('</Extension></ProgId>')
            w('<RegistryValue Root="HKCR" Key="Ostrevik.Key\\DefaultIcon" Type="string"'
              ' Value="&quot;[INSTALLDIR]ostrevik.exe&quot;,0"/>')
        else:
            w(f'<File Id="{ident("f", rel)}" Name={q(name)} Source={q("Ostrevik/" + rel)} KeyPath="yes"/>')
        w('</Component>')

walk(stage, "")
w('</Directory></Directory></Directory></Directory>')
w('<Feature Id="Program" Level="1">')
for component in components:
    w(f'<ComponentRef Id="{component}"/>')
w('</Feature>')
w('</Product></Wix>')
print("\n".join(out))
EOF

# wixl writes Cyrillic table strings empty unless the language tells it their code page;
# the database's own code page is then set to the same one, by a tool told the same.
(cd "$work" && WINDOWS_LANGUAGE=ru wixl -a x64 -o ostrevik.msi ostrevik.wxs)
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
WINDOWS_LANGUAGE=ru msibuild "$work/ostrevik.msi" -i "$work/_ForceCodepage.idt"
# Both pass a name they emptied in silence.
if ! msiinfo export "$work/ostrevik.msi" Property | grep -q $'^ProductName\tОстревик'; then
  echo "$work/ostrevik.msi lost its Russian texts." >&2
  exit 1
fi
mv "$work/ostrevik.msi" "$out"
echo "$out"
