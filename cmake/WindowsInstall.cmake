# The Windows folder: the programs, the Qt DLLs and plugins they load, MinGW's runtime, Qt's
# Russian texts, the sample keys, the README and the licences, all beside ostrevik.exe. No
# deployment tool exists for a cross build, so the list is here; tools/windows-check.sh proves
# it complete in a fresh wine prefix. CPack packs it as Ostrevik-<version>-win64.zip, stripped.

set(qt_bin ${OSTREVIK_WINDOWS_QT}/bin)

install(IMPORTED_RUNTIME_ARTIFACTS
        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::SerialPort Qt6::Sql Qt6::PrintSupport
        RUNTIME DESTINATION .)
# Qt's DLLs need MinGW's C++ runtime, the PostgreSQL driver libpq, and libpq OpenSSL's
# libraries for its TLS; tools/windows-qt.sh puts them into Qt's bin/.
foreach(runtime libstdc++-6 libgcc_s_seh-1 libwinpthread-1 libpq libssl-3-x64 libcrypto-3-x64)
  install(FILES ${qt_bin}/${runtime}.dll DESTINATION .)
endforeach()
# The windows platform for the program, offscreen for ostrevik-dump, which draws its PDF
# reports and charts without a screen. Qt 6's Windows print support lives in
# Qt6PrintSupport.dll itself, with no plugin.
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin
        Qt6::QOffscreenIntegrationPlugin LIBRARY DESTINATION platforms)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin LIBRARY DESTINATION styles)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QSQLiteDriverPlugin Qt6::QPSQLDriverPlugin
        LIBRARY DESTINATION sqldrivers)

# The faces the windows, reports and charts are drawn in, loaded from here at start: the
# same on every Windows, whatever fonts it has (Debian's fonts-liberation2, SIL Open Font
# Licence, whose text is their package's copyright file).
foreach(family Mono Sans)
  foreach(face Regular Bold Italic BoldItalic)
    install(FILES /usr/share/fonts/truetype/liberation2/Liberation${family}-${face}.ttf
            DESTINATION fonts)
  endforeach()
endforeach()

# Qt's own texts (buttons of the boxes, the file dialogs) in Russian; start-up looks here first.
install(FILES ${QT_HOST_PATH}/share/qt6/translations/qtbase_ru.qm DESTINATION translations)

# Notepad of every Windows version reads UTF-8 with a byte order mark and CRLF line ends.
file(READ ${packaging_dir}/windows/README.txt readme)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_dir}/windows/README.txt)
string(ASCII 239 187 191 byte_order_mark)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/windows/README.txt
     CONTENT "${byte_order_mark}${readme}" @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/windows/README.txt DESTINATION .)

# The licence texts and notices that the shipped libraries ask to travel with them.
set(serialport_licences ${CMAKE_SOURCE_DIR}/third_party/qtserialport-${Qt6SerialPort_VERSION}/LICENSES)
install(FILES ${serialport_licences}/LGPL-3.0-only.txt ${serialport_licences}/GPL-3.0-only.txt
        DESTINATION licenses)
# OpenSSL's licence, from the source it was built from.
install(FILES ${OSTREVIK_WINDOWS_QT}/licenses/OpenSSL.txt DESTINATION licenses)
foreach(notice "libqt6core6:Qt" "libpq5:libpq" "mingw-w64-x86-64-dev:MinGW-w64"
               "gcc-mingw-w64-base:GCC-runtime" "fonts-liberation2:Liberation-fonts")
  string(REPLACE ":" ";" notice "${notice}")
  list(GET notice 0 package)
  list(GET notice 1 name)
  install(FILES /usr/share/doc/${package}/copyright DESTINATION licenses RENAME ${name}.txt)
endforeach()

# What ships is stripped with MinGW's strip (libstdc++ alone carries 20 MB of debug sections);
# CPack strips the programs it installs, the DLLs and plugins taken as files here.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE shipped "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
    foreach(library IN LISTS shipped)
      execute_process(COMMAND "@CMAKE_STRIP@" "${library}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]] strip_libraries @ONLY)
install(CODE "${strip_libraries}")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME Ostrevik-${PROJECT_VERSION}-win64)
