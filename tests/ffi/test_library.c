/* The small library the external-library tests call: structs filled and returned by pointer,
   strings returned, arguments of mixed types and sixteen of them. Its structs use fields whose
   natural alignment matches the packed layout scripts declare. */
#include <string.h>

struct sample {
    int count;
    int flag;
    double ratio;
    const char* label;
    char tag;
};

/* Fills a struct passed by pointer; the label points at this library's own text. */
void fill_sample(struct sample* s) {
    s->count = 42;
    s->flag = 1;
    s->ratio = 2.5;
    s->label = "filled";
    s->tag = 'T';
}

/* A pointer to a struct of this library, far above 4 GiB in a 64-bit process. */
struct sample* shared_sample(int count) {
    static struct sample s;
    s.count = count;
    s.flag = 0;
    s.ratio = 0.25;
    s.label = "shared";
    s.tag = 'S';
    return &s;
}

const char* greeting(void) { return "hello from C"; }

const char* no_text(void) { return 0; }

/* The length of a struct's label, or -1 when it is null. */
int label_length(const struct sample* s) { return s->label ? (int)strlen(s->label) : -1; }

/* Each argument weighs in by its kind, so a value in the wrong place changes the sum. */
int mixed(int n, char c, int flag, const char* text, const struct sample* s) {
    return n * 1000000 + c * 1000 + flag * 100 + (int)strlen(text) * 10 + (s ? s->count : 0) % 10;
}

/* Sixteen arguments, each weighted by its position. */
int weighted16(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10,
               int a11, int a12, int a13, int a14, int a15, int a16) {
    return a1 * 1 + a2 * 2 + a3 * 3 + a4 * 4 + a5 * 5 + a6 * 6 + a7 * 7 + a8 * 8 + a9 * 9 +
           a10 * 10 + a11 * 11 + a12 * 12 + a13 * 13 + a14 * 14 + a15 * 15 + a16 * 16;
}

char next_char(char c) { return (char)(c + 1); }

int is_positive(int n) { return n > 0; }

/* The trivial function the call benchmark calls. */
int add_one(int n) { return n + 1; }
