# Helpers shared by the folders' build files.

# The demo suite directory: the programs under the names the launcher starts, and the data files.
# An installation holds the same in QP_INSTALL_SUITE_DIR, from which the quillpad command fills
# each user's own suite directory.
set(QP_SUITE_DIR ${CMAKE_BINARY_DIR}/demo CACHE INTERNAL "demo suite directory")
set(QP_INSTALL_SUITE_DIR lib/quillpad CACHE STRING "Installed suite directory (relative to the prefix)")
file(MAKE_DIRECTORY ${QP_SUITE_DIR})
add_custom_target(suite ALL)

# Build tools that work through the platform layer run with a platform configuration of their own
# (C: the host root, no diskette drives, their folders under the build tree), so that the user's
# configuration can neither stop the build nor have it write outside the build tree.
file(WRITE ${CMAKE_BINARY_DIR}/tools/platform.conf "A:\nB:\n")
set(QP_TOOL_ENV ${CMAKE_COMMAND} -E env QUILLPAD_CONFIG=${CMAKE_BINARY_DIR}/tools/platform.conf
  XDG_DATA_HOME=${CMAKE_BINARY_DIR}/tools/data CACHE INTERNAL "")

# qp_suite_program(<target> <name>): copies the program into the suite directory as <name>.
function(qp_suite_program target name)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${QP_SUITE_DIR}/${name})
  add_dependencies(suite ${target})
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${QP_INSTALL_SUITE_DIR} RENAME ${name})
endfunction()

# qp_suite_file(<source> <name>): copies a data file into the suite directory (relative <name> may
# hold a subdirectory such as drivers/x.drv).
function(qp_suite_file source name)
  set(out ${QP_SUITE_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${out}
    DEPENDS ${source})
  string(MAKE_C_IDENTIFIER "suite_${name}" tgt)
  add_custom_target(${tgt} ALL DEPENDS ${out})
  add_dependencies(suite ${tgt})
  get_filename_component(subdir ${name} DIRECTORY)
  get_filename_component(file_name ${name} NAME)
  install(FILES ${source} DESTINATION ${QP_INSTALL_SUITE_DIR}/${subdir} RENAME ${file_name})
endfunction()

# qp_test(<name> SOURCES ... LIBS ...): a GoogleTest executable registered with CTest; its main
# (tests/harness/test_main.cpp) gives it a scratch HOME and XDG directories.
function(qp_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qp_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QP_SUITE_DIR="${QP_SUITE_DIR}"
    QP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
