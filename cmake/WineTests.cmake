# A Windows build runs its tests, and the discovery of its GoogleTest cases, under wine, in a
# prefix of the build's own. Discovery waits for ctest, so building needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
find_program(OSTREVIK_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(OSTREVIK_WINE)
  set(wine_environment WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix)
  if(OSTREVIK_WINDOWS_QT)
    # Wine passes no QT_ variable to a Windows program but drops the WINE of WINEQT_ ones.
    # Qt writes test output to a pipe only when told to. Qt's bin/ holds MinGW's DLLs too.
    # The offscreen platform draws with FreeType from a folder of font files: wine's own,
    # with the "MS Sans Serif" of the windows.
    string(REPLACE "/" "\\" qt_bin "Z:${OSTREVIK_WINDOWS_QT}/bin")
    list(APPEND wine_environment WINEPATH=${qt_bin} WINEQT_QPA_PLATFORM=offscreen
         WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_QPA_FONTDIR=Z:/usr/share/wine/fonts)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${wine_environment} ${OSTREVIK_WINE})
endif()
