# Helpers shared by the folders' build files.

# The suite directory as the build makes it, build/shipped: the programs under the names the
# launcher starts and the data files of a fresh installation. Nothing but the build writes there:
# cmake --install copies it into QP_INSTALL_SUITE_DIR, and the tests copy it.
set(QP_SUITE_DIR ${CMAKE_BINARY_DIR}/shipped CACHE INTERNAL "the suite directory as the build makes it")
set(QP_INSTALL_SUITE_DIR lib/quillpad CACHE STRING "Installed suite directory (relative to the prefix)")
file(MAKE_DIRECTORY ${QP_SUITE_DIR})
install(DIRECTORY ${QP_SUITE_DIR}/ DESTINATION ${QP_INSTALL_SUITE_DIR} USE_SOURCE_PERMISSIONS)

# The demo suite directory build/demo, where ./build.sh run starts the suite, changes as the suite
# is used. Every build fills it from build/shipped as the quillpad command fills a user's suite
# directory from the installation (launcher/suite_fill.sh), the programs always linked anew: a demo
# that is missing is made whole again, and one in use keeps what was done in it.
set(QP_DEMO_DIR ${CMAKE_BINARY_DIR}/demo CACHE INTERNAL "demo suite directory")
set(QP_DEMO_FILL_COMMAND sh -c ". \"$0\" && suite_fill \"$1\" \"$2\" replace"
  ${CMAKE_SOURCE_DIR}/launcher/suite_fill.sh ${QP_SUITE_DIR} ${QP_DEMO_DIR})
# suite: build/shipped complete, then build/demo filled from it.
add_custom_target(suite ALL COMMAND ${QP_DEMO_FILL_COMMAND}
  COMMENT "Filling the demo suite directory ${QP_DEMO_DIR}" VERBATIM)

# Build tools that work through the platform layer run with a platform configuration of their own
# (C: the host root, no diskette drives, their folders under the build tree), so that the user's
# configuration can neither stop the build nor have it write outside the build tree.
file(WRITE ${CMAKE_BINARY_DIR}/tools/platform.conf "A:\nB:\n")
set(QP_TOOL_ENV ${CMAKE_COMMAND} -E env QUILLPAD_CONFIG=${CMAKE_BINARY_DIR}/tools/platform.conf
  XDG_DATA_HOME=${CMAKE_BINARY_DIR}/tools/data CACHE INTERNAL "")

# qp_suite_program(<target> <name>): the program in the suite directory as <name>.
function(qp_suite_program target name)
  set(out ${QP_SUITE_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${out}
    DEPENDS ${target})
  add_custom_target(suite_program_${target} DEPENDS ${out})
  add_dependencies(suite suite_program_${target})
endfunction()

# qp_suite_file(<source> <name>): a data file in the suite directory (relative <name> may hold a
# subdirectory such as drivers/x.drv).
function(qp_suite_file source name)
  set(out ${QP_SUITE_DIR}/${name})
  get_filename_component(dir ${out} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out}
    DEPENDS ${source})
  string(MAKE_C_IDENTIFIER "suite_${name}" tgt)
  add_custom_target(${tgt} DEPENDS ${out})
  add_dependencies(suite ${tgt})
endfunction()

# qp_test(<name> SOURCES ... LIBS ...): a GoogleTest executable registered with CTest; its main
# (tests/harness/test_main.cpp) gives it a scratch HOME and XDG directories.
function(qp_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qp_platform_testing qp_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QP_SUITE_DIR="${QP_SUITE_DIR}"
    QP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# qp_lock_holder(<test>): the test gets the path of the lock_holder test program (another user's
# program holding locks) as QP_LOCK_HOLDER and is built after it.
function(qp_lock_holder name)
  target_compile_definitions(${name} PRIVATE QP_LOCK_HOLDER="$<TARGET_FILE:lock_holder>")
  add_dependencies(${name} lock_holder)
endfunction()

# qp_fuzz_target(<name> SOURCES ...): a libFuzzer target under AddressSanitizer and
# UndefinedBehaviorSanitizer; the sources define fuzz_check (tests/harness/fuzz_main.h), the shared
# entry calls it. Built only with QP_FUZZ=ON and clang; tests/run_fuzz.sh runs every target.
function(qp_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES" ${ARGN})
  if(NOT QP_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "QP_FUZZ: ${name} needs clang (CXX=clang++); not built")
    return()
  endif()
  add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/harness/fuzz_main.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
