# The plug-in host: Qt side of the plug-ins (menu, package list, buttons),
# package installation, the start script and the special options.
add_library(corvina_pluginhost OBJECT
  pluginhost/main_window_object.cpp pluginhost/main_window_object.h
  pluginhost/packages.cpp pluginhost/packages.h
  pluginhost/plugin_host.cpp pluginhost/plugin_host.h
  pluginhost/special_options.cpp pluginhost/special_options.h
  pluginhost/start_script.cpp pluginhost/start_script.h)
corvina_room(corvina_pluginhost pluginhost)
target_link_libraries(corvina_pluginhost PUBLIC corvina_program corvina_automation Qt6::Widgets)

# One library, copied under several names by the tests: each name is a
# different test plug-in.
add_library(corvina_test_plugin MODULE pluginhost/tests/test_plugin.cpp)
target_link_libraries(corvina_test_plugin PRIVATE corvina_automation)
set_target_properties(corvina_test_plugin PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME TestPlugin
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test_plugins)

add_executable(corvina_pluginhost_tests pluginhost/tests/plugin_host_test.cpp tests/ui_test_main.cpp)
target_include_directories(corvina_pluginhost_tests PRIVATE tests)
target_link_libraries(corvina_pluginhost_tests PRIVATE corvina_gui corvina_testing GTest::gtest)
target_compile_definitions(corvina_pluginhost_tests PRIVATE TEST_PLUGIN="$<TARGET_FILE:corvina_test_plugin>")
add_dependencies(corvina_pluginhost_tests corvina_test_plugin)
gtest_discover_tests(corvina_pluginhost_tests TEST_PREFIX "corvina." PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
  DISCOVERY_MODE PRE_TEST)
