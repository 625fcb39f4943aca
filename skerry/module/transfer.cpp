// The transfer list and the copy engine: the progress window's timer copies
// the current file 64 KiB per tick, adds each finished track to the target
// database and writes that database when the transfer ends.
#include "connect.h"
#include "skerry.h"
#include "system_root.h"
#include "transfer_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libintl.h>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Texts copied onto each new target track. Every other text of the source track is left unset on
// the copy.
const int copied_texts[] = {IPOD_TITLE,   IPOD_ALBUM,     IPOD_ARTIST,   IPOD_GENRE,
                            IPOD_FILETYPE, IPOD_EQSETTING, IPOD_COMMENT,  IPOD_CATEGORY,
                            IPOD_COMPOSER, IPOD_GROUPING,  IPOD_DESCRIPTION};

// Frees every owned string and the track handle. File items may lack a track, a location or a
// destination, so each field is checked for null.
void free_item(transfer_item *item)
{
    if (item->source_path)
        ipod_string_free(item->source_path);
    if (item->destination_path)
        ipod_string_free(item->destination_path);
    if (item->location)
        ipod_string_free(item->location);
    if (item->track)
        ipod_track_free(item->track);
    ipod_memory_free(item);
}

// Appends at the tail, so files are copied in the order they were added. The totals use the size
// known when the item is added; start_file later replaces it with the size on disk.
void append_item(transfer_item *item)
{
    transfer_state &t = transfer();
    if (t.trans_list_tail)
        t.trans_list_tail->next = item;
    else
        t.trans_list_head = item;
    t.trans_list_tail = item;
    t.total_files++;
    t.total_bytes += item->size;
}

// Zero-fills the item so every pointer starts null, which free_item and start_file rely on. A null
// result makes the callers drop the entry.
transfer_item *new_item(void)
{
    void *p = ipod_memory_alloc(sizeof(transfer_item));
    if (p)
        std::memset(p, 0, sizeof(transfer_item));
    return static_cast<transfer_item *>(p);
}

// The folder a database was opened on.
std::string root_of(ipod_t ipod)
{
    // Any other database, or null, gives an empty root. choose_destination treats an empty root as
    // a missing destination, and resolves_inside fails on it.
    if (ipod && ipod == local_ipod)
        return system_path(LOCAL_ROOT);
    if (ipod && ipod == remote_ipod)
        return system_path(RIP_MOUNT_POINT);
    return "";
}

// The extension of the path's file name, ".mp3" when it has none.
std::string extension_of(const char *path)
{
    // The search starts after the last slash, so a dot in a folder name is never taken.
    // "/x.d/song" has no extension and gets ".mp3"; "/a/b.ogg" keeps ".ogg".
    const char *name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char *dot = std::strrchr(name, '.');
    return dot ? dot : ".mp3";
}

