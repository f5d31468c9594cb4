# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# MinGW keeps long double at the x87 64-bit mantissa the figures are computed in.
# The decoder alone:
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DOSTREVIK_IMAGE_ONLY=ON
# The whole program, with the Qt that tools/windows-qt.sh builds (it prints its folder):
#   cmake ... -DOSTREVIK_WINDOWS_QT=<that folder>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
# The posix thread model gives GoogleTest the std::mutex and std::thread that GCC 12's
# win32 model lacks, and Qt its std::thread.
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_prefix}-g++-posix ${mingw_prefix}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${mingw_prefix}-gcc-posix ${mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_prefix}-windres)
# A cross-built Qt is a root of its own; moc, rcc and uic are the host's (Debian's Qt of the
# same version).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${OSTREVIK_WINDOWS_QT})
if(OSTREVIK_WINDOWS_QT)
  list(APPEND CMAKE_PREFIX_PATH ${OSTREVIK_WINDOWS_QT})
  set(QT_HOST_PATH /usr CACHE PATH "The host's Qt")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host's Qt CMake files")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without Qt, every .exe carries its runtime, so wine (and a service laptop) needs no MinGW
# DLLs. Qt's DLLs link MinGW's runtime DLLs, and whatever is built with Qt (or Qt itself,
# which names the host Qt in QT_HOST_PATH) links the same ones: one C++ runtime a process.
if(NOT QT_HOST_PATH)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
