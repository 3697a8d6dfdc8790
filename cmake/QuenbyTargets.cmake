# quenby_library(NAME SOURCES... [DEPS libs...])
#   One static library per subsystem folder; headers are included by their path from the
#   repository root, the one include folder of the project.
function(quenby_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${Q_SOURCES})
  if(Q_DEPS)
    target_link_libraries(${name} PUBLIC ${Q_DEPS})
  endif()
endfunction()

# quenby_tests(NAME SOURCES... [DEPS libs...] [LABELS labels...])
#   One GoogleTest program per folder, each test registered with CTest. Tests of a suite
#   whose name ends in "Long" are labelled "long": ./test.sh runs them with --long. Each
#   runs without the user's home (cmake/QuenbyTestHome.cmake), as do the folder's other tests.
function(quenby_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE ${Q_DEPS} quenby_testing GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUENBY_CORPUS_DIR="${QUENBY_CORPUS_DIR}"
    QUENBY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUENBY_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(labels unit)
  if(Q_LABELS)
    set(labels ${Q_LABELS})
  endif()
  # A test suite named ...Long (a whole-corpus sweep whose sample stays in the default
  # suite) carries the label "long" whatever its program's label.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "-*Long.*"
    PROPERTIES LABELS "${labels}" TIMEOUT 1200 ${QUENBY_TEST_HOME_PROPERTIES})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "*Long.*"
    PROPERTIES LABELS long TIMEOUT 3600 ${QUENBY_TEST_HOME_PROPERTIES})
  quenby_guard_tests_of_folder()
endfunction()

# quenby_fuzzer(NAME_fuzz SOURCES... [DEPS libs...] [SEEDS sources...])
#   A libFuzzer program, built only in a clang tree configured with -DQUENBY_FUZZ=ON;
#   it lands in fuzz/ of the build tree, where ./test.sh --sanitize runs it for a while.
#   SEEDS makes NAME_seeds, which writes seeds into the folder it is given; it is no
#   fuzzer and goes to fuzz-tools/, since every program in fuzz/ is run as one.
function(quenby_fuzzer name)
  if(NOT QUENBY_FUZZ)
    return()
  endif()
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE ${Q_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(Q_SEEDS)
    string(REGEX REPLACE "_fuzz$" "_seeds" seeder ${name})
    add_executable(${seeder} ${Q_SEEDS})
    target_link_libraries(${seeder} PRIVATE ${Q_DEPS})
    set_target_properties(${seeder} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-tools)
  endif()
endfunction()

# quenby_program_file(TARGET)
#   A program or module that the programs keep for themselves and find beside their own
#   folder (platform::ProgramFile): lib/quenby/ of the build tree, and of the installation.
function(quenby_program_file target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/quenby)
    install(TARGETS ${target} RUNTIME DESTINATION lib/quenby)
  else()
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/quenby PREFIX "")
    install(TARGETS ${target} LIBRARY DESTINATION lib/quenby)
  endif()
endfunction()

# quenby_copied_files(TARGET FOLDER FILES...)
#   Copies FILES into FOLDER of the build tree, each by a step of its own that runs when
#   its file has changed since it was copied; TARGET, built with everything, stands for
#   the copies. A build with nothing changed copies nothing.
function(quenby_copied_files target folder)
  set(copies)
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${folder}/${name}
      DEPENDS ${file}
      COMMENT "Copying ${name} into ${folder}"
      VERBATIM)
    list(APPEND copies ${folder}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()

# quenby_family_sources(VAR)
#   The .cpp files of the current room: those at its top and those of its family folders,
#   which are every folder beside its CMakeLists.txt but the tests, benchmarks, fuzzers,
#   tools, programs, resources and the rooms nested in it (a folder with a CMakeLists.txt).
set(QUENBY_NOT_FAMILIES tests bench fuzz tools console window Resources module data)
function(quenby_family_sources var)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry ${entries})
    set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
    if(IS_DIRECTORY ${folder} AND NOT entry IN_LIST QUENBY_NOT_FAMILIES
       AND NOT EXISTS ${folder}/CMakeLists.txt)
      file(GLOB_RECURSE family CONFIGURE_DEPENDS ${folder}/*.cpp)
      list(APPEND sources ${family})
    endif()
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
