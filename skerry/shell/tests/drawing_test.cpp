/*
 * Tests the drawing primitives on small white surfaces, the fixed-cell fonts, the appearance
 * colour table and the header that shell_render draws. make_surface fills a vector owned by the
 * caller, so each pixel can be checked at index y * w + x, and count tallies one colour over the
 * whole surface.
 */
#include "shell_fixture.h"

using Drawing = ShellTest;

namespace {
ttk_surface_s make_surface(std::vector<uint32_t> &pixels, int w, int h)
{
    // The white fill lets any other drawn colour be counted.
    pixels.assign(size_t(w) * h, 0xFFFFFF);
    return ttk_surface_s{w, h, pixels.data()};
}
int count(const std::vector<uint32_t> &pixels, uint32_t col)
{
    return int(std::count(pixels.begin(), pixels.end(), col));
}
} // namespace

TEST_F(Drawing, RectanglesExcludeTheSecondCornerAndLinesIncludeBothEnds)
{
    std::vector<uint32_t> px;
    auto srf = make_surface(px, 20, 20);
    ttk_fillrect(&srf, 2, 3, 5, 7, 0x123456);
    // Corners (2,3) and (5,7) fill x 2 to 4 and y 3 to 6: 3 columns by 4 rows.
    EXPECT_EQ(count(px, 0x123456), 3 * 4);
    EXPECT_EQ(px[3 * 20 + 2], 0x123456u);
    EXPECT_EQ(px[6 * 20 + 4], 0x123456u);
    EXPECT_EQ(px[7 * 20 + 4], 0xFFFFFFu);

    auto srf2 = make_surface(px, 20, 20);
    ttk_rect(&srf2, 0, 0, 4, 3, 0x1);
    // The frame from (0,0) to (4,3) covers x 0 to 3 and y 0 to 2: two rows of 4 plus one side
    // pixel on each side of the middle row.
    EXPECT_EQ(count(px, 0x1), 4 + 4 + 2); // a 4 x 3 frame
    EXPECT_EQ(px[2 * 20 + 3], 0x1u);

    auto srf3 = make_surface(px, 20, 20);
    ttk_line(&srf3, 1, 1, 1, 5, 0x2);
    // A vertical line from y 1 to y 5 includes both ends, which makes 5 pixels.
    EXPECT_EQ(count(px, 0x2), 5);
    ttk_line(&srf3, 30, 30, -5, -5, 0x3); // clipped, not a crash
    // The line from (30,30) to (-5,-5) crosses the corner pixel at (0,0).
    EXPECT_EQ(px[0], 0x3u);
}

TEST_F(Drawing, EllipseOutlineIsSymmetricAroundItsCentre)
{
    std::vector<uint32_t> px;
    auto srf = make_surface(px, 20, 20);
    ttk_ellipse(&srf, 10, 10, 2, 2, 0x9);
    // Radius 2 around (10,10) reaches the four points 2 pixels away on each axis.
    for (auto [x, y] : {std::pair{12, 10}, {8, 10}, {10, 12}, {10, 8}})
        EXPECT_EQ(px[y * 20 + x], 0x9u) << x << "," << y;
    EXPECT_EQ(px[10 * 20 + 10], 0xFFFFFFu);
    // Mirroring each offset up to 4 across both axes must give the same pixel.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            uint32_t p = px[(10 + dy) * 20 + 10 + dx];
            EXPECT_EQ(p, px[(10 - dy) * 20 + 10 + dx]);
            EXPECT_EQ(p, px[(10 + dy) * 20 + 10 - dx]);
        }
}

TEST_F(Drawing, FontsHaveFixedMeasuresAndTextIsDrawnAndRecorded)
{
    // Text font cells are 6 by 10 pixels and menu font cells 12 by 20.
    EXPECT_EQ(ttk_text_width(ttk_textfont, "abc"), 18);
    EXPECT_EQ(ttk_text_height(ttk_textfont), 10);
    EXPECT_EQ(ttk_text_width(ttk_menufont, "abc"), 36);
    EXPECT_EQ(ttk_text_height(ttk_menufont), 20);
    EXPECT_EQ(ttk_text_width(ttk_textfont, "\xc3\xa9t\xc3\xa9"), 18); // one cell per character
    EXPECT_EQ(ttk_text_width(ttk_textfont, ""), 0);

    std::vector<uint32_t> px;
    auto srf = make_surface(px, 40, 20);
    ttk_text(&srf, ttk_textfont, 0, 0, 0x7, "I");
    EXPECT_EQ(count(px, 0x7), 3 + 5 + 3); // serif, stem, serif
    ttk_text(&srf, ttk_textfont, 0, 0, 0x7, "\x01\xff"); // unprintable: no crash
}

