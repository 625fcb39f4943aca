# The Qt part of the desktop program: controls, the main window, the Qt
# dialogs, the program file and its application folder.
find_package(Qt6 REQUIRED COMPONENTS Widgets Multimedia)
set(CMAKE_AUTOMOC ON)

include(pluginhost/pluginhost.cmake)

add_library(corvina_gui STATIC
  controls/status_bar.cpp controls/status_bar.h
  controls/tab_button.cpp controls/tab_button.h
  controls/tab_button_menu.cpp controls/tab_button_menu.h
  controls/tab_button2.cpp controls/tab_button2.h
  controls/tab_menu.cpp controls/tab_menu.h
  controls/uc_firefox_wait.cpp controls/uc_firefox_wait.h
  controls/xp_progress_bar.cpp controls/xp_progress_bar.h
  device/device_properties.cpp device/device_properties.h
  platform/qt_media_player.cpp
  platform/qt_platform.cpp
  music/qt_music_page.cpp music/qt_music_page.h
  music/qt_song_list.cpp
  music/song_info_panel.cpp music/song_info_panel.h
  window/frm_main.cpp window/frm_main.h
  window/frm_main_actions.cpp
  window/frm_main_bootloader_page.cpp
  window/frm_main_columns.cpp
  window/frm_main_language.cpp
  window/frm_main_layout.cpp
  window/frm_main_other_pages.cpp
  window/frm_main_plugins.cpp
  window/frm_main_window.cpp
  window/main_menu.cpp window/main_menu.h
  window/page_widgets.cpp window/page_widgets.h
  app/snapshots.cpp
  bootloader/loader_list.cpp bootloader/loader_list.h
  bootloader/qt_bootloader_view.cpp
  window/frm_main_bootloader_actions.cpp
  video/video_page.cpp video/video_page.h)
target_link_libraries(corvina_gui PUBLIC corvina_core corvina_pluginhost corvina_music Qt6::Widgets Qt6::Multimedia)

add_executable(Corvina app/main.cpp)
target_link_libraries(Corvina PRIVATE corvina_gui)
# The core library lies beside the program, wherever the folder is moved.
set_target_properties(Corvina PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${APP_DIR} BUILD_RPATH "$ORIGIN")
add_dependencies(Corvina corvina_sample_loaders)
# The application folder with the sub-folders the program expects.
add_custom_command(TARGET Corvina POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${APP_DIR}/Files ${APP_DIR}/plugins
          ${APP_DIR}/plugins/modules ${APP_DIR}/plugins/DecompressionFiles ${APP_DIR}/temp
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${APP_DIR}/README.md)

# A desktop entry that offers Corvina for .cfg files, which is how a file
# manager's "Open with" hands it the file as its argument. It starts the
# installed launcher; packaging/ installs it with the application folder.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME corvina.DesktopEntryIsValid
           COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_SOURCE_DIR}/app/corvina.desktop)
endif()

add_executable(corvina_ui_tests
  tests/controls_test.cpp
  tests/device_page_test.cpp
  tests/startup_test.cpp
  tests/main_window_test.cpp
  tests/qt_platform_test.cpp
  tests/music_page_test.cpp
  tests/dialog_contrast_test.cpp
  tests/ui_test_main.cpp
  bootloader/tests/bootloader_page_test.cpp)
target_link_libraries(corvina_ui_tests PRIVATE corvina_gui corvina_testing GTest::gtest)
# Tests that run the application folder's own tools find them here.
target_compile_definitions(corvina_ui_tests PRIVATE APP_BUILD_DIR="${APP_DIR}")
gtest_discover_tests(corvina_ui_tests TEST_PREFIX "corvina." PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
  DISCOVERY_MODE PRE_TEST)

include(loaderconfig/loaderconfig_gui.cmake)
