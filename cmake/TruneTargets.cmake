# Shared helpers for the project's targets: one place for warnings, sanitizers and layout.

if(TRUNE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our own code builds warning-free; third-party headers come in as system includes.
# GCC's warnings that follow values through the optimiser (overlapping copies, buffer sizes, bounds,
# uninitialised or dangling values) change with every release and optimisation level, and at -O3
# GCC 12 raises them inside the standard library for plain string concatenation. An optimised
# build, as a packager makes it, reports them without failing; an unoptimised one, as the tests
# run, fails on every warning.
set(TRUNE_OPTIMISER_WARNINGS restrict stringop-overflow stringop-overread array-bounds maybe-uninitialized
  free-nonheap-object dangling-pointer use-after-free)
function(trune_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(TRANSFORM TRUNE_OPTIMISER_WARNINGS PREPEND "-Wno-error=" OUTPUT_VARIABLE demoted)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${demoted}>")
  endif()
endfunction()

# trune_add_library(<name> SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A static library whose headers are included by their path below the repository root,
# e.g. #include "kit/foundation/TruneAppVersion.h".
function(trune_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  trune_set_warnings(${name})
endfunction()

# trune_add_test(<name> [GUI] SOURCES ... LINKS ...)
# One GoogleTest executable per library area, run under a QCoreApplication (a QApplication on
# the offscreen platform with GUI).
function(trune_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    set(main TruneTestMainGui)
  else()
    set(main TruneTestMain)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} ${main} TruneTestSupport GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
  # Tests read the program's data folder as the program does.
  add_dependencies(${name} TruneResources)
  trune_set_warnings(${name})
  # OpenMP libraries (the text recogniser's) would start a thread per core in every test of a
  # parallel run and fight over the machine; the runtime reads this before main(). The
  # discovery flattens PROPERTIES into one list and would drop every variable of ENVIRONMENT
  # after the first, so each property carries a single one.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "OMP_THREAD_LIMIT=set:1")
endfunction()

# trune_add_benchmark(<name> SOURCES ... LINKS ...)
function(trune_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
  trune_set_warnings(${name})
endfunction()

# Fuzz targets: sources that define LLVMFuzzerTestOneInput. libFuzzer needs clang; the fuzzing
# scripts configure a tree of their own with TRUNE_BUILD_FUZZERS for it.
if(TRUNE_BUILD_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TRUNE_BUILD_FUZZERS needs clang (libFuzzer)")
endif()
set(TRUNE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# trune_fuzz_instrument(<library>)
# In a fuzzing tree, gives a library the fuzzer's coverage instrumentation, so the fuzzer can steer
# into its branches. Other targets linking it then need the same sanitizers: a fuzzing tree builds
# the fuzz targets only.
function(trune_fuzz_instrument library)
  if(TRUNE_BUILD_FUZZERS)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link ${TRUNE_FUZZ_SANITIZERS})
  endif()
endfunction()

# trune_add_fuzz_target(<name> SOURCES ... LINKS ... SEEDS ...)
# Every test build makes <name>_replay of the sources, a test that feeds each seed file to the
# target once: so the target keeps compiling, with any compiler, and its checks keep holding on its
# seeds. A fuzzing tree also makes <name>, the libFuzzer executable.
function(trune_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;SEEDS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp")
  target_include_directories(${name}_replay PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name}_replay PRIVATE ${ARG_LINKS})
  trune_set_warnings(${name}_replay)
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_SEEDS})
  if(TRUNE_BUILD_FUZZERS)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${TRUNE_FUZZ_SANITIZERS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${TRUNE_FUZZ_SANITIZERS})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    trune_set_warnings(${name})
  endif()
endfunction()
