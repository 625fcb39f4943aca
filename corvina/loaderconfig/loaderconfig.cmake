# The loader.cfg file, editor logic, boot-menu preview state and colour
# arithmetic need no Qt and are tested in every build; the preview control,
# the editor page and the colour picker window join the Qt library.
add_library(corvina_loaderconfig OBJECT
  loaderconfig/color_values.cpp
  loaderconfig/loader_editor.cpp
  loaderconfig/loader_setup.cpp
  loaderconfig/number_text.cpp
  loaderconfig/preview_model.cpp)
corvina_room(corvina_loaderconfig loaderconfig)
# The loader setup looks for the iPod's drive.
target_link_libraries(corvina_loaderconfig PUBLIC corvina_device corvina_program)

add_executable(corvina_loaderconfig_tests
  loaderconfig/tests/color_values_test.cpp
  loaderconfig/tests/loader_editor_test.cpp
  loaderconfig/tests/loader_setup_test.cpp
  loaderconfig/tests/preview_model_test.cpp
  program/tests/check_commands_test.cpp)
target_link_libraries(corvina_loaderconfig_tests PRIVATE corvina_testing GTest::gtest_main)
gtest_discover_tests(corvina_loaderconfig_tests TEST_PREFIX "corvina.")
