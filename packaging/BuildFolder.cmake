# What the configure checks take from a build folder and the linker, to configure the project
# afresh as that folder was configured.

# build_compilers(<build> <options_var> <cxx_var>): the -D options naming the C and C++ compilers
# of the build folder <build>, and its C++ compiler.
function(build_compilers build options_var cxx_var)
  file(STRINGS "${build}/CMakeCache.txt" compilers REGEX "^CMAKE_(C|CXX)_COMPILER:")
  set(options "")
  set(cxx "")
  foreach(entry IN LISTS compilers)
    string(REGEX REPLACE "^(CMAKE_[A-Z]+_COMPILER):[A-Z]+=(.*)$" "-D\\1=\\2" option "${entry}")
    list(APPEND options "${option}")
    if(entry MATCHES "^CMAKE_CXX_COMPILER:[A-Z]+=(.*)$")
      set(cxx "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${options_var} "${options}" PARENT_SCOPE)
  set(${cxx_var} "${cxx}" PARENT_SCOPE)
endfunction()

# linked_library(<cxx> <name> <path_var>): the file the linker of <cxx> takes for -l<name>
# (lib<name>.so, else lib<name>.a), or "" where the system has neither.
function(linked_library cxx name path_var)
  set(path "")
  foreach(suffix .so .a)
    execute_process(COMMAND "${cxx}" "-print-file-name=lib${name}${suffix}" OUTPUT_VARIABLE candidate
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(path STREQUAL "" AND IS_ABSOLUTE "${candidate}" AND EXISTS "${candidate}")
      cmake_path(NORMAL_PATH candidate OUTPUT_VARIABLE path)
    endif()
  endforeach()
  set(${path_var} "${path}" PARENT_SCOPE)
endfunction()
