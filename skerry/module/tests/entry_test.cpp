/*
 * Tests for the module's entry points, each run against a fresh system root and a started shell
 * from ModuleTest. load() loads the module and draws once, and that first drawing also runs the
 * first poll of the attached device. Module globals such as rip_status, local_ipod, remote_ipod
 * and rip_icon are read through dlsym, and exported functions are called by name. The cases cover
 * the menus added at start, saving and reading settings, opening and closing the remote database,
 * size text, the local dirty flag, the status cycle, the file browser and the information window.
 */
#include "module_fixture.h"

using Entry = ModuleTest;

TEST_F(Entry, InitAddsSettingsDebugEntriesAndOpensTheLocalDatabase)
{
    // The local database is found through root/mnt, so pointing that link at a prepared device
    // folder makes it open at load. No device is attached, so remote_ipod stays null and the
    // status stays 0.
    make_device(root / "local");
    fs::remove(root / "mnt");
    fs::create_directory_symlink(root / "local", root / "mnt");
    load();
    EXPECT_EQ(menu("/Settings/Skerry"), (Lines{"Read RIP Music", "Automount"}));
    EXPECT_EQ(menu("/RiPDB"), (Lines{"Do Tracks", "Cycle Status"}));
    // A count of -1 means the menu path does not exist.
    EXPECT_EQ(shell_menu_count("/Remote iPod"), -1);
    EXPECT_EQ(status(), 0);
    EXPECT_NE(*sym<ipod_t>("local_ipod"), nullptr);
    EXPECT_EQ(*sym<ipod_t>("remote_ipod"), nullptr);
    EXPECT_NE(*sym<TWidget *>("rip_icon"), nullptr);
    EXPECT_EQ((*sym<TWidget *>("rip_icon"))->w, 11);
}

TEST_F(Entry, FailedVersionCheckLeavesTheModuleInert)
{
    // When the shell reports a version mismatch, the module adds none of its menus.
    shell_set_version_ok(0);
    load();
    EXPECT_EQ(shell_menu_count("/Settings/Skerry"), -1);
    EXPECT_EQ(shell_menu_count("/RiPDB"), -1);
}

TEST_F(Entry, SettingsAreSavedOnLeavingTheirMenuAndReadAtTheNextStart)
{
    load();
    shell_choose("Settings");
    shell_choose("Skerry");
    shell_choose("Automount");
    // Choosing the entry only toggles the value. The file is written when the settings menu is
    // left.
    EXPECT_FALSE(fs::exists(root / "config/skerry/skerry.conf")); // saved on leaving only
    shell_press(PZ_BUTTON_MENU);
    EXPECT_EQ(shell_window_count(), 2); // the default handling went back
    // The file holds exactly one line, Automount stored as key 3 with value 1.
    EXPECT_EQ(read_file(root / "config/skerry/skerry.conf"), "3=1\n");

    // The shell is restarted on the same config folder. "Do Tracks" prints the Automount setting,
    // which shows the saved value was read back at the new start.
    shell_stop();
    shell_start((root / "config").c_str());
    load();
    capture();
    shell_choose("RiPDB");
    shell_choose("Do Tracks");
    EXPECT_EQ(captured(), "Automount on\n");
}