TEST_F(Drawing, AppearanceColoursHaveDefaultsAndMayBeUndefined)
{
    for (const char *name : {"window.fg", "header.fg", "music.bar", "music.bar.bg"})
        EXPECT_NE(ttk_ap_get(name), nullptr) << name;
    EXPECT_EQ(ttk_ap_get("no.such"), nullptr);
    // Unlike ttk_ap_get, ttk_ap_getx gives a non-null item even for an unknown name.
    EXPECT_NE(ttk_ap_getx("no.such"), nullptr);
    TApItem *bar = ttk_ap_get("music.bar.bg");
    shell_unset_color("music.bar.bg");
    EXPECT_EQ(ttk_ap_get("music.bar.bg"), nullptr);
    shell_set_color("music.bar.bg", 0x010203);
    EXPECT_EQ(ttk_ap_get("music.bar.bg"), bar); // a handed-out colour stays valid
    EXPECT_EQ(bar->color, 0x010203u);
    // Colours pack as 0xRRGGBB, so 255, 10, 10 gives 0xFF0A0A.
    EXPECT_EQ(ttk_makecol(255, 10, 10), 0xFF0A0Au);
    EXPECT_EQ(ttk_screen->w, 320);
    EXPECT_EQ(ttk_screen->h, 240);
    EXPECT_GT(ttk_screen->wy, 0);
    shell_set_podversion(TTK_POD_4G);
    EXPECT_EQ(ttk_get_podversion(), TTK_POD_4G);
}

TEST_F(Drawing, RenderDrawsHeaderWidgetsAtTheRightEnd)
{
    static int drawn;
    drawn = 0;
    pz_add_header_widget("Box", nullptr, [](TWidget *w, ttk_surface s) {
        ++drawn;
        w->w = 5;
        ttk_fillrect(s, w->x, w->y, w->x + w->w, w->y + w->h, 0xABCDEF);
    }, nullptr);
    shell_render();
    EXPECT_EQ(drawn, 0); // not enabled on a side yet
    pz_enable_widget_on_side(2, "Box");
    shell_render();
    shell_render();
    // Two renders after enabling give two draws; the render before enabling gave none.
    EXPECT_EQ(drawn, 2);
    // On side 2 the 5-wide box is placed at w - 2 - 5 and covers x 313 to 317, so w - 3 and w - 7
    // are inside it and w - 8 is not.
    EXPECT_EQ(shell_pixel(ttk_screen->w - 3, 1), 0xABCDEFu);
    EXPECT_EQ(shell_pixel(ttk_screen->w - 7, 1), 0xABCDEFu);
    EXPECT_NE(shell_pixel(ttk_screen->w - 8, 1), 0xABCDEFu);
}

TEST_F(Drawing, ATitleLongerThanTheHeaderIsFittedBesideItsWidgets)
{
    pz_add_header_widget("Icon", nullptr, [](TWidget *w, ttk_surface s) {
        ttk_fillrect(s, w->x, w->y, w->x + w->w, w->y + w->h, 0x123456);
    }, nullptr);
    pz_enable_widget_on_side(2, "Icon");
    const char *titles[] = {"Music", "Really Delete These Tracks?", "An Even Longer Window Title That Never Fits Anywhere"};
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        TWindow *win = pz_new_window(title, 0);
        ttk_show_window(win);
        shell_render();
        ASSERT_GE(shell_text_count(), 1);
        int x = 0, y = 0;
        std::string shown = shell_text(0, &x, &y, nullptr);
        int width = ttk_text_width(ttk_menufont, shown.c_str());
        // Clear of the icon at the right end (16 pixels and its margins).
        int room_end = ttk_screen->w - 2 - 16 - 2 - 2;
        // draw_header starts left at 2 and draw_title adds 2 more, so a title starts at x 4 or
        // later.
        EXPECT_GE(x, 4);
        EXPECT_LE(x + width, room_end);
        // room_end - 4 is the room's width, from x 4 to room_end.
        if (ttk_text_width(ttk_menufont, title) <= room_end - 4)
            EXPECT_EQ(shown, title);
        else
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        pz_close_window(win);
    }
}
