# Checks the verdict of CheckSetupPackages.cmake: run on a copy of scripts/packages.txt without
# some lines the build needs, it must fail, naming each of their packages as the one to list.
# Usage: cmake -DSOURCE=<source folder> -DBUILD=<configured build folder>
#              -DWITHOUT=<package>[,<package>...] -P CheckSetupPackagesRefuses.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE BUILD WITHOUT)
  if(NOT ${var})
    message(FATAL_ERROR "usage: cmake -DSOURCE=<folder> -DBUILD=<folder> -DWITHOUT=<package>[,...] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()
string(REPLACE "," ";" without "${WITHOUT}")
set(folder "${BUILD}/check-setup-packages-refuses")
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")

# The list less the named lines, each of which it must have had.
file(STRINGS "${SOURCE}/scripts/packages.txt" lines)
set(copy "")
set(removed "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(name IN_LIST without)
    list(APPEND removed "${name}")
  else()
    string(APPEND copy "${line}\n")
  endif()
endforeach()
foreach(name IN LISTS without)
  if(NOT name IN_LIST removed)
    message(FATAL_ERROR "scripts/packages.txt has no line ${name} to take out")
  endif()
endforeach()
file(WRITE "${folder}/packages.txt" "${copy}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DBUILD=${BUILD} -DPACKAGES=${folder}/packages.txt
          -DWORK=${folder}/work -P ${CMAKE_CURRENT_LIST_DIR}/CheckSetupPackages.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE "${folder}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a list without ${WITHOUT}:\n${output}")
endif()
set(unnamed "")
foreach(name IN LISTS without)
  string(REPLACE "+" "\\+" pattern "${name}")
  if(NOT output MATCHES "comes from the Debian package ([^ ,]+ or )*${pattern}( or [^ ,]+)*, which scripts/packages.txt neither lists nor pulls in")
    list(APPEND unnamed "${name}")
  endif()
endforeach()
if(unnamed)
  message(FATAL_ERROR "the check failed on a list without ${WITHOUT}, but named no file of ${unnamed}:\n${output}")
endif()
message(STATUS "Without ${WITHOUT} the check fails, naming each:\n${output}")
