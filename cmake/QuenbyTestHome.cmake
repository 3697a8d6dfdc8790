# Every test CTest runs finds its home and base folders below /dev/null, where no file or
# folder can be made or read, not even by root: a program or window that a test runs
# without folders of its own fails there, at the path below, rather than take the
# settings and last log of whoever runs the suite, or leave its own behind for them. A
# test that needs a home makes one of its own (testing/helpers/OwnHome.h); one that sets
# the variables itself through ENVIRONMENT_MODIFICATION keeps its values, since they come
# after these.
set(QUENBY_TEST_NO_HOME /dev/null/a-test-gets-no-home-but-folders-of-its-own)
set(QUENBY_TEST_HOME_GUARD
  HOME=set:${QUENBY_TEST_NO_HOME}
  XDG_CONFIG_HOME=set:${QUENBY_TEST_NO_HOME}/.config
  XDG_DATA_HOME=set:${QUENBY_TEST_NO_HOME}/.local/share
  XDG_STATE_HOME=set:${QUENBY_TEST_NO_HOME}/.local/state
  XDG_CACHE_HOME=set:${QUENBY_TEST_NO_HOME}/.cache)

# The guard as PROPERTIES of gtest_discover_tests. The discovery writes a list value out
# as that many arguments, so each variable is a property of its own: CTest adds each
# ENVIRONMENT_MODIFICATION to those before it.
set(QUENBY_TEST_HOME_PROPERTIES)
foreach(modification ${QUENBY_TEST_HOME_GUARD})
  list(APPEND QUENBY_TEST_HOME_PROPERTIES ENVIRONMENT_MODIFICATION ${modification})
endforeach()

# Puts the guard first on every test added with add_test in the current folder, once
# the folder has been read through, so that it reaches the tests added after the call
# and keeps what their own ENVIRONMENT_MODIFICATION says.
function(quenby_guard_tests_of_folder)
  get_property(guarded DIRECTORY PROPERTY QUENBY_TESTS_GUARDED)
  if(NOT guarded)
    set_property(DIRECTORY PROPERTY QUENBY_TESTS_GUARDED TRUE)
    cmake_language(DEFER CALL quenby_put_home_guard_on_tests)
  endif()
endfunction()

function(quenby_put_home_guard_on_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_property(own TEST ${test} PROPERTY ENVIRONMENT_MODIFICATION)
    set_property(TEST ${test} PROPERTY ENVIRONMENT_MODIFICATION ${QUENBY_TEST_HOME_GUARD} ${own})
  endforeach()
endfunction()

if(BUILD_TESTING)
  quenby_guard_tests_of_folder()
  # What CTest makes of it, every test named that runs without the guard: those of a
  # folder that calls neither quenby_tests() nor quenby_guard_tests_of_folder(), and the
  # GoogleTest programs' tests, found only when the suite runs, through a discovery that
  # writes each property out again.
  add_test(NAME Tests.NoneRunsWithTheUsersHome
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/tests_have_no_home.py ${CMAKE_CTEST_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(Tests.NoneRunsWithTheUsersHome PROPERTIES LABELS unit)
endif()
