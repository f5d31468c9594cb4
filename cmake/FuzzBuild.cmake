# `cmake --build <dir> --target fuzz` configures and builds the fuzzers with clang, in a
# build folder of their own, when clang++ is on the machine.
find_program(OSTREVIK_CLANGXX NAMES clang++ clang++-14)
if(OSTREVIK_CLANGXX)
  set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz-build)
  add_custom_target(fuzz
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${fuzz_dir} -G ${CMAKE_GENERATOR}
            -DCMAKE_CXX_COMPILER=${OSTREVIK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DOSTREVIK_FUZZ=ON -DOSTREVIK_TESTS=OFF -DOSTREVIK_BENCH=OFF
            -DOSTREVIK_IMAGE_ONLY=${OSTREVIK_IMAGE_ONLY}
    COMMAND ${CMAKE_COMMAND} --build ${fuzz_dir} --target fuzzers
    COMMENT "Building the fuzzers with clang in ${fuzz_dir}"
    USES_TERMINAL VERBATIM)
endif()