void close_fd(int &fd)
{
    // fd is set to -1 afterwards, so a second call does nothing. finish_transfer relies on dstFile
    // < 0 to tell whether an unfinished destination is still open.
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Writes until every byte is out. EINTR is retried; a zero count or any other error returns false,
// for example when a file size limit cuts a write short and the next write fails.
bool write_all(int fd, const unsigned char *data, size_t count)
{
    while (count > 0) {
        ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= size_t(n);
    }
    return true;
}

// True when the path lies inside the root once links are resolved (for a
// file still to be made, its folder): a folder used as a device may hold
// links out of it, and the database's locations are anybody's.
bool resolves_inside(const std::string &root, const std::string &path, bool file_exists)
{
    // For a file still to be made, its folder is resolved instead. A path with no slash resolves
    // as ".".
    std::string target = path;
    if (!file_exists) {
        size_t slash = target.rfind('/');
        target = slash == std::string::npos ? "." : target.substr(0, slash);
    }
    char *real_root = realpath(root.c_str(), nullptr);
    char *real_target = realpath(target.c_str(), nullptr);
    // The resolved target must start with the resolved root followed by '/'. "/r/ipod2" is
    // therefore not inside "/r/ipod", and the root itself does not count. If either path fails to
    // resolve, the result is false.
    bool inside = real_root && real_target &&
                  std::strncmp(real_target, real_root, std::strlen(real_root)) == 0 &&
                  real_target[std::strlen(real_root)] == '/';
    std::free(real_root);
    std::free(real_target);
    return inside;
}

// Gives a track its place on the target.  False (reported) when the place
// cannot be named within the room for a path.
bool choose_destination(transfer_item *item)
{
    transfer_state &t = transfer();
    std::string root = root_of(t.trans_list_dst_ipod);
    // The library picks an unused location with the source's extension. The location is stored on
    // the item even when this function fails, and free_item releases it later.
    item->location = ipod_unique_track_location_wrapper(t.trans_list_dst_ipod,
                                                        extension_of(item->source_path).c_str());
    // Returning true here lets start_file report "No destination filename given!".
    if (!item->location || root.empty())
        return true; // reported as a missing destination
    std::string path = root + item->location;
    // Only characters after the root are converted, so a colon in the root stays. For example,
    // root "/r/mnt" plus ":iPod_Control:Music:F00:a.mp3" gives
    // "/r/mnt/iPod_Control/Music/F00/a.mp3".
    for (size_t i = root.size(); i < path.size(); ++i)
        if (path[i] == ':')
            path[i] = '/';
    // A cut path would name another file: fail this one instead.
    if (path.size() > TRANSFER_PATH_MAX) {
        pz_error("Destination path too long: %s\n", path.c_str());
        return false;
    }
    item->destination_path = ipod_string_new_from(path.c_str());
    return true;
}

// Opens the current item's files.  False (reported) when it cannot start.
bool start_file(transfer_item *item)
{
    transfer_state &t = transfer();
    // The checks run in order, and each failure reports once and returns false: the source exists,
    // a destination is found for tracks, the destination length is within the limit, tracks stay
    // inside their device folders, and both files open.
    std::printf("Starting next file: %s\n", item->source_path);
    std::fflush(stdout);
    struct stat st;
    if (stat(item->source_path, &st) != 0) {
        pz_error("Cannot stat %s\n", item->source_path);
        return false;
    }
    // File items come with their destination, so only track items choose one here.
    if (item->track && !item->destination_path && !choose_destination(item))
        return false;
    if (!item->destination_path) {
        pz_error("No destination filename given!\n");
        return false;
    }
    if (std::strlen(item->destination_path) > TRANSFER_PATH_MAX) {
        pz_error("Destination path too long: %s\n", item->destination_path);
        return false;
    }
    // Only tracks get the containment check, since plain files name their own paths.
    if (item->track && (!resolves_inside(root_of(t.trans_list_src_ipod), item->source_path, true) ||
                        !resolves_inside(root_of(t.trans_list_dst_ipod), item->destination_path, false))) {
        pz_error("Not copied, leads out of its iPod: %s\n", item->source_path);
        return false;
    }
    // For tracks, O_NOFOLLOW refuses a final link component. The fstat on the open descriptor
    // replaces the earlier stat, so the size is that of the file actually opened.
    t.srcFile = open(item->source_path, O_RDONLY | (item->track ? O_NOFOLLOW : 0));
    if (t.srcFile < 0 || fstat(t.srcFile, &st) != 0) {
        close_fd(t.srcFile);
        pz_error("Could not open %s for reading\n", item->source_path);
        return false;
    }
    // O_TRUNC empties a destination that already exists, so no old bytes remain past the copy.
    t.dstFile = open(item->destination_path, O_WRONLY | O_CREAT | O_TRUNC | (item->track ? O_NOFOLLOW : 0), 0644);
    if (t.dstFile < 0) {
        close_fd(t.srcFile);
        pz_error("Could not open %s for writing\n", item->destination_path);
        return false;
    }
    // The file as it is now is what gets copied, whatever the database says
    // (another program may have rewritten its tags).
    const uint32_t size = st.st_size > UINT32_MAX ? UINT32_MAX : uint32_t(st.st_size);
    // The total swaps the added size for the disk size. With a database size of 5000 and a file of
    // 200000 bytes, the total grows by 195000.
    t.total_bytes = t.total_bytes - item->size + size;
    item->size = size;
    return true;
}

// A new target track with the source's texts and numbers at the copied
// file's place.
bool add_target_track(transfer_item *item)
{
    transfer_state &t = transfer();
    // The new track's texts, attributes from both ranges, disk size and location all come from the
    // item. dst_ipod_dirty makes finish_transfer write the target database.
    ipod_track_t track = ipod_track_add(t.trans_list_dst_ipod);
    if (!track) {
        pz_error("Unable to add track to the target database!\n");
        return false;
    }
    // One string is reused across every tag: each get_text call is handed the current string and
    // its result replaces it. A null result is written as "".
    ipod_string text = ipod_string_new();
    for (int tag : copied_texts) {
        text = ipod_track_get_text(item->track, tag, text); // empty when absent
        ipod_track_set_text(track, tag, text ? text : "");
    }
    if (text)
        ipod_string_free(text);
    for (int attribute = IPOD_TRACK_VISIBLE; attribute <= IPOD_TRACK_BOOKMARK_TIME; ++attribute)
        ipod_track_set_attribute(track, attribute, ipod_track_get_attribute(item->track, attribute));
    for (int attribute = IPOD_TRACK_CHECKED; attribute <= IPOD_TRACK_SAMPLE_COUNT; ++attribute)
        ipod_track_set_attribute(track, attribute, ipod_track_get_attribute(item->track, attribute));
    // The size is the disk size set in start_file, not the source database's value.
    ipod_track_set_attribute(track, IPOD_TRACK_SIZE, item->size);
    ipod_track_set_text(track, IPOD_LOCATION, item->location);
    ipod_track_free(track);
    t.dst_ipod_dirty = 1;
    return true;
}

// The current file is copied whole: close it, record it, go on.
bool complete_file(void)
{
    transfer_state &t = transfer();
    transfer_item *item = t.cur_file;
    close_fd(t.srcFile);
    // dstFile is set to -1 before closing, so finish_transfer will not close or delete this file.
    // This function deletes it itself on failure.
    int fd = t.dstFile;
    t.dstFile = -1;
    // close can report a write that failed late. The file is then deleted, since it has no entry.
    if (close(fd) != 0) {
        pz_error("Could not write %s\n", item->destination_path);
        unlink(item->destination_path);
        return false;
    }
    // A copied track whose database entry cannot be added is deleted, so no file is left without
    // an entry.
    if (item->track && !add_target_track(item)) {
        unlink(item->destination_path);
        return false;
    }
    // The next file is opened on the following tick, because srcFile is now -1.
    t.total_files_transferred++;
    t.file_bytes_transferred = 0;
    t.cur_file = item->next;
    return true;
}

// The end of a transfer, completed, failed or aborted.
void finish_transfer(void)
{
    transfer_state &t = transfer();
    // The running flag makes every later call do nothing, so each failure path, an abort and the
    // window's destroy hook can all call this.
    if (!t.running)
        return;
    t.running = false;
    std::printf("Transfer finished!\n");
    std::fflush(stdout);
    std::free(t.transfer_buffer);
    t.transfer_buffer = nullptr;
    close_fd(t.srcFile);
    if (t.dstFile >= 0) {
        // The unfinished file has no database entry: nobody could see it.
        close_fd(t.dstFile);
        if (t.cur_file && t.cur_file->destination_path)
            unlink(t.cur_file->destination_path);
    }
    // The target database is written only when a track was added. A transfer to the local database
    // also raises the flag that mpd_is_dirty reads.
    if (t.dst_ipod_dirty) {
        if (ipod_flush(t.trans_list_dst_ipod) != 0)
            pz_error("Unable to write the target iTunesDB!\n");
        if (t.trans_list_dst_ipod == local_ipod)
            mpd_make_dirty();
        t.dst_ipod_dirty = 0;
    }
    // The status goes back to mounted only if it still reads transferring, so a status set
    // elsewhere in the meantime is kept.
    if (rip_status == RIP_TRANSFERRING)
        rip_status = RIP_MOUNTED;
    if (t.transfer_widget) {
        // The timer is stopped and the window redrawn to show that the transfer has ended.
        ttk_widget_set_timer(t.transfer_widget, 0);
        ttk_widget_set_dirty(t.transfer_widget);
    }
}

// The shell frees the window: a transfer still running ends first.
void forget_transfer_widget(TWidget *widget)
{
    // Runs as the widget's destroy hook. It acts only for the widget this state tracks, and clears
    // the pointers so that finish_transfer never touches a freed widget.
    transfer_state &t = transfer();
    if (t.transfer_widget != widget)
        return;
    finish_transfer();
    t.transfer_widget = nullptr;
    t.transfer_window = nullptr;
}

} // namespace

