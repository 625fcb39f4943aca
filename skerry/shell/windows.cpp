// Windows, widgets, the window stack, timers, input and drawing the screen.
#include "shell_driver.h"
#include "shell_state.h"

#include <algorithm>

namespace shell {

State &state()
{
    // One State is shared by every function here and is made on first use.
    static State s;
    return s;
}

WindowState *wstate(TWindow *win)
{
    return static_cast<WindowState *>(win->shell);
}

WidgetState *wdstate(TWidget *wid)
{
    return static_cast<WidgetState *>(wid->shell);
}

TWindow *make_window(const char *title)
{
    auto *win = new TWindow{};
    auto *ws = new WindowState;
    win->shell = ws;
    ws->title = title ? title : "";
    // title points into the string that WindowState holds, so it stays valid until the title is
    // set again or the window is freed.
    win->title = ws->title.c_str();
    // A new window covers the area right of wx and below wy, which is the space the header leaves.
    win->x = ttk_screen->wx;
    win->y = ttk_screen->wy;
    win->w = ttk_screen->w - ttk_screen->wx;
    win->h = ttk_screen->h - ttk_screen->wy;
    // The other functions here act only on windows found in all_windows.
    state().all_windows.insert(win);
    return win;
}

TWidget *new_widget(void)
{
    auto *wid = new TWidget{};
    wid->shell = new WidgetState;
    state().all_widgets.insert(wid);
    return wid;
}

void stop_timer(TWidget *wid)
{
    auto &t = state().timers;
    // Removes every timer of this widget and keeps the other timers in their order.
    t.erase(std::remove_if(t.begin(), t.end(), [wid](const Timer &x) { return x.widget == wid; }), t.end());
}

void free_widget(TWidget *wid)
{
    State &s = state();
    // A widget that is not registered, or was freed already, is ignored, so freeing it twice does
    // nothing.
    if (!s.all_widgets.erase(wid))
        return;
    stop_timer(wid);
    // Clearing down_widget keeps a later button up from calling into the freed widget.
    if (s.down_widget == wid)
        s.down_widget = nullptr;
    if (wid->destroy)
        wid->destroy(wid);
    WidgetState *ws = wdstate(wid);
    if (ws->menu) {
        for (ttk_menu_item *item : ws->menu->own)
            free_item_copy(item);
        delete ws->menu;
    }
    delete ws;
    delete wid;
}

void free_window(TWindow *win)
{
    State &s = state();
    if (!s.all_windows.erase(win))
        return;
    s.stack.erase(std::remove(s.stack.begin(), s.stack.end(), win), s.stack.end());
    WindowState *ws = wstate(win);
    for (TWidget *wid : ws->widgets) {
        // A widget with an owner node is detached, not freed, and its win is nulled so it does not
        // point at a freed window.
        if (wdstate(wid)->owner_node)
            wid->win = nullptr; // the path menu keeps its widget
        else
            free_widget(wid);
    }
    if (ws->srf) {
        delete[] ws->srf->pixels;
        delete ws->srf;
    }
    delete ws;
    delete win;
}

void show_window(TWindow *win)
{
    State &s = state();
    // Unknown windows and windows already on the stack are ignored, so showing a window twice does
    // not stack it twice.
    if (!win || !s.all_windows.count(win))
        return;
    if (std::find(s.stack.begin(), s.stack.end(), win) != s.stack.end())
        return;
    // A window that is closed and then shown again before it is freed leaves to_free and survives.
    s.to_free.erase(std::remove(s.to_free.begin(), s.to_free.end(), win), s.to_free.end());
    s.stack.push_back(win);
}

void close_window(TWindow *win)
{
    State &s = state();
    if (!win || !s.all_windows.count(win))
        return;
    if (!s.stack.empty() && s.stack.front() == win)
        return; // the main menu stays
    s.stack.erase(std::remove(s.stack.begin(), s.stack.end(), win), s.stack.end());
    // Its timers stop at once even though freeing waits, so no timer fires into a closed window.
    for (TWidget *wid : wstate(win)->widgets)
        stop_timer(wid);
    if (std::find(s.to_free.begin(), s.to_free.end(), win) == s.to_free.end())
        s.to_free.push_back(win);
}

void close_to_main(void)
{
    State &s = state();
    // Closes windows from the top; close_window refuses the bottom window, so the loop ends at
    // size 1.
    while (s.stack.size() > 1)
        close_window(s.stack.back());
}

// Windows are freed only once the callback that closed them has returned;
// while a question is open, callbacks below it are still running.
void free_closed_windows(void)
{
    State &s = state();
    if (s.modal_depth > 0)
        return;
    while (!s.to_free.empty()) {
        TWindow *win = s.to_free.back();
        s.to_free.pop_back();
        free_window(win);
    }
}

TWidget *focus_widget(TWindow *win)
{
    if (!win)
        return nullptr;
    auto &ws = wstate(win)->widgets;
    // Scanning from the back, the last focusable widget that was added wins.
    for (auto it = ws.rbegin(); it != ws.rend(); ++it)
        if ((*it)->focusable)
            return *it;
    return nullptr;
}

static ttk_surface window_surface(TWindow *win)
{
    WindowState *ws = wstate(win);
    // A window resized since its last draw gets a new buffer of the new size.
    if (ws->srf && (ws->srf->w != win->w || ws->srf->h != win->h)) {
        delete[] ws->srf->pixels;
        delete ws->srf;
        ws->srf = nullptr;
    }
    if (!ws->srf) {
        // The buffer is at least 1 x 1, so a window of zero or negative size still gets one.
        int w = std::max(win->w, 1), h = std::max(win->h, 1);
        ws->srf = new ttk_surface_s{w, h, new uint32_t[size_t(w) * h]};
    }
    return ws->srf;
}

static void draw_window(TWindow *win)
{
    ttk_surface srf = window_surface(win);
    ttk_fillrect(srf, 0, 0, srf->w, srf->h, ttk_ap_getx("window.bg")->color);
    // Iterates over a copy of the list, so a draw callback that adds widgets does not break the
    // loop.
    for (TWidget *wid : std::vector<TWidget *>(wstate(win)->widgets)) {
        if (wid->draw)
            wid->draw(wid, srf);
        wid->dirty = 0;
    }
    ttk_surface screen = ttk_screen->srf;
    for (int y = 0; y < srf->h; ++y)
        for (int x = 0; x < srf->w; ++x)
            ttk_pixel(screen, win->x + x, win->y + y, srf->pixels[y * srf->w + x]);
    // Popups get a frame 2 pixels outside the window on every side.
    if (win->popup)
        ttk_rect(screen, win->x - 2, win->y - 2, win->x + win->w + 2, win->y + win->h + 2,
                 ttk_ap_getx("window.fg")->color);
}

// The title in the room between the header widgets: centred on the screen
// where it fits there, else centred in the room, else cut to fit with "...".
static void draw_title(const char *title, int left, int right, int wy, ttk_color fg)
{
    ttk_surface screen = ttk_screen->srf;
    std::string text = title;
    int room = right - left;
    // Characters are cut from the end until the text plus ... fits. For example, with 12-pixel
    // cells in a room of 100, 5 characters remain: 60 + 36 = 96.
    if (ttk_text_width(ttk_menufont, text.c_str()) > room) {
        while (!text.empty() && ttk_text_width(ttk_menufont, (text + "...").c_str()) > room)
            text.pop_back();
        // Spaces left at the cut are dropped before the ... is added.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        text += "...";
    }
    int width = ttk_text_width(ttk_menufont, text.c_str());
    int x = (ttk_screen->w - width) / 2;
    // The title is centred on the whole screen unless that would cross a header widget; then it is
    // centred in the room. For example, width 60 on a 320 screen gives x 130.
    if (x < left || x + width > right)
        x = left + (room - width) / 2;
    // Vertically centred in the header; with the menu font that is (wy - 20) / 2.
    ttk_text(screen, ttk_menufont, x, (wy - ttk_text_height(ttk_menufont)) / 2, fg, text.c_str());
}

static void draw_header(void)
{
    State &s = state();
    ttk_surface screen = ttk_screen->srf;
    int wy = ttk_screen->wy;
    ttk_fillrect(screen, 0, 0, ttk_screen->w, wy, ttk_ap_getx("header.bg")->color);
    ttk_color fg = ttk_ap_getx("header.fg")->color;
    ttk_line(screen, 0, wy - 1, ttk_screen->w - 1, wy - 1, fg);
    int left = 2, right = ttk_screen->w - 2;
    for (size_t i = 0; i < s.headers.size(); ++i) {
        HeaderWidget &hw = s.headers[i];
        // Only side 1, packed rightwards, and side 2, packed leftwards, are drawn.
        if (hw.side != 1 && hw.side != 2)
            continue;
        TWidget *wid = hw.widget;
        wid->y = 1;
        // Widgets span the header's height, leaving a pixel at the top and the line at the bottom.
        wid->h = wy - 2;
        if (hw.side == 1) {
            wid->x = left;
            left += wid->w + 2;
        } else {
            // For example, with a 320 screen and a 16-wide widget, right goes from 318 to 302 (its
            // x), then to 300 for the next widget.
            right -= wid->w;
            wid->x = right;
            right -= 2;
        }
        // update runs after placement, so a change it makes to w takes effect only at the next
        // render.
        if (hw.update)
            hw.update(wid);
        if (wid->draw)
            wid->draw(wid, screen);
    }
    const char *title = s.stack.empty() ? "" : s.stack.back()->title;
    draw_title(title, left + 2, right - 2, wy, fg);
}

void render_screen(void)
{
    State &s = state();
    s.texts.clear();
    text_record(true);
    draw_header();
    if (!s.stack.empty()) {
        size_t base = s.stack.size() - 1;
        // Drawing starts at the topmost non-popup window, so popups appear over the window below
        // them.
        while (base > 0 && s.stack[base]->popup)
            --base;
        for (size_t i = base; i < s.stack.size(); ++i)
            draw_window(s.stack[i]);
    }
    text_record(false);
    // Windows closed from a draw or update callback are freed only after drawing is done.
    free_closed_windows();
}

} // namespace shell

