# Small helpers shared by every module's CMakeLists.

set(KAX_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
set(KAX_TEST_DATA_DIR ${CMAKE_BINARY_DIR}/testdata)
file(MAKE_DIRECTORY ${KAX_TEST_DATA_DIR})

# Programs that only run in the build tree (tests, benchmarks, fuzzers) find the deliverables in
# stage/bin, wherever the program itself is written.
function(kax_run_from_build_tree target dir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${KAX_STAGE_DIR}/bin")
endfunction()

# Sources named relative to the fragment that lists them (CMAKE_CURRENT_LIST_DIR of the caller, which
# a function sees unchanged); absolute paths pass as they are.
function(_kax_resolve_sources out)
  set(resolved)
  foreach(src ${ARGN})
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR} NORMALIZE)
    list(APPEND resolved ${src})
  endforeach()
  set(${out} ${resolved} PARENT_SCOPE)
endfunction()

# kax_add_module(<name> SOURCES ... [LINKS ...])
# One module: a static library from the sources of the fragment's folder. It offers that folder's
# headers, and sees only those of the modules it links, so an include against the arrows does not
# compile.
function(kax_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LINKS" ${ARGN})
  _kax_resolve_sources(sources ${M_SOURCES})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${name} PUBLIC ${M_LINKS})
endfunction()

# kax_add_test(<name> SOURCES ... [LIBS ...] [DEFINES ...] [TIMEOUT s] [ENV VAR=VAL ...]
#              [WINDOWS | WINDOW_MANAGER | HEADLESS] [SERIAL])
# One GoogleTest program; its cases are listed at test time, so building needs no display.
# WINDOWS: the program opens windows. Each of its cases runs on an X server of its own
# (tools/own-display.sh), so that no other test's windows, keyboard grab, focus or pointer reach
# it, and the suite stays parallel. A program that links the windowing layer, wxWidgets, GTK or
# Xlib itself is taken to open windows unless it says HEADLESS.
# WINDOW_MANAGER: as WINDOWS, with a window manager (openbox) on that server.
# SERIAL: its cases run while no other test runs.
function(kax_add_test name)
  if(KAX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL;WINDOWS;WINDOW_MANAGER;HEADLESS" "TIMEOUT" "SOURCES;LIBS;DEFINES;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(KAX_SANITIZE)
    # Instrumented programs run several times slower (the allocation sweeps most of all).
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")
  endif()
  _kax_resolve_sources(sources ${T_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # kaxTestFolder.h: the folder of each case's own for the files it writes.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testsupport)
  kax_run_from_build_tree(${name} ${KAX_TEST_OUTPUT_DIR})
  target_compile_definitions(${name} PRIVATE
    KAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KAX_STAGE_DIR="${KAX_STAGE_DIR}"
    KAX_TEST_DATA_DIR="${KAX_TEST_DATA_DIR}"
    KAX_TEST_SRC_DIR="${CMAKE_CURRENT_LIST_DIR}/tests"
    ${T_DEFINES})
  if(NOT T_HEADLESS AND NOT T_WINDOWS AND NOT T_WINDOW_MANAGER)
    _kax_links_windowing(T_WINDOWS ${T_LIBS})
  endif()
  # Their cases carry the label "windows" (ctest -L windows runs them).
  set(labels)
  if(T_WINDOW_MANAGER)
    kax_own_display(${name} WINDOW_MANAGER TIME_LIMIT ${T_TIMEOUT})
    set(labels LABELS windows)
  elseif(T_WINDOWS)
    kax_own_display(${name} TIME_LIMIT ${T_TIMEOUT})
    set(labels LABELS windows)
  endif()
  # Every test gets its own registry file unless it sets one itself. The list is passed escaped so
  # that each entry reaches the test as one variable.
  set(env "KAX_REGISTRY=${KAX_TEST_DATA_DIR}/${name}.registry" ${T_ENV})
  if(KAX_SANITIZE)
    # Leaks fail the case; what the system libraries keep to the end is listed in tools/lsan.supp.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1" "UBSAN_OPTIONS=print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp")
  endif()
  # The environment goes on each case's command line through env(1): of a list in the ENVIRONMENT
  # property, the discovered cases keep only the first entry.
  get_target_property(launcher ${name} CROSSCOMPILING_EMULATOR)
  if(NOT launcher)
    set(launcher)
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env};${launcher}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} RUN_SERIAL ${T_SERIAL} ${labels})
endfunction()

