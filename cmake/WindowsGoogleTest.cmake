# GoogleTest for the Windows build: Debian ships no mingw-w64 build of it, so its sources are
# built here with the cross compiler. find_package(GTest) is redirected to these targets, which
# keeps the tests' own CMakeLists the same for every target.
set(QUORVEX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${QUORVEX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${QUORVEX_GOOGLETEST_SOURCE}; "
                      "run scripts/install-deps")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QUORVEX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
# The names of FindGTest's older interface.
foreach(pair "GTest;gtest" "Main;gtest_main")
  list(GET pair 0 alias)
  list(GET pair 1 library)
  if(NOT TARGET GTest::${alias})
    add_library(GTest::${alias} ALIAS ${library})
  endif()
endforeach()

file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
     "# Satisfied by the GoogleTest targets built from source.\nset(GTest_FOUND TRUE)\n")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake
     "set(PACKAGE_VERSION 1.12.1)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
