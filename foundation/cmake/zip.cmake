# The zip engine over zlib, zip temporary folders, the entry stream and the entry XML document.
find_package(ZLIB REQUIRED)
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ZipStream.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ZipTempDir.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ZipXmlDoc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ZlibEngine.cpp)
target_link_libraries(foundation PUBLIC Kelvra plat_reg PRIVATE ZLIB::ZLIB plat_fs plat_text)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ZipTest.cpp)
