# Configures the suite as a packager may, in a folder of its own below the build folder, and
# checks what the configure step gives on one road:
#   tests-off  -DTESSALY_BUILD_TESTS=OFF configures and defines the programs and no test.
#   missing    A library the programs need, hidden from pkg-config (jbig2dec; the libav libraries
#              of clip cutting; fontconfig, with which PDF pages find their fonts), stops the
#              configure step naming the Debian packages to install,
#              TESSALY_ALLOW_MISSING or not. An optional one (Qt Multimedia) is left out: the
#              configure step names it, and no link line names a library the build lacks.
#   link       A source folder and a build folder reached through symbolic links: the objects name
#              neither folder by either name (CheckUncachedPaths.cmake on a few sources).
# Nothing is uninstalled: a library is hidden by a pkg-config folder holding every other
# package's file, or by CMAKE_DISABLE_FIND_PACKAGE_<name>.
# Usage: cmake -DROAD=<road> -DSOURCE=<source folder> -DBUILD=<configured build folder>
#              -P CheckConfigureRoads.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var ROAD SOURCE BUILD)
  if(NOT ${var})
    message(FATAL_ERROR "usage: cmake -DROAD=tests-off|missing|link -DSOURCE=<folder> -DBUILD=<folder> "
                        "-P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()

# The compilers of the build folder, so that every road configures as it did.
file(STRINGS "${BUILD}/CMakeCache.txt" compilers REGEX "^CMAKE_(C|CXX)_COMPILER:")
set(compiler_options "")
foreach(entry IN LISTS compilers)
  string(REGEX REPLACE "^(CMAKE_[A-Z]+_COMPILER):[A-Z]+=(.*)$" "-D\\1=\\2" option "${entry}")
  list(APPEND compiler_options "${option}")
  if(entry MATCHES "^CMAKE_CXX_COMPILER:[A-Z]+=(.*)$")
    set(cxx "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(work "${BUILD}/check-configure-${ROAD}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# configure(<folder> <source> <result> <output> [options...]): the configure step into a fresh
# folder with Ninja, as scripts/build runs it.
function(configure folder source result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${source}" -B "${folder}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
            ${compiler_options} ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# fail(<text> [output]): the road's verdict, with the configure step's output; the road's folder
# goes.
function(fail text)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "${ROAD}: ${text}\n${ARGN}")
endfunction()

# Every library a link line names by -l<name> is one the linker finds: a library of the suite
# that this configuration does not define would be named so, and fail only when linking.
function(check_link_lines folder)
  file(STRINGS "${folder}/build.ninja" lines REGEX " -l[A-Za-z0-9_+.-]+")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL " -l[A-Za-z0-9_+.-]+" flags "${line}")
    list(APPEND names ${flags})
  endforeach()
  list(REMOVE_DUPLICATES names)
  foreach(flag IN LISTS names)
    string(REGEX REPLACE "^ -l" "" name "${flag}")
    set(found FALSE)
    foreach(suffix .so .a)
      execute_process(COMMAND "${cxx}" "-print-file-name=lib${name}${suffix}" OUTPUT_VARIABLE path
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      fail("a link line names lib${name}, which neither this configuration makes nor the system has")
    endif()
  endforeach()
endfunction()

# A pkg-config folder with the files of every package pkg-config finds but the hidden ones.
function(pkg_config_without folder)
  set(path "$ENV{PKG_CONFIG_LIBDIR}")
  if(path STREQUAL "")
    execute_process(COMMAND pkg-config --variable pc_path pkg-config OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      fail("pkg-config does not run")
    endif()
  endif()
  string(REPLACE ":" ";" path "$ENV{PKG_CONFIG_PATH}:${path}")
  file(MAKE_DIRECTORY "${folder}")
  list(REMOVE_ITEM path "")
  foreach(dir IN LISTS path)
    file(GLOB files "${dir}/*.pc")
    foreach(file IN LISTS files)
      get_filename_component(name "${file}" NAME_WLE)
      if(NOT name IN_LIST ARGN AND NOT EXISTS "${folder}/${name}.pc")
        file(CREATE_LINK "${file}" "${folder}/${name}.pc" SYMBOLIC)
      endif()
    endforeach()
  endforeach()
endfunction()

if(ROAD STREQUAL "tests-off")
  configure("${work}/build" "${SOURCE}" result output -DTESSALY_BUILD_TESTS=OFF)
  if(NOT result EQUAL 0)
    fail("the configure step failed" "${output}")
  endif()
  file(STRINGS "${work}/build/build.ninja" programs REGEX "^build [^ :]*/(Folvia|movrex|ravloc-host|impora-host):")
  list(LENGTH programs count)
  if(NOT count EQUAL 4)
    fail("the viewer, movrex, ravloc-host and impora-host are not all defined: ${programs}")
  endif()
  file(STRINGS "${work}/build/build.ninja" tests REGEX "^build [^ :]*_tests:")
  if(tests OR EXISTS "${work}/build/CTestTestfile.cmake")
    fail("tests are defined: ${tests}")
  endif()
  check_link_lines("${work}/build")

elseif(ROAD STREQUAL "missing")
  # Each library the programs need, hidden alone: the configure step stops naming its packages.
  foreach(entry IN ITEMS "jbig2dec|libjbig2dec0-dev"
                         "libavformat,libavcodec,libavutil,libswresample,libswscale|libavformat-dev"
                         "fontconfig|libfontconfig-dev")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 modules)
    list(GET fields 1 package)
    string(REPLACE "," ";" modules "${modules}")
    string(MAKE_C_IDENTIFIER "${package}" name)
    pkg_config_without("${work}/pkgconfig-${name}" ${modules})
    set(saved "")
    foreach(variable PKG_CONFIG_LIBDIR PKG_CONFIG_PATH)
      if(DEFINED ENV{${variable}})
        list(APPEND saved "${variable}=$ENV{${variable}}")
      endif()
    endforeach()
    set(ENV{PKG_CONFIG_LIBDIR} "${work}/pkgconfig-${name}")
    unset(ENV{PKG_CONFIG_PATH})
    configure("${work}/${name}" "${SOURCE}" result output -DTESSALY_ALLOW_MISSING=ON)
    unset(ENV{PKG_CONFIG_LIBDIR})
    foreach(entry IN LISTS saved)
      string(REGEX MATCH "^[A-Z_]+" variable "${entry}")
      string(REGEX REPLACE "^[A-Z_]+=" "" value "${entry}")
      set(ENV{${variable}} "${value}")
    endforeach()
    if(result EQUAL 0)
      fail("without ${modules} the configure step went on" "${output}")
    endif()
    if(NOT output MATCHES "needs is missing" OR NOT output MATCHES "${package}")
      fail("without ${modules} the configure step does not name the package ${package}" "${output}")
    endif()
  endforeach()
  # An optional library is left out with what needs it, and named.
  configure("${work}/optional" "${SOURCE}" result output -DTESSALY_ALLOW_MISSING=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Multimedia=ON)
  if(NOT result EQUAL 0)
    fail("without Qt Multimedia the configure step failed" "${output}")
  endif()
  if(NOT output MATCHES "built without:[ \n]+video playback \\(Debian: qt6-multimedia-dev\\)")
    fail("without Qt Multimedia the configure step does not name what it leaves out" "${output}")
  endif()
  check_link_lines("${work}/optional")

elseif(ROAD STREQUAL "link")
  # Both folders by the names of links, in a folder whose own name the objects must not hold.
  file(MAKE_DIRECTORY "${work}/real-build")
  file(CREATE_LINK "${SOURCE}" "${work}/source-link" SYMBOLIC)
  file(CREATE_LINK "${work}/real-build" "${work}/build-link" SYMBOLIC)
  configure("${work}/build-link" "${work}/source-link" result output)
  if(NOT result EQUAL 0)
    fail("the configure step failed" "${output}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${work}/source-link -DBUILD=${work}/build-link -DFOLDERS=2
            -P "${CMAKE_CURRENT_LIST_DIR}/CheckUncachedPaths.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail("objects name a folder they were built in" "${output}")
  endif()

else()
  message(FATAL_ERROR "unknown road ${ROAD}: tests-off, missing or link")
endif()
file(REMOVE_RECURSE "${work}")
message(STATUS "${ROAD}: the configure step gives what a packager needs")
