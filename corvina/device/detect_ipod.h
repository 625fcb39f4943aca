// Finds the iPod: the first removable drive (A: aside) that holds the music
// database. Without one the program says so and ends.
#pragma once

#include <string>

namespace corvina {

// "E:" (no trailing backslash). Returns only on success.
std::string detectiPod();

// The same search without a word to the user: "" when no iPod is attached.
std::string findiPod();

}  // namespace corvina
