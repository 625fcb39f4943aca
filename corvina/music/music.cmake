# The music backup: tag and stream readers, the scan of the iPod's music
# folders, sorting, export and playback. No Qt: tested in every build.
add_library(corvina_music OBJECT
  music/export_songs.cpp
  music/genres.cpp
  music/id3_text.cpp
  music/list_sort.cpp
  music/load_ipod_music.cpp
  music/mdl_id3.cpp
  music/music_window.cpp
  music/song_info.cpp
  music/song_list.cpp
  music/song_player.cpp
  music/stream_info.cpp
  music/tag_bytes.cpp)
corvina_room(corvina_music music)
# Its own objects join whatever links it; the core's come from the core.
target_link_libraries(corvina_music PUBLIC corvina_program $<LINK_ONLY:corvina_core>)

# Prints what the tag and stream readers make of audio files.
add_executable(corvina-taginfo music/taginfo_main.cpp)
target_link_libraries(corvina-taginfo PRIVATE corvina_music)

add_executable(corvina_music_tests
  music/tests/export_test.cpp
  music/tests/id3_test.cpp
  music/tests/scan_test.cpp
  music/tests/song_list_test.cpp
  music/tests/song_player_test.cpp
  music/tests/stream_info_test.cpp
  music/tests/taginfo_test.cpp)
target_link_libraries(corvina_music_tests PRIVATE corvina_music corvina_testing GTest::gtest_main)
target_compile_definitions(corvina_music_tests PRIVATE TAGINFO_PATH="$<TARGET_FILE:corvina-taginfo>")
add_dependencies(corvina_music_tests corvina-taginfo)
gtest_discover_tests(corvina_music_tests TEST_PREFIX "corvina.music.")
