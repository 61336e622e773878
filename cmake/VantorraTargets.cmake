# vantorra_library(name SOURCES ... DEPS ... PRIVATE_DEPS ...): the library target vantorra_<name>
# of the current folder. Public headers live in the folder's include/ (levels/include/levels/x.h is
# included as "levels/x.h"), sources in its src/.
function(vantorra_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target vantorra_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vantorra_warnings(${target})
endfunction()

# vantorra_test(NAME name SOURCES ... DEPS ...): one GoogleTest executable, each test run by CTest.
function(vantorra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  vantorra_warnings(${name})
  # Tests find the source tree (fixtures, assets) and the build tree (built programs) by these.
  target_compile_definitions(${name} PRIVATE
    VANTORRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VANTORRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vantorra_bench(NAME name SOURCES ... DEPS ...): one Google Benchmark program.
function(vantorra_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  vantorra_warnings(${name})
endfunction()
