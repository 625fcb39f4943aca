// Tells the keyboard's auto-repeat from new presses for a front end that
// drives the shell from a keyboard. Holding a key makes some systems send
// release and press pairs that are not always marked as repeats; taken at
// their word, holding Enter on an entry would press it again and again in
// every window that opens. A release is therefore passed on only when no
// press of the same key follows within a short gap.
#pragma once

#include <map>
#include <vector>

class KeyRepeatFilter {
public:
    static constexpr long gap_ms = 40;

    // True for a new press; false for a repeat of a key still down (or
    // whose release is not yet passed on).
    bool press(int key, bool marked_repeat, long now_ms);
    void release(int key, bool marked_repeat, long now_ms);
    // The keys whose release is now certain, each reported once.
    std::vector<int> releases_due(long now_ms);

private:
    std::map<int, long> down_; // key -> time of its pending release, or -1
};
