// Stands in for a full disk: while a FileSizeLimit lives, this process cannot
// make any file longer than the given number of bytes. A write past the limit
// fails with an error (the signal the system would raise is ignored meanwhile);
// the old limit and signal handling come back when the object goes.
#pragma once

#include <QString>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <functional>

class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mOld{};
    struct sigaction mOldAction {};
};

// Runs `write` on a disk that takes no more than `limit` bytes a file and checks
// that the failure loses nothing and says so: `write` returns false, the file at
// `path` holds what it held before, nothing new is left in its folder, and the
// last message shown is `message` (an OK answer is queued for it; an empty one
// stands for none, for writers whose callers report).
void ExpectFailedWriteKeepsFile(const QString& path, uint64_t limit, const std::function<bool()>& write,
                                const QString& message);
