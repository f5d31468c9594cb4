# One place for the language level, the warnings and the sanitizers of every target.
add_library(ostrevik_config INTERFACE)
target_compile_features(ostrevik_config INTERFACE cxx_std_20)
if(MSVC)
  # Its long double is a plain double: the decoder's figures would differ.
  message(FATAL_ERROR "Ostrevik is built with g++ or MinGW-w64; MSVC is not supported")
endif()
target_compile_options(ostrevik_config INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 warns of an overlapping memcpy inside std::string's own concatenation when it inlines
# "text" + std::string at -O2 (GCC bug 105329, mended in GCC 13): a warning about the library,
# not about this code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(ostrevik_config INTERFACE -Wno-restrict)
endif()
target_compile_definitions(ostrevik_config INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
if(OSTREVIK_FUZZ)
  # Every library the fuzzers link is instrumented for coverage and checked.
  target_compile_options(ostrevik_config INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ostrevik_config INTERFACE -fsanitize=address,undefined)
elseif(OSTREVIK_SANITIZE)
  target_compile_options(ostrevik_config INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ostrevik_config INTERFACE -fsanitize=address,undefined)
endif()

# Qt targets add the strictness macros on top.
add_library(ostrevik_qt_config INTERFACE)
target_link_libraries(ostrevik_qt_config INTERFACE ostrevik_config)
target_compile_definitions(ostrevik_qt_config INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CONTEXTLESS_CONNECT
  QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
