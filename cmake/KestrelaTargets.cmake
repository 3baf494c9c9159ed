# Shared settings for every target of ours: warnings as errors and, in the test build, sanitizers.

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold KESTRELA_GOLD_LINKER)

function(kestrela_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 at -O3 reports a read of uninitialised memory wherever a PhotoLocation with no guessed
  # names (a disengaged std::optional of QStrings) is moved, in whichever file inlines that move;
  # the payload is never read. The warning stays visible, it just does not stop the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# The fuzz build instruments everything it compiles for coverage and checks memory and undefined
# behaviour; each harness adds -fsanitize=fuzzer at link time for libFuzzer's main().
if(KESTRELA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KESTRELA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# GCC 12 at -O3 reports writes past the end of std::vector<unsigned char> insertions in the test
# fixtures that cannot happen (GCC bugs 105545, 107852). Test code only: the sanitised build checks
# the same code's memory for real, and the application's own code keeps every warning.
function(kestrela_test_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KESTRELA_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# Compiles a target's files a few at a time in one unit: the Qt (and, in tests, GoogleTest) headers
# they share are the most of each file's compile time, which matters most on a two-core machine.
# Helpers in anonymous namespaces therefore need names unique within their target.
function(kestrela_unity_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 6)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unit's anonymous-namespace types used by another file's class in the same unit are fine.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# kestrela_add_library(<folder> SOURCES ... LIBS ...): the static library kestrela_<folder>.
function(kestrela_add_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target kestrela_${folder})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  kestrela_target_defaults(${target})
  kestrela_unity_batches(${target})
endfunction()

# The offscreen platform with one screen of `size` (WIDTHxHEIGHT) as QT_QPA_PLATFORM's value, in `out`.
function(kestrela_offscreen_platform size out)
  string(REPLACE "x" ";" extent "${size}")
  list(GET extent 0 width)
  list(GET extent 1 height)
  set(config "${CMAKE_BINARY_DIR}/offscreen-${size}.json")
  file(WRITE "${config}" "{\"screens\": [{\"name\": \"screen-${size}\", \"x\": 0, \"y\": 0, \"width\": ${width}, \"height\": ${height}, \"logicalDpi\": 96, \"dpr\": 1}]}\n")
  set(${out} "offscreen:configfile=${config}" PARENT_SCOPE)
endfunction()

# kestrela_add_test(<name> [SCREEN WIDTHxHEIGHT] [TOGETHER suite...] SOURCES ... LIBS ...): a
# GoogleTest program whose cases ctest discovers, each run in a process of its own. Widget tests run on
# the offscreen platform so no display is needed; its one screen is 800×600 unless SCREEN says
# otherwise. A TOGETHER suite is one ctest entry of that name running all its cases in one process:
# for suites whose cases share a costly fixture made once per process (a scanned catalog).
function(kestrela_add_test name)
  cmake_parse_arguments(ARG "" "SCREEN" "SOURCES;LIBS;TOGETHER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(KESTRELA_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
    target_compile_definitions(${name} PRIVATE
      KESTRELA_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # ctest starts a test program once per case, over a thousand times a run. Linked position-dependent
  # it has none of the 1.7 million relocations the loader otherwise applies at each start (a third of
  # a sanitised program's start). Its objects stay position-independent, as Qt requires of them.
  target_link_options(${name} PRIVATE -no-pie)
  # gold links these 130 MB sanitised programs in half the time of the default linker.
  if(KESTRELA_GOLD_LINKER)
    target_link_options(${name} PRIVATE -fuse-ld=gold)
  endif()
  kestrela_target_defaults(${name})
  kestrela_test_warnings(${name})
  kestrela_unity_batches(${name})
  # Listing a sanitised test program's cases takes seconds on a busy machine: five, the default
  # limit, made ctest fail before running anything.
  set(platform offscreen)
  if(ARG_SCREEN)
    kestrela_offscreen_platform(${ARG_SCREEN} platform)
  endif()
  set(filter "")
  if(ARG_TOGETHER)
    list(JOIN ARG_TOGETHER ".*:" excluded)
    set(filter TEST_FILTER "-${excluded}.*")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    ${filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
  foreach(suite IN LISTS ARG_TOGETHER)
    add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*)
    set_tests_properties(${suite} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=${platform}"
      # No skip pattern here, unlike a single case's entry: ctest would report the whole entry as
      # skipped when one case skips, hiding another case's failure.
      # A renamed suite would otherwise pass by running nothing.
      FAIL_REGULAR_EXPRESSION "Running 0 tests")
  endforeach()
endfunction()

# Runs the cases of test program <name> that `filter` selects once more on a screen of `size`
# (WIDTHxHEIGHT), named with the size in front.
function(kestrela_test_on_screen name size filter)
  kestrela_offscreen_platform(${size} platform)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_PREFIX "Screen${size}."
    TEST_FILTER "${filter}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
endfunction()

# Runs the cases of test program <name> that `filter` selects once more in an X server of 1366×768
# whose work area leaves out a panel 40 pixels high along the top (tests/support/under-top-panel), as
# the ctest entry <entry>.UnderATopPanel: on the offscreen platform and a bare X server a screen's work
# area is the whole screen, so placement that ignored it would pass there. An optional screen size
# (WIDTHxHEIGHT) after `filter` runs them on that screen instead, as <entry>.UnderATopPanel<size>.
function(kestrela_test_under_top_panel name entry filter)
  set(size 1366x768)
  set(test ${entry}.UnderATopPanel)
  if(ARGC GREATER 3)
    set(size ${ARGV3})
    set(test ${entry}.UnderATopPanel${size})
  endif()
  add_test(NAME ${test}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/support/under-top-panel ${size} 40
                   $<TARGET_FILE:${name}> --gtest_filter=${filter})
  # A renamed case would otherwise pass by running nothing.
  set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
endfunction()
