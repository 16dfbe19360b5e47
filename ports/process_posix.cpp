// Starting programs with posix_spawn. Children are not waited for; those that have ended are
// reaped whenever another is started, so a long-running script leaves no pile of zombies.
#include "ports/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

extern char** environ;

// Children started and not yet seen to end.
static std::vector<pid_t> started_children;

static void reap_ended_children() {
    auto ended = [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; };
    started_children.erase(std::remove_if(started_children.begin(), started_children.end(), ended),
                           started_children.end());
}

std::string process_self_path() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
    return std::string(path, static_cast<size_t>(n));
}

bool process_start(const char* program, const std::vector<std::string>& argv, bool search_path, bool inherit_io) {
    reap_ended_children();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!inherit_io) {
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&files, 3);  // sockets and files stay with us
    // The child starts with no blocked signals and every signal at its default action, whatever
    // this process ignores or blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // What this process wrote before stays ahead of what the child writes to the same streams.
    fflush(stdout);
    fflush(stderr);
    pid_t pid;
    int failed = search_path ? posix_spawnp(&pid, program, &files, &attributes, args.data(), environ)
                             : posix_spawn(&pid, program, &files, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed) return false;
    started_children.push_back(pid);
    return true;
}
