# Device-independent bitmaps and TIFF images read from memory through libtiff.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)

target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/DibApi.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TiffMemory.cpp)
# Public: callers read the handle of OpenTiffFromMemory with libtiff's own functions.
target_link_libraries(foundation PUBLIC Kelvra PkgConfig::LIBTIFF PRIVATE plat_fs)
list(APPEND FOUNDATION_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ImagingTest.cpp)