TEST_F(Entry, RemoteDatabaseOpensWithMusicMenusAndClosesWithThemRemoved)
{
    // This remote device has one playlist, "Road", in addition to the master playlist.
    make_device(root / "remote", {"Road"});
    attach();
    mounted();
    load(); // the first drawing polls: state 2
    ASSERT_EQ(status(), 2);
    // Before load_rip_music is called, the menu has no Music entry. Afterwards Music is inserted
    // first.
    EXPECT_EQ(menu("/Remote iPod"), (Lines{"Browse Files", "Info", "Eject", "Mount", "Unmount"}));
    call("load_rip_music");
    ASSERT_NE(*sym<ipod_t>("remote_ipod"), nullptr);
    EXPECT_EQ(menu("/Remote iPod"), (Lines{"Music", "Browse Files", "Info", "Eject", "Mount", "Unmount"}));
    EXPECT_EQ(menu("/Remote iPod/Music"), (Lines{"Artists", "Albums", "Songs", "Playlists"}));
    EXPECT_EQ(pz_get_menu_item("/Remote iPod/Music/Songs")->flags, 1);

    call("load_rip_music");
    EXPECT_EQ(messages(), (Lines{"RiP already opened."}));

    // The shell's playlist menu lists the remote playlists by name.
    shell_press(PZ_BUTTON_ACTION); // closes the message
    shell_choose("Remote iPod");
    shell_choose("Music");
    shell_choose("Playlists");
    EXPECT_STREQ(shell_top_window()->title, "Playlists");
    // The master playlist comes first, then "Road".
    EXPECT_EQ(top_menu(), (Lines{"iPod", "Road"}));

    // shell_removed_count counts removals for the whole session, so only entries past this
    // baseline belong to close_rip_music. The children are removed before the Music parent.
    int removed_before = shell_removed_count();
    call("close_rip_music");
    EXPECT_EQ(*sym<ipod_t>("remote_ipod"), nullptr);
    Lines removed;
    for (int i = removed_before; i < shell_removed_count(); ++i)
        removed.push_back(shell_removed(i));
    EXPECT_EQ(removed, (Lines{"/Remote iPod/Music/Artists", "/Remote iPod/Music/Albums", "/Remote iPod/Music/Songs",
                              "/Remote iPod/Music/Playlists", "/Remote iPod/Music"}));
    call("close_rip_music");
    EXPECT_EQ(messages().back(), "No RiP to close.");
}

TEST_F(Entry, MissingRemoteDatabaseIsReportedAndLeavesNoMusicMenu)
{
    // The device is attached and mounted, but the remote folder holds no iTunesDB. Loading fails
    // with a message and the status stays mounted (2).
    attach();
    mounted();
    load();
    call("load_rip_music");
    EXPECT_EQ(messages(), (Lines{"Can't find remote iTunesDB.\nMusic not loaded.\n"}));
    EXPECT_EQ(*sym<ipod_t>("remote_ipod"), nullptr);
    EXPECT_EQ(shell_menu_count("/Remote iPod/Music"), -1);
    EXPECT_EQ(status(), 2);
}

TEST_F(Entry, ReadRipMusicSettingOpensAndClosesTheDatabaseOnLeavingSettings)
{
    make_device(root / "remote");
    attach();
    mounted();
    load();
    ASSERT_EQ(status(), 2);
    shell_choose("Settings");
    shell_choose("Skerry");
    // Toggling "Read RIP Music" and leaving settings opens the remote database. Toggling it again
    // and leaving closes it, with no message either way.
    shell_choose("Read RIP Music");
    shell_press(PZ_BUTTON_MENU);
    EXPECT_NE(*sym<ipod_t>("remote_ipod"), nullptr);
    EXPECT_EQ(shell_menu_count("/Remote iPod/Music"), 4);

    shell_choose("Skerry");
    shell_choose("Read RIP Music");
    shell_press(PZ_BUTTON_MENU);
    EXPECT_EQ(*sym<ipod_t>("remote_ipod"), nullptr);
    EXPECT_EQ(shell_menu_count("/Remote iPod/Music"), -1);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Entry, HumanizeSizeCutsTheTenthsDigit)
{
    load();
    // Tenths are cut, not rounded. 1048575 bytes is 1023.999 kB, shown as "1023.9 kB" rather than
    // "1024.0 kB". The largest 32-bit value, 4294967295, is 4095.999 MB, shown as "4095.9 MB".
    // Units change at 1024 and at 1048576.
    const std::pair<uint32_t, const char *> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 kB"},
        {1048575, "1023.9 kB"}, {1048576, "1.0 MB"},     {1572864, "1.5 MB"},
        {4294967295u, "4095.9 MB"},
    };
    for (auto [n, text] : cases)
        EXPECT_STREQ(call<const char *>("humanize_size", n), text) << n;
}

