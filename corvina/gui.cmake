# The Qt part of the desktop program: controls, the main window, the Qt
# dialogs, the program file and its application folder.
find_package(Qt6 REQUIRED COMPONENTS Widgets Multimedia)
set(CMAKE_AUTOMOC ON)

include(pluginhost/pluginhost.cmake)

# The rooms' Qt parts, each over the rooms below it: the controls, the Qt
# platform (dialogs, event loop, media player), the subsystems' pages and
# adapters, the main window and the program's snapshots.
add_library(corvina_controls OBJECT
  controls/status_bar.cpp controls/status_bar.h
  controls/tab_button.cpp controls/tab_button.h
  controls/tab_button_menu.cpp controls/tab_button_menu.h
  controls/tab_button2.cpp controls/tab_button2.h
  controls/tab_menu.cpp controls/tab_menu.h
  controls/uc_firefox_wait.cpp controls/uc_firefox_wait.h
  controls/xp_progress_bar.cpp controls/xp_progress_bar.h)
corvina_room(corvina_controls controls)
target_link_libraries(corvina_controls PUBLIC Qt6::Widgets)

add_library(corvina_platform_qt OBJECT
  platform/qt_media_player.cpp
  platform/qt_platform.cpp)
target_link_libraries(corvina_platform_qt PUBLIC corvina_platform Qt6::Widgets Qt6::Multimedia)

add_library(corvina_device_qt OBJECT
  device/device_properties.cpp device/device_properties.h)
target_link_libraries(corvina_device_qt PUBLIC corvina_device corvina_controls)

add_library(corvina_bootloader_qt OBJECT
  bootloader/loader_list.cpp bootloader/loader_list.h
  bootloader/qt_bootloader_view.cpp)
target_link_libraries(corvina_bootloader_qt PUBLIC corvina_bootloader corvina_controls)

add_library(corvina_music_qt OBJECT
  music/qt_music_page.cpp music/qt_music_page.h
  music/qt_song_list.cpp
  music/song_info_panel.cpp music/song_info_panel.h)
target_link_libraries(corvina_music_qt PUBLIC corvina_music corvina_controls Qt6::Multimedia)

add_library(corvina_video_qt OBJECT
  video/video_page.cpp video/video_page.h)
target_link_libraries(corvina_video_qt PUBLIC corvina_video corvina_controls)

add_library(corvina_window OBJECT
  window/frm_main.cpp window/frm_main.h
  window/frm_main_actions.cpp
  window/frm_main_bootloader_actions.cpp
  window/frm_main_bootloader_page.cpp
  window/frm_main_columns.cpp
  window/frm_main_language.cpp
  window/frm_main_layout.cpp
  window/frm_main_other_pages.cpp
  window/frm_main_plugins.cpp
  window/frm_main_window.cpp
  window/main_menu.cpp window/main_menu.h
  window/page_widgets.cpp window/page_widgets.h)
corvina_room(corvina_window window)
target_link_libraries(corvina_window PUBLIC corvina_platform_qt corvina_device_qt corvina_bootloader_qt
  corvina_loaderconfig_qt corvina_music_qt corvina_pluginhost corvina_video_qt corvina_program corvina_controls)

add_library(corvina_app OBJECT app/snapshots.cpp)
corvina_room(corvina_app app)
target_link_libraries(corvina_app PUBLIC corvina_window)

# All of it in one library for the program and the window tests; the core's
# rooms come from the core.
add_library(corvina_gui STATIC)
target_link_libraries(corvina_gui PUBLIC corvina_controls corvina_platform_qt corvina_device_qt
  corvina_bootloader_qt corvina_loaderconfig_qt corvina_music corvina_music_qt corvina_pluginhost
  corvina_video_qt corvina_window corvina_app corvina_core)

add_executable(Corvina app/main.cpp)
target_link_libraries(Corvina PRIVATE corvina_gui corvina_udisks)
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
# The window tests' fixture, for the subsystems' window tests.
corvina_room(corvina_ui_tests tests)
gtest_discover_tests(corvina_ui_tests TEST_PREFIX "corvina." PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
  DISCOVERY_MODE PRE_TEST)

include(loaderconfig/loaderconfig_gui.cmake)

# The desktop disk service client (UDisks2 over QtDBus) and its tests.
add_subdirectory(platform/udisks)
