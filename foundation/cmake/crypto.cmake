# Byte buffer with Base64 and hex, Blowfish, RIPEMD-160, SHA-1 and the TZFC encoders.
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/BinData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BlowfishClient.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BlowfishCore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Ripemd160.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Sha1.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcBlowfish.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TzfcEncoders.cpp)
target_link_libraries(foundation PUBLIC Kelvra PRIVATE plat_fs)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/CryptoTest.cpp)
