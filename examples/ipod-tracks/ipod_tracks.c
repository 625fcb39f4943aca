/* ipod-tracks: lists the tracks of an iPod folder and, given a music file,
   adds it first. Uses the skerry music database library as installed:

     cc ipod_tracks.c $(pkg-config --cflags --libs skerry-ipod) -o ipod-tracks
     ./ipod-tracks /media/ipod [song.mp3] */
#include <stdio.h>

#include <ipod.h>
#include <ipod_track_add.h>

/* Every track belongs to the master playlist, the first one. */
static int add_to_master_playlist(ipod_t ipod, ipod_track_t track) {
  ipod_playlist_t master = ipod_playlist_get_by_index(ipod, 0);
  if (!master) return -1;
  ipod_track_item_t item = ipod_track_item_add(master);
  if (item) {
    ipod_track_item_set_attribute(item, IPOD_TRACK_ITEM_TRACK_ID, ipod_track_get_attribute(track, IPOD_TRACK_ID));
    ipod_track_item_free(item);
  }
  ipod_playlist_free(master);
  return item ? 0 : -1;
}

static void print_track(ipod_track_t track) {
  ipod_string artist = ipod_track_get_text(track, IPOD_ARTIST, ipod_string_new());
  ipod_string title = ipod_track_get_text(track, IPOD_TITLE, ipod_string_new());
  uint32_t seconds = ipod_track_get_attribute(track, IPOD_TRACK_LENGTH) / 1000;
  printf("%5u  %s - %s (%u:%02u)\n", (unsigned)ipod_track_get_attribute(track, IPOD_TRACK_ID),
         artist ? artist : "", title ? title : "", (unsigned)(seconds / 60), (unsigned)(seconds % 60));
  ipod_string_free(artist);
  ipod_string_free(title);
}

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: ipod-tracks IPOD_FOLDER [MUSIC_FILE]\n");
    return 2;
  }
  ipod_t ipod = ipod_new(argv[1]);
  if (!ipod) {
    fprintf(stderr, "ipod-tracks: no music database readable in %s\n", argv[1]);
    return 1;
  }
  int status = 0;
  if (argc == 3) {
    ipod_track_t added = ipod_track_add_from(ipod, argv[2]);
    if (added && add_to_master_playlist(ipod, added) == 0 && ipod_flush(ipod) == 0) {
      printf("added:\n");
      print_track(added);
    } else {
      fprintf(stderr, "ipod-tracks: could not add %s\n", argv[2]);
      status = 1;
    }
    if (added) ipod_track_free(added);
  }
  uint32_t count = ipod_track_count(ipod);
  printf("%u tracks:\n", (unsigned)count);
  for (uint32_t i = 0; i < count; ++i) {
    ipod_track_t track = ipod_track_get_by_index(ipod, (int)i);
    print_track(track);
    ipod_track_free(track);
  }
  ipod_free(ipod);
  return status;
}
