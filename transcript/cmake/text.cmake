# Points and ranges, the text of ranges, plain-text and RTF output, search context.
target_sources(transcript PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/SimpleFileWrapper.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TranscriptContext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TranscriptPhysicalLines.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TranscriptRange.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TranscriptRangeText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TranscriptTextHelpers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TranscriptTextWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TxRtfWriter.cpp)
target_link_libraries(transcript PRIVATE plat_sys)

if(TARGET transcript_tests)
  target_sources(transcript_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/RangeTextTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/TextHelpersTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/RtfExportTest.cpp)
endif()

# The drawing helpers need the window layer's device context; without it they are not built.
if(TARGET plat_gfx)
  add_subdirectory(ui)
endif()
