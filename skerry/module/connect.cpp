// The connection manager: reads the kernel's bus and mount tables, starts
// the mount, unmount and driver commands, and moves rip_status.
#include "connect.h"

#include "child_process.h"
#include "skerry.h"
#include "system_root.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {

// Returns 1 when a line of the lsmod listing begins with name, 0 when none does, and -1 when the
// pipe, the fork or the stream fails. The match is on a prefix only, so "sbp" matches a line for
// "sbp2"; a null name reads the whole listing and returns 0.
int check_kernel_module(const char *name)
{
    const std::string lsmod = system_path("/bin/lsmod");
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    pid_t pid = vfork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // The child's stdout becomes the pipe's write end; both original descriptors are closed so
        // only lsmod holds the writer.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const char *argv[] = {"/bin/lsmod", nullptr};
        execv(lsmod.c_str(), const_cast<char *const *>(argv));
        // If exec fails the child writes nothing, so the parent reads end of file and returns 0.
        _exit(127);
    }
    // The parent drops its write end, or getline would never see end of file after lsmod exits.
    close(fds[1]);
    FILE *out = fdopen(fds[0], "r");
    if (!out) {
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    const size_t length = name ? std::strlen(name) : 0;
    char *line = nullptr;
    size_t room = 0;
    int found = 0;
    bool header = true;
    while (getline(&line, &room, out) != -1) {
        if (header) {
            header = false; // the column titles
            continue;
        }
        if (name && std::strncmp(line, name, length) == 0) {
            found = 1;
            break;
        }
    }
    std::free(line);
    std::fclose(out);
    waitpid(pid, nullptr, 0); // the listing is ours to collect, like a pipe close
    return found;
}

int poll_connection(void)
{
    // Returns 1 when a line of the SCSI table names vendor "Apple" and model "iPod" (both as
    // prefixes), 0 when none does, and -1 when the table cannot be opened.
    FILE *f = std::fopen(system_path("/proc/scsi/scsi").c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    int found = 0;
    while (std::fgets(line, sizeof line, f)) {
        const char *vendor = std::strstr(line, "Vendor: ");
        const char *model = std::strstr(line, "Model: ");
        // The offsets 8 and 7 skip the labels "Vendor: " and "Model: ".
        if (vendor && model && std::strncmp(vendor + 8, "Apple", 5) == 0 && std::strncmp(model + 7, "iPod", 4) == 0) {
            found = 1;
            break;
        }
    }
    std::fclose(f);
    return found;
}

int poll_mount(const char *device, const char *directory)
{
    // Returns 1 when device is mounted at directory, 2 with a warning when it is mounted
    // elsewhere, 0 when it is not listed, and -1 when the table cannot be opened; only the first
    // line for device counts.
    FILE *f = std::fopen(system_path("/proc/mounts").c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    int result = 0;
    while (std::fgets(line, sizeof line, f)) {
        // The device ends at the first space and the mount point at the next space or newline:
        // "/dev/sda2 /rip vfat rw 0 0" gives "/dev/sda2" and "/rip".
        char *space = std::strchr(line, ' ');
        if (!space)
            continue;
        *space = '\0';
        char *point = space + 1;
        point[std::strcspn(point, " \n")] = '\0';
        if (std::strcmp(line, device) != 0)
            continue;
        if (std::strcmp(point, directory) == 0) {
            result = 1;
        } else {
            pz_error("Warning: Remote ipod mounted at %s, expecting %s\n", point, directory);
            result = 2;
        }
        break;
    }
    std::fclose(f);
    return result;
}

int do_mount(void)
{
    std::printf("Mounting %s at %s\n", RIP_DEVICE, RIP_MOUNT_POINT);
    const char *argv[] = {"/bin/mount", "-t", "vfat", RIP_DEVICE, RIP_MOUNT_POINT, nullptr};
    // Returns at once; the mount shows up only when a later timer step reads the mount table.
    start_command("/bin/mount", argv);
    return 1;
}

int do_unmount(void)
{
    // Only 0 stops here: a mount elsewhere (2) or an unreadable table (-1) still goes on to the
    // unmount.
    if (poll_mount(RIP_DEVICE, RIP_MOUNT_POINT) == 0)
        return 0;
    // The remote database keeps its file open while it holds data sets left
    // in the file: it is closed first, or the system would refuse the unmount
    // as busy (its menus go with it, as after any unmount).
    if (remote_ipod)
        close_rip_music();
    std::printf("Unmounting %s\n", RIP_DEVICE);
    const char *argv[] = {"/bin/umount", RIP_DEVICE, nullptr};
    start_command("/bin/umount", argv);
    return 1;
}

int do_eject(void)
{
    // From any other state no unmount is tried before the driver is removed.
    if (rip_status == RIP_MOUNTED)
        do_unmount();
    std::printf("Ejecting iPod at %s\n", RIP_DEVICE);
    const char *rmmod[] = {"/bin/rmmod", "sbp2", nullptr};
    start_command("/bin/rmmod", rmmod);
    // The dialog sits between rmmod and modprobe, so the driver is loaded again only after the
    // user confirms the disconnection.
    pz_dialog("iPod Eject", "Please physically disconnect the iPods before pressing [OK]", 1, 0, "OK");
    const char *modprobe[] = {"/bin/modprobe", "sbp2", nullptr};
    start_command("/bin/modprobe", modprobe);
    ipod_status_ejected();
    return 1;
}

TWindow *new_domount_window(ttk_menu_item *)
{
    do_mount();
    return PZ_OPEN_STAY;
}

TWindow *new_dounmount_window(ttk_menu_item *)
{
    do_unmount();
    return PZ_OPEN_STAY;
}

TWindow *new_eject_window(ttk_menu_item *)
{
    do_eject();
    return PZ_OPEN_TOP;
}

// One step of the state machine.  A table under /proc that cannot be read
// (poll result -1) tells nothing, so it changes nothing: the state stays.
int rip_icon_timer_handler(TWidget *)
{
    // Finished commands are collected on every step, whatever the state.
    reap_commands();
    switch (rip_status) {
    case RIP_DISCONNECTED:
        if (poll_connection() > 0)
            ipod_status_connected();
        break;
    case RIP_CONNECTED: {
        // Only a definite 0 disconnects; any mount result above 0, including 2 for a mount
        // elsewhere, counts as mounted.
        int connected = poll_connection();
        if (connected == 0)
            ipod_status_disconnected();
        else if (connected > 0 && poll_mount(RIP_DEVICE, RIP_MOUNT_POINT) > 0)
            ipod_status_mounted();
        break;
    }
    case RIP_MOUNTED:
    case RIP_TRANSFERRING: {
        // Here a mount result of -1 keeps the mounted state; only 0 leads to unmounted.
        int connected = poll_connection();
        if (connected == 0)
            ipod_status_disconnected();
        else if (connected > 0 && poll_mount(RIP_DEVICE, RIP_MOUNT_POINT) == 0)
            ipod_status_unmounted();
        break;
    }
    case RIP_EJECTED:
        // An ejected device waits until it leaves the bus; the mount table is not read.
        if (poll_connection() == 0)
            ipod_status_disconnected();
        break;
    default:
        break;
    }
    return 0;
}

} // extern "C"
