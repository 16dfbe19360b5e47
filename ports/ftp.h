// The FTP client behind read, write and dir? of ftp urls.
#pragma once

#include <string>

#include "core/value.h"

// The entries of a directory listing (machine or long form) as a block of file values, "/"
// after directories, in the listing's order; "total " lines, "." and ".." are skipped.
Value ftp_listing(const std::string& data);
