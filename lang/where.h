// Where an error happened: the texts that scripts, --do code and console lines were loaded
// from are remembered with their blocks, so that the top-level trap can name the file and
// line of the evaluation position and show that line of source.
#pragma once

#include "core/value.h"

// Remembers the text a block was loaded from (header included, header_values values of it
// removed from the front of the block), under a name (a file path, "--do", "console"). The
// newest few texts are kept.
void where_remember(const char* name, const char* text, const Value& block, uint32_t header_values);

// Writes "** at NAME line N: SOURCE LINE" to standard error when the evaluation position lies
// in a block of a remembered text (nested blocks and parens included); nothing otherwise.
void where_report();
