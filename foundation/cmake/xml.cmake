# The XML document wrapper and its node classes over plat::xml.
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/XMLDoc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XmlNode.cpp)
target_link_libraries(foundation PUBLIC plat_xml Kelvra PRIVATE plat_fs plat_text)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/XMLDocTest.cpp)