using namespace shell;

extern "C" {

TWindow *ttk_new_window(void)
{
    return make_window("");
}

void ttk_window_title(TWindow *win, const char *title)
{
    if (!win)
        return;
    wstate(win)->title = title ? title : "";
    win->title = wstate(win)->title.c_str();
}

void ttk_add_widget(TWindow *win, TWidget *wid)
{
    if (!win || !wid)
        return;
    wid->win = win;
    // Later widgets draw on top and take focus over earlier focusable ones.
    wstate(win)->widgets.push_back(wid);
}

void ttk_show_window(TWindow *win)
{
    show_window(win);
}

void ttk_set_popup(TWindow *win)
{
    if (!win)
        return;
    win->popup = 1;
    int w = 0, h = 0;
    // The popup shrinks to its widgets' extent, at most 8 pixels smaller than the window area, and
    // is centred in that area.
    for (TWidget *wid : wstate(win)->widgets) {
        w = std::max(w, wid->x + wid->w);
        h = std::max(h, wid->y + wid->h);
    }
    int aw = ttk_screen->w - ttk_screen->wx, ah = ttk_screen->h - ttk_screen->wy;
    // With no widgets of positive extent, the size stays as it is and the window is only centred.
    if (w > 0 && h > 0) {
        win->w = std::min(w, aw - 8);
        win->h = std::min(h, ah - 8);
    }
    win->x = ttk_screen->wx + (aw - win->w) / 2;
    win->y = ttk_screen->wy + (ah - win->h) / 2;
}

void ttk_widget_set_dirty(TWidget *wid)
{
    if (wid)
        wid->dirty = 1;
}

void ttk_widget_set_timer(TWidget *wid, int ms)
{
    if (!wid)
        return;
    stop_timer(wid);
    State &s = state();
    // A period of 0 or less only stops the timer. The first run is due ms from now, and
    // timer_order breaks ties between equal due times.
    if (ms > 0)
        s.timers.push_back({wid, ms, s.now + ms, s.timer_order++});
}

TWindow *pz_new_window(const char *title, int)
{
    return make_window(title);
}

TWidget *pz_new_widget(ttk_draw_fn draw, pz_event_fn event)
{
    TWidget *wid = new_widget();
    wid->w = ttk_screen->w - ttk_screen->wx;
    wid->h = ttk_screen->h - ttk_screen->wy;
    wid->draw = draw;
    wid->event = event;
    // The widget is focusable only with an event handler; pz_add_widget makes it focusable either
    // way.
    wid->focusable = event != nullptr;
    return wid;
}

TWidget *pz_add_widget(TWindow *win, ttk_draw_fn draw, pz_event_fn event)
{
    TWidget *wid = pz_new_widget(draw, event);
    if (win) {
        wid->w = win->w;
        wid->h = win->h;
    }
    wid->focusable = 1;
    ttk_add_widget(win, wid);
    return wid;
}

TWindow *pz_finish_window(TWindow *win)
{
    return win;
}

void pz_close_window(TWindow *win)
{
    close_window(win);
}

// ---- input and time, for the driver ----

void shell_button_down(int button)
{
    State &s = state();
    // Only one button is down at a time; a second press while one is held is ignored.
    if (!s.up || s.down_button != -1)
        return;
    s.down_button = button;
    s.down_since = s.now;
    s.held_fired = false;
    TWidget *wid = focus_widget(s.stack.empty() ? nullptr : s.stack.back());
    // The widget is remembered, so the button up reaches this same widget even if the focus moves.
    s.down_widget = wid;
    if (wid) {
        if (wid->down)
            wid->down(wid, button);
        else if (wid->event)
            wid->event(wid, PZ_EVENT_BUTTON_DOWN, button, 0);
    }
    free_closed_windows();
}

void shell_button_up(int button)
{
    State &s = state();
    // An up for any button other than the one held down is ignored.
    if (!s.up || s.down_button != button)
        return;
    // The time held, in shell time: down at 1000 and up at 1350 gives 350.
    int time = int(s.now - s.down_since);
    TWidget *wid = s.down_widget;
    bool held = s.held_fired;
    s.down_button = -1;
    s.down_widget = nullptr;
    // If held already fired during this press, the up is swallowed.
    if (wid && !held) {
        if (wid->button)
            wid->button(wid, button, time);
        else if (wid->event)
            wid->event(wid, PZ_EVENT_BUTTON_UP, button, time);
    }
    free_closed_windows();
}

void shell_press(int button)
{
    shell_button_down(button);
    // Down and up come at the same instant, so the time is 0 and held never fires.
    shell_button_up(button);
}

void shell_hold(int button, int ms)
{
    shell_button_down(button);
    shell_advance(ms);
    shell_button_up(button);
}

void shell_scroll(int steps)
{
    State &s = state();
    if (!s.up)
        return;
    // Each step finds the focus widget again, since a scroll may open or close windows.
    int dir = steps < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(steps); ++i) {
        TWidget *wid = focus_widget(s.stack.empty() ? nullptr : s.stack.back());
        if (!wid)
            break;
        if (wid->scroll)
            wid->scroll(wid, dir);
        else if (wid->event)
            wid->event(wid, PZ_EVENT_SCROLL, dir, 0);
        free_closed_windows();
    }
}

