# Log start-up from the XML log configuration, the proxy configuration lookup, the date
# text and small text helpers.
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/Date.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProxyLookup.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StringHelpers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VXLogInit.cpp)
target_link_libraries(foundation PUBLIC Kelvra plat_reg PRIVATE plat_fs plat_sys plat_xml)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/LogStartupTest.cpp)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ProxyLookupTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/SmallHelpersTest.cpp)
