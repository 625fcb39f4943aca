# The boot-loader workflows' sample loader images and tests. The workflows
# themselves are part of corvina_core.

add_executable(make-sample-loaders ${CMAKE_CURRENT_LIST_DIR}/tools/make_sample_loaders.cpp)
set(SAMPLE_LOADERS loader1.bin loader2.3.bin loader2.4.bin loader2.5.bin)
list(TRANSFORM SAMPLE_LOADERS PREPEND ${APP_DIR}/Files/)
add_custom_command(OUTPUT ${SAMPLE_LOADERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${APP_DIR}/Files
  COMMAND make-sample-loaders ${APP_DIR}/Files
  DEPENDS make-sample-loaders
  COMMENT "Sample loader images in the application's Files folder")
add_custom_target(corvina_sample_loaders ALL DEPENDS ${SAMPLE_LOADERS})

add_executable(corvina_bootloader_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/bootloader_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/install_loader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/partition_images_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/kill_bootpartition_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tool_outcome_test.cpp)
target_link_libraries(corvina_bootloader_tests PRIVATE corvina_testing GTest::gtest_main)
gtest_discover_tests(corvina_bootloader_tests TEST_PREFIX "corvina.")

# End to end on a disk image, with the project's partition tool and tarnwick.
if("ipodpatcher" IN_LIST PARTS AND "tarnwick" IN_LIST PARTS)
  add_executable(corvina_bootloader_disk_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/bootloader_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/workflows_on_disk_test.cpp)
  target_link_libraries(corvina_bootloader_disk_tests PRIVATE corvina_testing tarnwick_sample GTest::gtest_main)
  target_compile_definitions(corvina_bootloader_disk_tests PRIVATE
    IPODPATCHER_PATH="$<TARGET_FILE:ipodpatcher>" TARNWICK_PATH="$<TARGET_FILE:tarnwick>")
  add_dependencies(corvina_bootloader_disk_tests ipodpatcher tarnwick)
  gtest_discover_tests(corvina_bootloader_disk_tests TEST_PREFIX "corvina.")
endif()
