/*
 * Each key held down maps to -1, or to the time its release arrived. A press of that key before
 * releases_due() drops it cancels the release as a repeat.
 */
#include "key_repeat.h"

bool KeyRepeatFilter::press(int key, bool marked_repeat, long)
{
    auto it = down_.find(key);
    if (it != down_.end()) {
        it->second = -1; // a release followed by a press at once: a repeat
        return false;
    }
    if (marked_repeat)
        return false;
    down_[key] = -1;
    return true;
}

void KeyRepeatFilter::release(int key, bool marked_repeat, long now_ms)
{
    auto it = down_.find(key);
    if (!marked_repeat && it != down_.end())
        it->second = now_ms;
}

std::vector<int> KeyRepeatFilter::releases_due(long now_ms)
{
    std::vector<int> due;
    for (auto it = down_.begin(); it != down_.end();) {
        // A key released at 100 is due at 140 and not at 139.
        if (it->second >= 0 && now_ms - it->second >= gap_ms) {
            due.push_back(it->first);
            it = down_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}
