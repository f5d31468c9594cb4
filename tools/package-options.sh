# Sourced by the scripts that build the programs of the Debian package: package_options, the
# CMake options of that build. Debian's hardening flags, as its own packages get them: fortified
# libc calls, the stack protector, a read-only GOT (relro, bindnow). The build type gives the
# optimisation, and the package is stripped, so dpkg-buildflags' -O2 and -g are left out.
package_flags() { # CPPFLAGS, CXXFLAGS or LDFLAGS
  DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
package_options=(-DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_CXX_FLAGS="$(package_flags CPPFLAGS) $(package_flags CXXFLAGS)"
                 -DCMAKE_EXE_LINKER_FLAGS="$(package_flags LDFLAGS)")
