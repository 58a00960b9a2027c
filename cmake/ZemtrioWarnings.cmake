# Warnings on for Zemtrio's own targets only; errors only where ZEMTRIO_WERROR asks for them (the project's own
# presets and CI), so that a packager's build with another compiler or other flags never fails on a warning.
option(ZEMTRIO_WERROR "Treat warnings in Zemtrio's own code as errors" OFF)
set(ZEMTRIO_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  $<$<BOOL:${ZEMTRIO_WERROR}>:-Werror>)
function(zemtrio_warnings target)
  target_compile_options(${target} PRIVATE ${ZEMTRIO_WARNING_FLAGS})
endfunction()

# The same warnings on some source files only: for targets that also compile generated code (Qt's QML modules
# compile their type registrations and cached QML, which we do not write).
function(zemtrio_source_warnings)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "${ZEMTRIO_WARNING_FLAGS}")
endfunction()

# A static library for one folder of src/: zemtrio_library(NAME SOURCES ... DEPENDS ...)
function(zemtrio_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(zemtrio_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zemtrio_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zemtrio_${name} PUBLIC ${ARG_DEPENDS})
  zemtrio_warnings(zemtrio_${name})
endfunction()

# A module: a shared library of ours that programs load on demand (SharedModule), named NAME.so, in the modules
# folder of the build tree. It exports only its entry function. zemtrio_module(NAME SOURCES ... DEPENDS ...)
function(zemtrio_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${ZEMTRIO_MODULE_DIR})
  zemtrio_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY ZEMTRIO_MODULES ${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${ZEMTRIO_MODULE_DIR})
endfunction()

# Runs a test executable of JACK tests once more, whole, against a private headless PipeWire through its JACK
# layer (most desktops run PipeWire): zemtrio_test_on_pipewire(NAME [GTEST_FILTER]).
function(zemtrio_test_on_pipewire name)
  set(filter "*")
  if(ARGC GREATER 1)
    set(filter "${ARGV1}")
  endif()
  add_test(NAME ${name}_on_pipewire COMMAND pw-jack $<TARGET_FILE:${name}> --gtest_filter=${filter})
  # Alone: a loaded machine makes PipeWire run late clients a period or more later.
  set_tests_properties(${name}_on_pipewire PROPERTIES LABELS "jack;pipewire" RUN_SERIAL TRUE
    ENVIRONMENT "ZEMTRIO_TEST_SERVER=pipewire;ZEMTRIO_PREFIX=${CMAKE_BINARY_DIR}")
endfunction()

# A test program keeps the samples it decodes in the build folder, not in the user's cache.
function(zemtrio_test_cache target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/TestCacheFolder.cpp)
  target_compile_definitions(${target} PRIVATE ZEMTRIO_TEST_CACHE_HOME="${CMAKE_BINARY_DIR}/test-cache")
endfunction()

# A GoogleTest executable registered with CTest: zemtrio_test(NAME SOURCES ... DEPENDS ...)
function(zemtrio_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zemtrio_test_cache(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zemtrio_warnings(${name})
  include(GoogleTest)
  # Modules and samples are found through the build folder: test programs do not live one folder below it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "ZEMTRIO_PREFIX=${CMAKE_BINARY_DIR}")
  if(ARG_LABELS)
    zemtrio_label_discovered_tests(${name} ${ARG_LABELS})
  endif()
  add_dependencies(${name} zemtrio_modules)
endfunction()

# Labels for the tests gtest_discover_tests found in a target, set by CTest once they are found: its PROPERTIES
# (CMake 3.25) split a list into words, so that a second label would be lost.
function(zemtrio_label_discovered_tests name)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  # None when the target was not built (a pass that builds a few).
  file(WRITE "${file}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARGN}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