transfer_state &transfer(void)
{
    // A single state shared by every function here, created on first use.
    static transfer_state state;
    return state;
}

extern "C" {

int transfer_running(void)
{
    return transfer().running;
}

void transfer_list_reset(ipod_t source, ipod_t destination)
{
    transfer_state &t = transfer();
    std::printf("Resetting transfer list.\n");
    std::fflush(stdout);
    // Ends any running transfer before the items are freed: it closes the files, writes the
    // database if needed and deletes a partly written file.
    finish_transfer(); // the items must not be freed under a running copy
    while (transfer_item *item = t.trans_list_head) {
        t.trans_list_head = item->next;
        free_item(item);
    }
    t.trans_list_tail = nullptr;
    t.cur_file = nullptr;
    // Both databases may be null for a list of plain files.
    t.trans_list_src_ipod = source;
    t.trans_list_dst_ipod = destination;
    t.total_files = 0;
    t.total_bytes = 0;
    t.total_files_transferred = 0;
    t.total_bytes_transferred = 0;
    t.file_bytes_transferred = 0;
}

void transfer_list_add_track(uint32_t id)
{
    transfer_state &t = transfer();
    // The track is looked up by id in the source database. The item keeps the track handle and
    // frees it in free_item.
    ipod_track_t track = ipod_track_get_by_track_id(t.trans_list_src_ipod, id);
    if (!track) {
        pz_error("Unable to find source track (ID=%i)\n", int(id));
        return;
    }
    transfer_item *item = new_item();
    if (!item) {
        ipod_track_free(track);
        return;
    }
    item->source_path = ipod_track_get_text(track, IPOD_FULL_PATH, nullptr);
    // This is the database's size. start_file replaces it with the size on disk.
    item->size = ipod_track_get_attribute(track, IPOD_TRACK_SIZE);
    item->track = track;
    append_item(item);
}

void transfer_list_add_file(const char *source_path, const char *destination_path, uint32_t size)
{
    transfer_item *item = new_item();
    if (!item)
        return;
    item->source_path = ipod_string_new_from(source_path);
    // With no track, start_file skips the destination choice and the containment check, and opens
    // without O_NOFOLLOW. A null destination fails with "No destination filename given!".
    item->destination_path = destination_path ? ipod_string_new_from(destination_path) : nullptr;
    item->size = size;
    append_item(item);
}

TWindow *new_transfer_window(void)
{
    transfer_state &t = transfer();
    TWindow *win = pz_new_window(dcgettext(nullptr, "Transferring File", LC_MESSAGES), 0);
    TWidget *widget = pz_add_widget(win, draw_transfer_widget, transfer_widget_event);
    widget->timer = transfer_copy_step;
    widget->destroy = forget_transfer_widget;
    t.transfer_window = win;
    t.transfer_widget = widget;
    // Copying starts at the list's head. The list totals are kept, and only the progress counters
    // are zeroed.
    t.cur_file = t.trans_list_head;
    t.file_bytes_transferred = 0;
    t.total_files_transferred = 0;
    t.total_bytes_transferred = 0;
    t.dst_ipod_dirty = 0;
    t.transfer_buffer = static_cast<unsigned char *>(std::malloc(TRANSFER_BUFFER_SIZE));
    // If the buffer cannot be allocated, the window still opens, but the transfer is not running
    // and no timer is set.
    if (!t.transfer_buffer) {
        pz_error("Unable to alloc transfer buffer!\n");
        return pz_finish_window(win);
    }
    t.running = true;
    rip_status = RIP_TRANSFERRING;
    // A 1 ms timer gives one copy step per tick.
    ttk_widget_set_timer(widget, 1);
    return pz_finish_window(win);
}

int transfer_copy_step(TWidget *widget)
{
    transfer_state &t = transfer();
    if (!t.running)
        return 0;
    transfer_item *item = t.cur_file;
    if (!item) {
        finish_transfer();
        return 0;
    }
    // A file is opened on the first tick and on each tick after one completes. Opening a file and
    // reading its first block happen in the same tick.
    if (t.srcFile < 0 && !start_file(item)) {
        finish_transfer();
        return 0;
    }
    // Never more than the file held when it was opened.
    const uint64_t left = item->size - t.file_bytes_transferred;
    const size_t want = left < TRANSFER_BUFFER_SIZE ? size_t(left) : TRANSFER_BUFFER_SIZE;
    ssize_t got;
    // A file of 0 bytes asks for 0 and gets 0, which ends the transfer as "Zero bytes read!". A
    // file that shrank after it was opened also reaches 0 before left does.
    do
        got = want ? read(t.srcFile, t.transfer_buffer, want) : 0;
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        pz_error("Could not read %s\n", item->source_path);
        finish_transfer();
        return 0;
    }
    if (got == 0) {
        pz_error("Zero bytes read!\n");
        finish_transfer();
        return 0;
    }
    if (!write_all(t.dstFile, t.transfer_buffer, size_t(got))) {
        pz_error("bytesRead != bytesWritten!\n");
        finish_transfer();
        return 0;
    }
    t.file_bytes_transferred += uint64_t(got);
    t.total_bytes_transferred += uint64_t(got);
    ttk_widget_set_dirty(widget);
    // A file is complete only when the copied count equals its disk size. A short read simply
    // continues on the next tick.
    if (t.file_bytes_transferred == item->size && !complete_file()) {
        finish_transfer();
        return 0;
    }
    if (!t.cur_file)
        finish_transfer();
    return 0;
}

int transfer_widget_event(TWidget *widget, int event, int button, int)
{
    // Only the release of the Menu button is handled.
    if (event != PZ_EVENT_BUTTON_UP || button != PZ_BUTTON_MENU)
        return 0;
    if (transfer().running) {
        // Answer 1, "Yes", aborts the transfer. Either way the window stays open and is redrawn.
        if (pz_dialog("Alert!", "Really abort transfer?", 2, 0, "No", "Yes") == 1)
            finish_transfer();
        ttk_widget_set_dirty(widget);
        return 0;
    }
    // The list is reset before the window closes, so the destroy hook finds no running transfer.
    transfer_list_reset(nullptr, nullptr);
    pz_close_window(widget->win);
    return 0;
}

void abort_transfer(void)
{
    // Does nothing when no transfer is running.
    finish_transfer();
}

} // extern "C"
