# What an installation holds and how it is packaged. Included last, when every target exists;
# a program whose folder has not landed is left out rather than failing the build.
include(GNUInstallDirs)

set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)

# The Windows folder holds the programs at its top, beside their DLLs.
if(WIN32)
  set(program_destination .)
else()
  set(program_destination ${CMAKE_INSTALL_BINDIR})
endif()
foreach(program ostrevik ostrevik-dump usi-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${program_destination})
  endif()
endforeach()

# samples/README.md gives the Linux commands that made the keys; Windows ships the keys alone.
file(GLOB sample_keys ${CMAKE_SOURCE_DIR}/samples/*.512)
if(sample_keys AND WIN32)
  install(FILES ${sample_keys} DESTINATION samples)
elseif(sample_keys)
  install(FILES ${sample_keys} ${CMAKE_SOURCE_DIR}/samples/README.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrevik/samples)
endif()

if(WIN32)
  # The manifest requests version 6 of the common controls; the icon is Explorer's.
  if(TARGET ostrevik)
    set(OSTREVIK_MANIFEST ${packaging_dir}/windows/ostrevik.manifest)
    set(OSTREVIK_ICON ${packaging_dir}/icons/ostrevik.ico)
    configure_file(${packaging_dir}/windows/ostrevik.rc.in ${CMAKE_BINARY_DIR}/ostrevik.rc @ONLY)
    target_sources(ostrevik PRIVATE ${CMAKE_BINARY_DIR}/ostrevik.rc)
  endif()
  if(TARGET ostrevik AND OSTREVIK_WINDOWS_QT)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstall.cmake)
  endif()
else()
  install(FILES ${packaging_dir}/linux/ostrevik.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_dir}/icons/ostrevik.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${packaging_dir}/icons/ostrevik-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ostrevik.png)
  endforeach()
endif()
# The Debian package's documents and the desktop's metadata.
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/LinuxPackage.cmake)
endif()

set(CPACK_PACKAGE_NAME ostrevik)
set(CPACK_PACKAGE_VENDOR "Ostrevik")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder of the VEKSAR crane load limiter's memory key")
# Debian shows the description as it stands, so the lines are short.
set(CPACK_PACKAGE_DESCRIPTION [[Ostrevik reads the 64 KiB memory key of a VEKSAR crane load limiter
through the serial reading device, keeps it as a .512 image file and
decodes it: work cycles and load times per load band, the load-spectrum
factors, the duty classification of crane and mechanism, the operational
event records and the calibration of both winches. It writes the
long-term report and the block-range report as RTF or PDF documents and
prints them, draws the load spectrum and the records as charts, assesses
the service life of crane and hoists, and keeps every key read or opened
in a key archive (SQLite or a shared PostgreSQL server).

ostrevik-dump decodes key files on the command line; usi-sim stands in
for the reading device on a serial port.]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ostrevik)
# CPack makes the .deb on Linux, the zip of the Windows folder (WindowsInstall.cmake) there.
if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
endif()
set(OSTREVIK_PACKAGE_MAINTAINER "Ostrevik maintainers <maintainers@ostrevik.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps names the Qt 6 runtime libraries; the platform plugins that let the windows
# open are no library the program links, and libqt6gui6 only recommends them. Qt's Russian
# translation (qtbase_ru.qm) makes its dialogs and buttons speak the program's language.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The archive's database drivers are plugins too: the local SQLite archive always works, a
# shared PostgreSQL archive where its driver is installed.
if(TARGET ostrevik)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, libqt6sql6-sqlite")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libqt6sql6-psql)
endif()
include(CPack)
