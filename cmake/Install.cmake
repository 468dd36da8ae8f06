# Where `cmake --install` puts the suite, below the prefix:
#   lib/tessaly/     the programs, the helper programs they start, the shared libraries and the
#                    modules: everything that is looked for "beside the program"; every binary
#                    there finds the libraries beside it through its run path ($ORIGIN)
#   bin/             links to the programs a person starts (folvia, movrex, ravloc-host)
#   share/tessaly/   the installed data (the DTDs in XML/)
#   share/applications, share/mime/packages, share/icons/hicolor: the desktop entry of the
#                    viewer, the MIME types of its files and their icons (packaging/)
# The prefix may be chosen at install time (`cmake --install build --prefix P`): nothing
# installed depends on the prefix given at configure time.
set(TESSALY_INSTALL_PROGRAM_DIR lib/tessaly)
set(TESSALY_INSTALL_BIN_DIR bin)
set(TESSALY_INSTALL_DATA_DIR share/tessaly)

# Every installed binary gets this run path, also those of install(TARGETS) lines that name
# TESSALY_INSTALL_PROGRAM_DIR themselves; build-tree binaries keep their build run path.
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# tessaly_install_program(<target> [COMMAND <name>])
# Installs a program into the program folder; with COMMAND, also a link bin/<name> to it, for a
# program that a person starts by name.
function(tessaly_install_program target)
  cmake_parse_arguments(P "" "COMMAND" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${TESSALY_INSTALL_PROGRAM_DIR})
  if(P_COMMAND)
    tessaly_install_command(${P_COMMAND} "$<TARGET_FILE_NAME:${target}>")
  endif()
endfunction()

# tessaly_install_command(<name> <file in the program folder>): bin/<name> links to it.
function(tessaly_install_command name file)
  file(RELATIVE_PATH up "/${TESSALY_INSTALL_BIN_DIR}" "/${TESSALY_INSTALL_PROGRAM_DIR}")
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_BIN_DIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/${name}\")
    message(STATUS \"Installing: \${bin}/${name} -> ${up}/${file}\")
    file(CREATE_LINK \"${up}/${file}\" \"\${bin}/${name}\" SYMBOLIC)")
endfunction()

# tessaly_install_libraries(<target>...): shared libraries and modules into the program folder.
function(tessaly_install_libraries)
  install(TARGETS ${ARGN} LIBRARY DESTINATION ${TESSALY_INSTALL_PROGRAM_DIR})
endfunction()

# tessaly_install_helper_link(<folder> <file>): <folder>/<file> in the program folder links to the
# program folder's <file>, so that a program installed in a subfolder finds that helper beside
# itself as every program does.
function(tessaly_install_helper_link folder file)
  file(RELATIVE_PATH up "/${TESSALY_INSTALL_PROGRAM_DIR}/${folder}" "/${TESSALY_INSTALL_PROGRAM_DIR}")
  string(REGEX REPLACE "/$" "" up "${up}")
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_PROGRAM_DIR}/${folder}\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(REMOVE \"\${dir}/${file}\")
    message(STATUS \"Installing: \${dir}/${file} -> ${up}/${file}\")
    file(CREATE_LINK \"${up}/${file}\" \"\${dir}/${file}\" SYMBOLIC)")
endfunction()

# The executable targets defined in `dir` and the folders below it.
function(_tessaly_executables dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tessaly_executables("${sub}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tessaly_mark_build_tree([<extra folder>...]): writes the file "tessaly-build-tree" beside every
# program of the build (and into each extra folder a program is copied to). It names where the
# build put what an installed program finds beside itself: the modules, the helper programs, the
# viewer and the DTDs. Programs read it (plat::sys::buildTreePath) only beside themselves, and an
# install never copies it, so no installed file holds a path of the build.
function(tessaly_mark_build_tree)
  set(content "lib=${PROJECT_BINARY_DIR}/lib\ndtd=${PROJECT_SOURCE_DIR}/bundle/dtd\n")
  foreach(entry IN ITEMS docview-layout=tessaly-docview-layout pdf-check=tessaly-pdf-check viewer=Folvia)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 target)
    if(TARGET ${target})
      string(APPEND content "${name}=$<TARGET_FILE:${target}>\n")
    endif()
  endforeach()
  # Each folder once: the folders programs are built into, and the extra ones.
  _tessaly_executables("${PROJECT_SOURCE_DIR}" programs)
  set(folders ${ARGN})
  foreach(program IN LISTS programs)
    get_target_property(folder ${program} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
      get_target_property(folder ${program} BINARY_DIR)
    endif()
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    file(GENERATE OUTPUT "${folder}/tessaly-build-tree" CONTENT "${content}")
  endforeach()
endfunction()
