# File names, the error record, files, folders, temporary files and folders, folder copy,
# text helpers, image types and GUID text.
set(XERR_TEXTS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/res/XErrTexts.txt)
set(XERR_TEXTS_CPP ${CMAKE_CURRENT_BINARY_DIR}/XErrTexts.cpp)
add_custom_command(
  OUTPUT ${XERR_TEXTS_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${XERR_TEXTS_SOURCE} -DOUTPUT=${XERR_TEXTS_CPP}
          -DSYMBOL=kXErrTexts -P ${CMAKE_CURRENT_SOURCE_DIR}/res/EmbedFile.cmake
  DEPENDS ${XERR_TEXTS_SOURCE} ${CMAKE_CURRENT_SOURCE_DIR}/res/EmbedFile.cmake
  COMMENT "Embedding the XERR_ error texts")

target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/GuidText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ImageTypes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StdFolderCopy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StdFolderFileList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StdFolders.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TempFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TempFolder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextHelpers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XDirectory.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XErrHandler.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XFileErrObj.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XFileName.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XFileSys.cpp
  ${XERR_TEXTS_CPP})
target_link_libraries(foundation PUBLIC Kelvra plat_sys PRIVATE plat_fs plat_proc plat_text)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/DirectoryTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ErrHandlerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FileNameTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FileTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/TextHelpersTest.cpp)
