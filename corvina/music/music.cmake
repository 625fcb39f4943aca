# The music backup: tag and stream readers, the scan of the iPod's music
# folders, sorting, export and playback. No Qt: tested in every build.
add_library(corvina_music STATIC
  music/genres.cpp
  music/id3_text.cpp
  music/mdl_id3.cpp
  music/stream_info.cpp
  platform/read_only_file.cpp)
target_link_libraries(corvina_music PUBLIC corvina_core)


add_executable(corvina_music_tests
  music/tests/id3_test.cpp
  music/tests/stream_info_test.cpp)
target_link_libraries(corvina_music_tests PRIVATE corvina_music corvina_testing GTest::gtest_main)
gtest_discover_tests(corvina_music_tests TEST_PREFIX "corvina.music.")
