# Helpers shared by every folder's CMakeLists.txt.

# tessaly_library(<name> <sources...>): a position-independent static library whose
# public headers are found from the project root ("foundation/XFile.h").
function(tessaly_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# tessaly_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable per subsystem folder. Each test runs in its own process
# with a fresh temporary HOME and XDG folders (see tools/testsupport).
function(tessaly_test name)
  if(NOT TESSALY_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock)
  set(props "")
  if(T_LABELS OR T_ENVIRONMENT)
    set(props PROPERTIES)
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    ${props})
endfunction()

# The media back end (GStreamer, PulseAudio, Qt Multimedia's own windows) keeps allocations until
# the process ends, which the sanitizer build's leak checker would report as the tests' own; the
# tests of the player keep every other check there.
set(TESSALY_MEDIA_TEST_ENV "")
if(TESSALY_SANITIZE)
  set(TESSALY_MEDIA_TEST_ENV ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1")
endif()

# tessaly_optional(<found> <debian-packages> <what-is-left-out>): notes a library that a part of
# the build needs, a part that nothing else needs. Where it is missing, the part is left out, and
# the configure step ends with the list of what was left out (see the end of the top-level
# CMakeLists.txt): a build with tests fails there unless TESSALY_ALLOW_MISSING is set, so that no
# machine silently builds and runs fewer tests than another.
function(tessaly_optional found packages what)
  if(NOT ${found})
    set_property(GLOBAL APPEND PROPERTY TESSALY_MISSING "${what} (Debian: ${packages})")
  endif()
endfunction()

# tessaly_required(<found> <debian-packages> <what-needs-it>): a library that the programs need
# (the viewer reads JBIG2 images and PDF documents, and cuts clips, in every build). Where it is
# missing the configure step stops here, naming the packages to install; TESSALY_ALLOW_MISSING
# does not leave it out.
function(tessaly_required found packages what)
  if(NOT ${found})
    message(FATAL_ERROR "A library the suite needs is missing: ${what} cannot be built without it.\n"
      "Install the Debian packages ${packages} (scripts/setup installs every package the build needs).")
  endif()
endfunction()
