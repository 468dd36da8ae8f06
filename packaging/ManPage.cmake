# cmake -DPROGRAM=<file> -DNAME=<command> -DSUMMARY=<text> -DVERSION=<version> -DOUTPUT=<file.1.gz>
#       -P ManPage.cmake
# Writes the manual page of a program from what its --help prints: the usage lines are the
# synopsis and the rest, as it is, the description. Compressed as a package keeps manual pages.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        QT_QPA_PLATFORM=offscreen "${PROGRAM}" --help
                RESULT_VARIABLE failed OUTPUT_VARIABLE help ERROR_VARIABLE said)
if(failed OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${failed}): ${said}")
endif()

# Text as roff prints it: a backslash as \e, and a line that roff would read as a request
# (beginning with '.' or ') kept as text.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Line by line (a line may hold ';', so the text is never made a CMake list).
set(synopsis "")
set(description "")
while(NOT help STREQUAL "")
  string(FIND "${help}" "\n" end)
  if(end EQUAL -1)
    set(line "${help}")
    set(help "")
  else()
    string(SUBSTRING "${help}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${help}" ${next} -1 help)
  endif()
  if(line MATCHES "^[Uu]sage: ")
    string(SUBSTRING "${line}" 7 -1 line)
    string(APPEND synopsis "${line}\n")
  else()
    string(APPEND description "${line}\n")
  endif()
endwhile()
roff_text("${synopsis}" synopsis)
roff_text("${description}" description)
string(TOUPPER "${NAME}" title)
file(WRITE "${OUTPUT}.roff"
  ".TH ${title} 1 \"\" \"tessaly ${VERSION}\" \"Tessaly transcript suite\"\n"
  ".SH NAME\n${NAME} \\- ${SUMMARY}\n"
  ".SH SYNOPSIS\n.nf\n${synopsis}.fi\n"
  ".SH DESCRIPTION\n.nf\n${description}.fi\n")
execute_process(COMMAND gzip -9nc "${OUTPUT}.roff" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${OUTPUT}.roff")
endif()
file(REMOVE "${OUTPUT}.roff")
