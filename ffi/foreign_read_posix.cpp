// Foreign reads through a pipe: the kernel copies from the address and answers EFAULT where
// nothing is mapped or readable, where a plain read would fault. Each piece lies within one
// page (readable as a whole or not at all) and fits the pipe's atomic size.
#include "ffi/foreign_read.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <limits.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

// The pipe both ends of which this process holds; opened on first use.
static const int* probe_pipe() {
    static int fds[2] = {-1, -1};
    if (fds[0] < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
    return fds;
}

// The bytes from p to the end of its page, at most limit.
static size_t piece_at(const void* p, size_t limit) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t room = page - reinterpret_cast<uintptr_t>(p) % page;
    if (room > PIPE_BUF) room = PIPE_BUF;
    return room < limit ? room : limit;
}

// One piece through the pipe into out. The write is a raw system call: the sanitizers' own
// write checks the source bytes themselves first, which is the fault being avoided.
static bool copy_piece(void* out, const void* p, size_t n) {
    const int* fds = probe_pipe();
    if (fds[0] < 0) return false;
    if (syscall(SYS_write, fds[1], p, n) != static_cast<long>(n)) return false;
    return read(fds[0], out, n) == static_cast<ssize_t>(n);
}

bool foreign_copy(void* out, const void* p, size_t n) {
    auto* to = static_cast<char*>(out);
    auto* from = static_cast<const char*>(p);
    while (n > 0) {
        size_t piece = piece_at(from, n);
        if (!copy_piece(to, from, piece)) return false;
        to += piece;
        from += piece;
        n -= piece;
    }
    return true;
}

bool foreign_text(const void* p, std::string* text) {
    text->clear();
    auto* from = static_cast<const char*>(p);
    char buffer[PIPE_BUF];
    for (;;) {
        size_t piece = piece_at(from, sizeof buffer);
        if (!copy_piece(buffer, from, piece)) return false;
        const void* end = memchr(buffer, 0, piece);
        if (end) {
            text->append(buffer, static_cast<const char*>(end) - buffer);
            return true;
        }
        text->append(buffer, piece);
        from += piece;
    }
}
