// Fixed limits of the interpreter, each with the reason it exists.
#pragma once

enum {
    LIMIT_ARGS = 255,           // plain arguments of one function
    LIMIT_REFINEMENTS = 64,     // refinements of one function; later ones are ignored
    LIMIT_REF_ARGS = 256,       // arguments of all refinements of one function together
    LIMIT_LOCALS = 255,         // words after /local
    LIMIT_ARG_CELLS = 500,      // argument cells handed to one call
    LIMIT_PATH_REFINEMENTS = 32,// refinement names collected from one path call
    LIMIT_WORD_TOKEN = 510,     // characters kept of a word-like token
    LIMIT_URL_TEST = 499,       // characters examined when telling urls and emails from words
    LIMIT_FILE_TOKEN = 510,     // characters kept of a file name
    LIMIT_ISSUE_TOKEN = 60,     // characters kept of an issue
    LIMIT_CONSTRUCT_TOKEN = 30, // characters of a #[...] construction
    LIMIT_ESCAPE_NAME = 14,     // characters inside a ^(...) escape
    LIMIT_TUPLE = 10,           // components of a tuple
    LIMIT_MOLD_OBJECTS = 64,    // objects tracked by the mold cycle guard
    LIMIT_MOLD_DEPTH = 10000,   // nesting one mold writes: bounds its recursion on the machine stack
    LIMIT_COPY_FIELD_DEPTH = 64,// nesting a derived object copies of a field; deeper blocks stay shared
    LIMIT_COPY_BODY_DEPTH = 256,// nesting a derived object copies of a function body
    LIMIT_FOREACH_WORDS = 32,   // words of one foreach
    LIMIT_FOR_PASSES = 1000000, // passes of `for` when no loop limit is set
    LIMIT_PARSE_DEPTH = 10000,  // rule items run inside one another in one parse: bounds its recursion
    LIMIT_WAIT_SLICE_MS = 200,  // longest wait between window-message pumps while waiting on ports
    LIMIT_WAIT_PORTS = 64,      // ports one wait watches (the rest of its block is ignored)
    LIMIT_LINE_READ = 4095,     // characters one console read takes from standard input
    LIMIT_WHERE_LINE = 200,     // characters of source shown by the line that says where an error was
    LIMIT_NET_RECEIVE = 8192,   // bytes one socket receive asks for
    LIMIT_PORT_KINDS = 16,      // port kinds, and kinds of port object without a record, registered
                                //   at start-up (a fixed handful of units; more stops start-up)
    LIMIT_URL_SCHEMES = 32,     // url schemes registered at start-up (likewise)
    LIMIT_STRUCT_DECLARATIONS = 65536, // fields one struct lays out, nested ones included: a
                                //   nested declaration used many times would lay out for ever
};

// Bytes of machine stack the evaluator may use before it raises stack-overflow; the interpreter
// thread is created with more than this so the check always fires before the guard page.
// Sanitizer builds keep the used stack under 64 MiB: AddressSanitizer cannot clean up a deeper
// stack when an error unwinds it, and would report false errors afterwards.
#if defined(__SANITIZE_ADDRESS__)
constexpr long LIMIT_STACK_BYTES = 60L * 1024 * 1024;
#else
constexpr long LIMIT_STACK_BYTES = 900L * 1024 * 1024;
#endif
constexpr long INTERPRETER_STACK_BYTES = 1024L * 1024 * 1024;

// Bytes decompress may produce: a small hostile stream can declare or inflate to far more
// than it holds, so the output stops growing here and the result is none.
constexpr long LIMIT_INFLATE_BYTES = 1L << 30;

// Pixels one image may hold (1 GiB of pixel data): make image! and the decoders refuse more
// before they allocate anything, so a small hostile header cannot ask for huge memory.
constexpr long long LIMIT_IMAGE_PIXELS = 1LL << 28;