# kax_own_display(<test program> [WINDOW_MANAGER] [TIME_LIMIT s])
# Every run of the program (each GoogleTest case is one) gets an X server of its own, and with
# WINDOW_MANAGER a window manager on it; listing its cases needs none. TIME_LIMIT, the cases' limit,
# lets a case that runs long say what its processes are doing before it is killed. Call it before
# the program's cases are registered (kax_add_test does, for WINDOWS and WINDOW_MANAGER).
function(kax_own_display target)
  cmake_parse_arguments(D "WINDOW_MANAGER" "TIME_LIMIT" "" ${ARGN})
  set(launcher ${CMAKE_SOURCE_DIR}/tools/own-display.sh)
  if(D_WINDOW_MANAGER)
    list(APPEND launcher --window-manager)
  endif()
  if(D_TIME_LIMIT)
    list(APPEND launcher --time-limit ${D_TIME_LIMIT})
  endif()
  list(APPEND launcher --)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
endfunction()

# Whether a link list names the windowing layer or the toolkits under it directly.
function(_kax_links_windowing out)
  set(found FALSE)
  foreach(lib ${ARGN})
    if(lib STREQUAL "platform_ui" OR lib STREQUAL "X11::X11" OR lib MATCHES "(^-l|/lib)(wx_gtk|gtk-3|X11)")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kax_add_benchmark(<name> SOURCES ... [LIBS ...])
function(kax_add_benchmark name)
  if(KAX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  _kax_resolve_sources(sources ${B_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  kax_run_from_build_tree(${name} ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kax_add_fuzzer(<name> SOURCES ... [LIBS ...] [CORPUS dir])
# In a KAX_FUZZ build: a libFuzzer program. In the normal build: when KAX_FUZZ_BIN_DIR names a
# fuzz build, a CTest case that runs that program for KAX_FUZZ_SECONDS over its seed corpus.
# Built without KAX_FUZZ, the same source gets a replay main so a found input can be re-run.
function(kax_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  _kax_resolve_sources(F_SOURCES ${F_SOURCES})
  if(KAX_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    kax_run_from_build_tree(${name} ${CMAKE_BINARY_DIR}/fuzz)
    if(NOT TARGET fuzz_all)
      add_custom_target(fuzz_all)
    endif()
    add_dependencies(fuzz_all ${name})
  else()
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    kax_run_from_build_tree(${name}_replay ${CMAKE_BINARY_DIR}/fuzz)
    if(KAX_FUZZ_BIN_DIR)
      set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
      add_test(NAME fuzz.${name}
        COMMAND ${CMAKE_COMMAND} -E env KAX_REGISTRY=${KAX_TEST_DATA_DIR}/fuzz.registry
          ${CMAKE_SOURCE_DIR}/tools/run-fuzzer.sh ${KAX_FUZZ_BIN_DIR}/fuzz/${name} ${work} ${F_CORPUS}
          ${KAX_FUZZ_SECONDS})
      set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
    endif()
  endif()
endfunction()

# Whole-archive link of module libraries into one shared deliverable. Each module archive goes in
# exactly once; the libraries the modules themselves need (other than modules) are linked after them.
# The deliverable passes on the modules' include folders and definitions, never the archives, so a
# program that links the deliverable holds one copy of each module's state.
function(kax_link_modules target)
  set(outside)
  foreach(m ${ARGN})
    get_target_property(deps ${m} INTERFACE_LINK_LIBRARIES)
    if(deps)
      foreach(d ${deps})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        if(NOT d IN_LIST ARGN)
          list(APPEND outside ${d})
        endif()
      endforeach()
    endif()
    add_dependencies(${target} ${m})
    target_include_directories(${target} PUBLIC $<TARGET_PROPERTY:${m},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PUBLIC $<TARGET_PROPERTY:${m},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  set(archives)
  foreach(m ${ARGN})
    list(APPEND archives $<TARGET_FILE:${m}>)
  endforeach()
  list(REMOVE_DUPLICATES outside)
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${outside})
endfunction()
