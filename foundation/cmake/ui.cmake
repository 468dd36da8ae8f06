# The window helpers are a library of their own (foundation_ui) so that the core stays free of Qt.
if(TESSALY_BUILD_UI)
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/ui ${CMAKE_CURRENT_BINARY_DIR}/ui)
endif()
