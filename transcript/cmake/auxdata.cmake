# The transcript's aux data (record, field tags, dates, print-setup blocks, stream) and the
# transcript writer. The aux data carries copies of its theme's print setups.
target_sources(transcript PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/AuxDataStream.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AuxStreamIO.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EncryptFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ExeDataFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PrintSetupBlocks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RawTXFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TXAuxData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TXAuxFields.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TXWriteFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TxOleDate.cpp)
target_link_libraries(transcript PUBLIC printstyles PRIVATE plat_fs Kelvra)

if(TARGET transcript_tests)
  target_sources(transcript_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/auxdata/AuxDataTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/auxdata/AuxStreamBuilder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/auxdata/AuxStreamTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/auxdata/TranscriptWriterTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/auxdata/TxOleDateTest.cpp)
endif()
