// The loader: a whole source text to a block, with the script header recognised and removed.
#pragma once

#include "core/value.h"

// A new block of the values of text, header removed; when header is not null, the header
// block is stored there (none when the text has no header). The block's line_end flag is set.
Value load_text(const char* text, Value* header);
// The block load_text scans from text, before load_take_header.
Value load_scan(const char* text);
// What load_text does to the block it scanned: sets its line_end flag and removes a leading
// `zavik [...]` header, stored in header when that is not null (none when there is no header).
void load_take_header(const Value& block, Value* header);
// Reads a script file whole and loads it (header handed back when asked); raises
// cannot-open with the path when the file cannot be read.
Value load_script_file(const char* path, Value* header);
// load_script_file of a file value, its relative name resolved against the active directory
// as every file native resolves it.
Value load_script_value(const Value& file, Value* header);

// load source: a string or binary is loaded as text, a file as a script file (header removed);
// a block of exactly one value gives that value; any other value is returned as it is.
void n_load(Value* result, Value* args, int count);
