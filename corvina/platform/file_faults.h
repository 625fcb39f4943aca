// Failures of file operations on demand. Tests make the n-th open, write,
// flush, rename, copy, deletion or folder creation fail as the file system
// would fail it: CI runs as root, where read-only files and folders do not
// make anything fail.
#pragma once

namespace corvina::platform {

enum class FileStep { Open, Write, Flush, Rename, Copy, Delete, CreateFolder };

// The n-th time from now on (1: the next one) that the layer performs the
// step, the step fails. Several faults may be pending at once.
void injectFileFault(FileStep step, int nth = 1);
void clearFileFaults();

// Called by the layer before each step: counts it and tells whether it must
// fail now.
bool fileStepFails(FileStep step);

}  // namespace corvina::platform
