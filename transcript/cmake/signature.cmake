# Transcript signatures: the page-range fingerprint, the asynchronous HTTP client, the notary
# service client and signature validation.
target_sources(transcript PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/KvoCertify.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KvoHttp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ScxHash.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SignServiceSettings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SignatureValidator.cpp)
target_link_libraries(transcript PRIVATE plat_net plat_sys Kelvra)

if(TARGET transcript_tests)
  target_sources(transcript_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/ScxHashTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/KvoCertifyTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/SignatureValidatorTest.cpp)
  target_link_libraries(transcript_tests PRIVATE plat_net_testserver)
endif()
