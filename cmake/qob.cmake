# qob_module(<target> [DEPS <targets>...])
#   One static library from the *.cpp files of the current folder (tests and
#   *_main.cpp excluded) and, when *_test.cpp files exist and GoogleTest is
#   there (QOB_TESTS), one GoogleTest executable <target>_tests registered
#   with CTest. A folder refers to its tests target only under
#   if(TARGET <target>_tests).
function(qob_module target)
  cmake_parse_arguments(Q "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB mains CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_main.cpp)
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  if(mains)
    list(REMOVE_ITEM srcs ${mains})
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${Q_DEPS})
  else()
    # A folder whose code has not been written yet still links.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${Q_DEPS})
  endif()
  if(tests AND QOB_TESTS)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} ${Q_TEST_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target}_tests PRIVATE
      QOB_BIN_DIR="${QOB_BIN_DIR}"
      QOB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_target_properties(${target}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      # One value a property: the discovered tests' property list cannot
      # carry a value with a semicolon in it.
      PROPERTIES ENVIRONMENT "QOB_BIN_DIR=${QOB_BIN_DIR}"
                 ENVIRONMENT_MODIFICATION "TMPDIR=set:${QOB_TEST_TMPDIR}")
  endif()
endfunction()

# qob_program(<EXE> <main source> [DEPS <targets>...])
#   One of the system's programs, named as the system names it (QOBMENU, ...).
function(qob_program exe main)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  add_executable(${exe} ${main})
  target_link_libraries(${exe} PRIVATE ${Q_DEPS})
  set_property(GLOBAL APPEND PROPERTY QOB_PROGRAMS ${exe})
endfunction()