TEST_F(Entry, LocalDatabaseFlagIsClearedWhenQueried)
{
    load();
    EXPECT_EQ(call<int>("mpd_is_dirty"), 0);
    call("mpd_make_dirty");
    EXPECT_EQ(call<int>("mpd_is_dirty"), 1);
    // Reading the flag clears it, so a second query right after returns 0.
    EXPECT_EQ(call<int>("mpd_is_dirty"), 0);
}

TEST_F(Entry, CycleStatusStepsThroughTheStates)
{
    load();
    shell_choose("RiPDB");
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        shell_choose("Cycle Status");
        seen.push_back(status());
    }
    // Starting from 0, each choice moves the status up by one and wraps after 3.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(Entry, BrowserOffersTransferOnlyWhileMountedAndReportsItIsNotEnabled)
{
    make_device(root / "remote");
    std::ofstream(root / "remote/song.mp3") << "x";
    attach();
    mounted();
    load();
    shell_choose("Remote iPod");
    shell_choose("Browse Files");
    capture();
    shell_choose("song.mp3");
    // The browser's action menu offers "Transfer" only while the status is 2. Here it prints the
    // chosen name and the full canonical path, then shows the "not enabled" message.
    shell_choose("Transfer");
    std::string out = captured();
    EXPECT_NE(out.find("Pred sent: song.mp3\n"), std::string::npos);
    EXPECT_NE(out.find("full_path: " + fs::canonical(root / "remote").string() + "/song.mp3\n"), std::string::npos);
    EXPECT_EQ(messages(), (Lines{"File transferring not yet enabled"}));

    shell_press(PZ_BUTTON_ACTION); // the message
    shell_press(PZ_BUTTON_MENU);   // the action popup
    *sym<int>("rip_status") = 3;   // a transfer runs
    int windows = shell_window_count();
    shell_choose("song.mp3");
    // With the status at 3, choosing the file opens no popup.
    EXPECT_EQ(shell_window_count(), windows); // nothing offered
    *sym<int>("rip_status") = 2;
    // Returns the working directory to /, outside the root that TearDown deletes.
    EXPECT_EQ(chdir("/"), 0);
}

TEST_F(Entry, InformationWindowListsTheDriversAndClosesOnAnyButton)
{
    // The listing names sd_mod2 but not sd_mod. The expected text still reports sd_mod as loaded.
    std::ofstream(root / "proc/modules") << "sbp2 1 0\nsd_mod2 1 0\nscsi_mod 1 0\n";
    attach();
    mounted();
    load();
    shell_choose("Remote iPod");
    shell_choose("Info");
    ASSERT_STREQ(shell_top_window()->title, "Remote iPod");
    shell_render();
    Lines texts;
    std::vector<int> ys;
    for (int i = 0; i < shell_text_count(); ++i) {
        int x, y;
        ttk_color col;
        std::string t = shell_text(i, &x, &y, &col);
        // The window header draws these titles. They are not body lines.
        if (t == "Remote iPod" || t == "iPod")
            continue; // the header's title
        texts.push_back(t);
        ys.push_back(y);
        EXPECT_EQ(col, 0u) << t;
    }
    EXPECT_EQ(texts, (Lines{"Test", "Test2", "tsb43aa82 NOT loaded", "scsi_mod loaded", "sd_mod loaded",
                            "sbp2 loaded", "Press a button to quit."}));
    // Body lines start at y 5 and step by 11. The closing hint sits 5 pixels above the bottom of
    // the window's area, less one menu-font line.
    EXPECT_EQ(ys, (std::vector<int>{5, 16, 27, 38, 49, 60, ttk_screen->h - ttk_screen->wy - ttk_text_height(ttk_menufont) - 5}));
    // A grey rule runs from x 5 to x 315 at 74 pixels below the window top: the last body line at
    // 60, plus 10, plus 4.
    const int rule = ttk_screen->wy + 60 + 10 + 4;
    EXPECT_EQ(shell_pixel(5, rule), 0x505050u);
    EXPECT_EQ(shell_pixel(315, rule), 0x505050u);
    EXPECT_NE(shell_pixel(316, rule), 0x505050u);
    // Any button closes the window, here Play, returning to two windows.
    shell_press(PZ_BUTTON_PLAY);
    EXPECT_EQ(shell_window_count(), 2);
}