void shell_advance(int ms)
{
    State &s = state();
    if (!s.up || ms < 0)
        return;
    // Events due up to target run in time order, each with now set to its own time; now ends at
    // target even when nothing was due.
    const long target = s.now + ms;
    for (;;) {
        long hold_at = -1;
        if (s.down_button != -1 && !s.held_fired && s.down_widget && s.down_widget->held &&
            s.down_widget->holdtime > 0)
            hold_at = s.down_since + s.down_widget->holdtime;
        const Timer *next = nullptr;
        // Timers wait while a question is open, but held can still fire.
        if (s.modal_depth == 0)
            for (const Timer &t : s.timers)
                if (t.due <= target && (!next || t.due < next->due || (t.due == next->due && t.order < next->order)))
                    next = &t;
        // On a tie, held runs before the timer.
        bool hold_first = hold_at >= 0 && hold_at <= target && (!next || hold_at <= next->due);
        if (hold_first) {
            // max keeps now from moving back when an event was already overdue.
            s.now = std::max(s.now, hold_at);
            s.held_fired = true;
            TWidget *wid = s.down_widget;
            wid->held(wid, s.down_button);
        } else if (next) {
            s.now = std::max(s.now, next->due);
            TWidget *wid = next->widget;
            for (Timer &t : s.timers)
                if (t.widget == wid)
                    t.due += t.period;
            if (wid->timer)
                wid->timer(wid);
        } else {
            break;
        }
        free_closed_windows();
    }
    s.now = target;
}

long shell_now(void)
{
    return state().now;
}

void shell_render(void)
{
    // Nothing is drawn until the shell is up.
    if (state().up)
        render_screen();
}

} // extern "C"
