# Whole-program tests of vorda; included by this folder's CMakeLists.txt.
if(TARGET vorda)
  file(GLOB vorda_e2e_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/vorda*_e2e.cpp)
  add_executable(vorda_e2e ${vorda_e2e_srcs})
  target_compile_options(vorda_e2e PRIVATE ${VORDA_WARNINGS})
  target_compile_definitions(vorda_e2e PRIVATE VORDA_PATH="$<TARGET_FILE:vorda>")
  target_link_libraries(vorda_e2e PRIVATE GTest::gtest GTest::gtest_main)
  add_dependencies(vorda_e2e vorda)
  gtest_discover_tests(vorda_e2e DISCOVERY_TIMEOUT 60)
endif()
if(TARGET vorda_e2e)
  # The batch tests render the sample pairs over the sample database and check
  # the pages against SQL on the same files.
  target_compile_definitions(vorda_e2e PRIVATE SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples"
                                               SAMPLE_DB="${CMAKE_BINARY_DIR}/samples/db")
  target_link_libraries(vorda_e2e PRIVATE SQLite::SQLite3)
  if(TARGET sampledb)
    add_dependencies(vorda_e2e sampledb)
  endif()
endif()
