// Files and directories without ports: read and write of whole files, directory listings, and
// exists?, size?, dir?, make-dir, rename, delete. Failures answer none or false and never raise,
// except read of a directory named without its trailing slash.
#include "ports/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "core/series.h"
#include "lang/mold.h"
#include "lang/native_specs.h"
#include "natives/series.h"
#include "ports/port.h"
#include "ports/scheme.h"

// ---- read -------------------------------------------------------------------------------------

// The whole stream (at most limit bytes when limit >= 0) in a new series of the kind, or null
// when it would not fit in one. A regular file is read with a single fread into storage of its
// size plus one byte (the byte that finds the end); other streams grow by doubling.
static Series* read_stream(FILE* f, int64_t limit, SeriesKind kind) {
    struct stat st;
    int64_t expected = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 4096;
    uint64_t target = limit >= 0 ? static_cast<uint64_t>(limit) : UINT64_MAX;
    constexpr uint64_t most = UINT32_MAX / 2;
    uint64_t room = std::min<uint64_t>(target, static_cast<uint64_t>(expected) + 1);
    if (room > most) return nullptr;
    Series* s = series_new_unfilled(kind, static_cast<uint32_t>(room));
    uint64_t length = 0;
    while (length < target) {
        if (length == s->capacity) {
            uint64_t grown = std::min<uint64_t>(target, uint64_t{s->capacity} * 2);
            if (grown > most) return nullptr;
            series_ensure(s, static_cast<uint32_t>(grown));
        }
        uint64_t want = std::min<uint64_t>(s->capacity, target) - length;
        size_t got = fread(s->bytes + length, 1, want, f);
        length += got;
        if (got < want) break;
    }
    series_fill_done(s, static_cast<uint32_t>(length));
    return s;
}

std::string files_full_path(const std::string& path) {
    char* full = realpath(path.c_str(), nullptr);
    std::string shown = full ? full : path;
    free(full);
    return shown;
}

Value files_list_directory(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return make_none();
    Value block = make_block(16);
    std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (stat((prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) name += '/';
        series_append_value(block.series, make_string_n(TYPE_FILE, name.data(), name.size()));
    }
    closedir(dir);
    return block;
}

Value files_read(const Value& source, int64_t part, bool binary, bool lines) {
    std::string path = files_local_path(source);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if ((!path.empty() && path.back() == '/') || path == "." || path == "..") return files_list_directory(path);
        raise_error("cannot-open", files_full_path(path).c_str());
    }
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return make_none();
    Series* s = read_stream(f, part, binary || lines ? KIND_BYTES : KIND_TEXT);
    fclose(f);
    if (!s) return make_none();
    // /binary is tested first: read/binary/lines gives the bytes.
    if (lines && !binary) return port_bytes_result(s->bytes, s->length, false, true);
    return make_series(binary ? TYPE_BINARY : TYPE_STRING, s);
}

// ---- write ------------------------------------------------------------------------------------

bool files_write(const Value& destination, const Value& value, int64_t part, bool append, bool lines) {
    // The bytes are made before the file is opened: making them can raise (a structure nested
    // too deeply to mold), and opening for writing empties the file.
    std::string bytes;
    if (lines && value.type == TYPE_BLOCK) {
        for (uint32_t i = value.index; i < value.series->length; i++) {
            bytes += mold_data_text(value.series->cells[i], false);
            bytes += '\n';
        }
    } else if (lines) {
        bytes = mold_data_text(value, false) + "\n";
    } else if (value.type == TYPE_STRING || value.type == TYPE_BINARY) {
        uint32_t n = series_remaining(value);
        if (part >= 0 && part < n) n = static_cast<uint32_t>(part);
        bytes.assign(series_text(value.series, value.index), n);
    } else {
        bytes = mold_data_text(value, true);
    }
    return files_write_bytes(files_local_path(destination), bytes, append);
}

bool files_write_bytes(const std::string& path, const std::string& bytes, bool append) {
    FILE* f = fopen(path.c_str(), append ? "ab" : "wb");
    if (!f) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && written;
}

// ---- exists?, size?, dir? ---------------------------------------------------------------------

// stat of a value's local path; urls are not examined and fail.
static bool stat_of(const Value& target, struct stat* st) {
    if (target.type == TYPE_URL) return false;
    return stat(files_local_path(target).c_str(), st) == 0;
}

void n_exists_q(Value* result, Value* args, int count) {
    struct stat st;
    *result = make_logic(stat_of(series_arg(args, count, 0), &st));
}

void n_size_q(Value* result, Value* args, int count) {
    struct stat st;
    *result = stat_of(series_arg(args, count, 0), &st) ? make_integer(st.st_size) : make_none();
}

void n_dir_q(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    if (UrlDirQ dir_q = target.type == TYPE_URL ? url_dir_q_of(target) : nullptr) {
        *result = make_logic(dir_q(target));
        return;
    }
    struct stat st;
    *result = make_logic(stat_of(target, &st) && S_ISDIR(st.st_mode));
}

// ---- make-dir, rename, delete -----------------------------------------------------------------

// make-dir: path /deep. With /deep every leading directory is made first; failures are ignored.
void n_make_dir(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, native_cell(SPEC_MAKE_DIR, "path"));
    std::string path = files_local_path(target);
    if (series_flag(args, count, native_cell(SPEC_MAKE_DIR, "/deep"))) {
        for (size_t i = 1; i < path.size(); i++) {
            if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
        }
    }
    mkdir(path.c_str(), 0777);
    *result = target;
}

// rename never replaces an existing file: the new name must be free, as on systems whose rename
// refuses an existing target. A file system without the no-replace rename is asked whether the
// new name is taken first.
void n_rename(Value* result, Value* args, int count) {
    const Value& old_name = series_arg(args, count, 0);
    const Value& new_name = series_arg(args, count, 1);
    if (old_name.type == TYPE_FILE && new_name.type == TYPE_FILE) {
        std::string from = files_local_path(old_name), to = files_local_path(new_name);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0 && errno == EINVAL) {
            struct stat st;
            if (lstat(to.c_str(), &st) != 0) rename(from.c_str(), to.c_str());
        }
    }
    *result = old_name;
}

// delete: a file. A name written as a directory (ending in a slash) removes that directory when
// it is empty, which delete-dir relies on for its last step; a directory named as a file stays.
void n_delete(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    if (target.type == TYPE_FILE) {
        std::string path = files_local_path(target);
        if (!path.empty() && path.back() == '/') rmdir(path.c_str());
        else unlink(path.c_str());
    }
    *result = target;
}
