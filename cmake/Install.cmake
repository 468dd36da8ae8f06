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
