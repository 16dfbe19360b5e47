// Files without ports: local names of file values, read and write of whole files and
// directories, and the file-name natives.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"

// The local path of a file or string value (its text from the index): absolute texts as they
// are, ".", "./" and empty as the base directory (system/script/path), others appended to the
// base directory. Any other value gives the base directory. With for_port, a string in
// system/script/path also counts as the base directory.
std::string files_local_path(const Value& v, bool for_port = false);
// The language form of a local path: "." and empty segments dropped, ".." removing the previous
// segment of an absolute path, a leading slash kept; "." for nothing.
std::string files_zavik_form(const std::string& local);
// The process's working directory, or false when it cannot be read.
bool files_working_dir(std::string* out);

// The absolute form of a local path with links resolved, or the path itself when it cannot be
// resolved (the name error messages show).
std::string files_full_path(const std::string& path);
// A block of file values naming the entries of a directory (directories end in a slash), in
// the order the system gives them; none when it cannot be opened.
Value files_list_directory(const std::string& path);
// read of a file or string source: the file's text (a binary with binary, a block of lines with
// lines), at most part bytes when part >= 0; a directory listing for a name ending in a slash;
// none when the file cannot be opened. Raises cannot-open for a directory named without a slash.
Value files_read(const Value& source, int64_t part, bool binary, bool lines);
// write of a value to a file or string destination; false when the file cannot be opened.
bool files_write(const Value& destination, const Value& value, int64_t part, bool append, bool lines);
// Writes bytes to the file at a local path (appending when asked); false when it could not be
// opened or written whole, the close included (a full disk shows there).
bool files_write_bytes(const std::string& path, const std::string& bytes, bool append);
