# GoogleTest from the system's sources, built with whichever compiler this build uses.
macro(velmora_setup_gtest)
  enable_testing()
  if(EXISTS /usr/src/googletest/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    message(FATAL_ERROR "GoogleTest sources not found: apt-get install googletest")
  endif()
endmacro()

# velmora_test(NAME SOURCES ... LIBS ... [LABELS ...])
# One test program, one CTest entry; cross-built programs run through Wine by the emulator.
function(velmora_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # In a shared working tree a test's sources may not be written yet: skip it there, never in CI.
  foreach(src ${T_SOURCES})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "${name}: missing source ${src}")
      endif()
      message(WARNING "${name} skipped: missing source ${src}")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS "${T_LABELS}")
endfunction()

# velmora_window_test(NAME SOURCES ... LIBS ...)
# A cross-built test that opens real windows. The window tests share one X display (the whole run is
# under xvfb-run), so they take turns; each writes its screenshots to out/screens/. A main dialog
# that closes writes the prefix's per-user gradient files, so they also take turns with the other
# programs of the per-user folder (lock wine_user_profile).
function(velmora_window_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  velmora_test(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS} window_test_support LABELS window)
  if(TARGET ${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "display;wine_user_profile"
      ENVIRONMENT "VELMORA_SCREENS=${CMAKE_SOURCE_DIR}/out/screens")
  endif()
endfunction()
