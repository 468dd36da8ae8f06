# Settings and registry access, the TZFC core (strings, exceptions, locks, registry key), the
# event bus, the process runner, the MRU list, clipboard text, elapsed-time logging and the
# operating-system probes.
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ClipboardText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ElapsedTime.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EventDispatcher.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ExecProcess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KvoRegistry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KvoSettings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OsVersion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StringRegList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcException.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcIdent.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcRegKey.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcString.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcSync.cpp)
target_link_libraries(foundation PUBLIC Kelvra plat_reg PRIVATE plat_proc plat_clip plat_sys plat_text)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/EventBusTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ExecProcessTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/SettingsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/SmallServicesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/TzfcTest.cpp)
