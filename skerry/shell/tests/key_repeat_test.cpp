// The keyboard's auto-repeat is not taken for new presses, however the
// system marks it.
#include "key_repeat.h"

#include <gtest/gtest.h>

namespace {

// Feeds a key's events to the filter and counts what it passes on.
struct Keyboard {
    KeyRepeatFilter filter;
    long now = 0;
    int presses = 0, releases = 0;
    void advance(long ms)
    {
        for (long end = now + ms; now < end; now += 10)
            releases += int(filter.releases_due(now).size());
    }
    void press(bool marked = false) { presses += filter.press(1, marked, now) ? 1 : 0; }
    void release(bool marked = false) { filter.release(1, marked, now); }
};

} // namespace

TEST(KeyRepeat, HoldingAKeyIsOnePressAndOneRelease)
{
    // Repeats as release and press pairs, marked or not, and as presses alone.
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        Keyboard k;
        k.press();
        k.advance(500);
        for (int i = 0; i < 30; ++i) {
            if (style < 2)
                k.release(style == 1);
            k.press(style == 1);
            k.advance(30);
        }
        EXPECT_EQ(k.releases, 0);
        k.release();
        k.advance(100);
        EXPECT_EQ(k.presses, 1);
        EXPECT_EQ(k.releases, 1);
    }
}

TEST(KeyRepeat, SeparateTapsStaySeparate)
{
    Keyboard k;
    for (int i = 0; i < 3; ++i) {
        k.press();
        k.advance(80);
        k.release();
        k.advance(120);
    }
    EXPECT_EQ(k.presses, 3);
    EXPECT_EQ(k.releases, 3);
}
