# The loader.cfg editor's windows: the boot-menu preview control, the editor
# page's wiring and the colour picker; their tests run with the other
# window tests.
add_library(corvina_loaderconfig_qt OBJECT
  loaderconfig/color_box.cpp loaderconfig/color_box.h
  loaderconfig/color_box_parts.cpp loaderconfig/color_box_parts.h
  loaderconfig/loader_config_page.cpp loaderconfig/loader_config_page.h
  loaderconfig/loader_preview.cpp loaderconfig/loader_preview.h)
target_link_libraries(corvina_loaderconfig_qt PUBLIC corvina_loaderconfig corvina_controls)

target_sources(corvina_ui_tests PRIVATE
  loaderconfig/tests/color_box_test.cpp
  loaderconfig/tests/loader_config_page_test.cpp)
