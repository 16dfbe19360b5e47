// Value constructors that allocate, type names, rounding and day numbers.
#include "core/value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/intern.h"
#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"

// ORDER TYPE
static const char* const type_names[] = {
    "none!",     "unset!",      "logic!",    "integer!", "decimal!",  "char!",     "tuple!",
    "pair!",     "string!",     "binary!",   "block!",   "word!",     "set-word!", "get-word!",
    "lit-word!", "refinement!", "paren!",    "path!",    "file!",     "url!",      "email!",
    "issue!",    "tag!",        "object!",   "function!","native!",   "op!",       "datatype!",
    "error!",    "time!",       "date!",     "money!",   "image!",    "vector!",   "bitset!",
    "set-path!", "get-path!",   "lit-path!", "library!", "routine!",  "struct!",   "port!",
};
// Only the count is checked: two swapped names still compile, so the order has to be kept by hand.
static_assert(std::size(type_names) == TYPE_COUNT, "one name per TypeId");

const char* type_name(TypeId t) { return t < TYPE_COUNT ? type_names[t] : "?"; }

Value make_tuple4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    Value v{};
    v.type = TYPE_TUPLE;
    v.tuple[0] = a;
    v.tuple[1] = b;
    v.tuple[2] = c;
    v.tuple[3] = d;
    v.tuple_len = d == 255 ? 3 : 4;
    return v;
}

Value make_string_n(TypeId t, const char* text, size_t n) {
    Series* s = series_new(KIND_TEXT, static_cast<uint32_t>(n));
    series_append_bytes(s, text, static_cast<uint32_t>(n));
    return make_series(t, s);
}

Value make_string(const char* text) { return make_string_n(TYPE_STRING, text, strlen(text)); }

Value make_binary(const uint8_t* bytes, size_t n) {
    Series* s = series_new(KIND_BYTES, static_cast<uint32_t>(n));
    series_append_bytes(s, bytes, static_cast<uint32_t>(n));
    return make_series(TYPE_BINARY, s);
}

Value make_block(uint32_t capacity) { return make_series(TYPE_BLOCK, series_new(KIND_VALUES, capacity)); }

Value make_word_text(TypeId t, const char* name) { return make_word(t, intern(name)); }

// Keeps the caller's pointer and sizes as given: no pixel is copied, and sizes below 1 must
// already have been raised, as make_image_uncleared does.
Value make_image_over(int width, int height, uint8_t* pixels) {
    Image* img = mem_new<Image>();
    img->width = width;
    img->height = height;
    img->pixels = pixels;
    Value v{};
    v.type = TYPE_IMAGE;
    v.image = img;
    return v;
}

Value make_image_uncleared(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // Widened before multiplying, since 30000 x 30000 x 4 is 3.6 billion and would overflow an
    // int.
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    return make_image_over(width, height, static_cast<uint8_t*>(mem_alloc_bytes(bytes)));
}

Value make_image(int width, int height) {
    Value v = make_image_uncleared(width, height);
    // The sizes come from the record because they may have been raised: a 0 x 5 request clears 1 x
    // 5 x 4 = 20 bytes.
    memset(v.image->pixels, 0, static_cast<size_t>(v.image->width) * static_cast<size_t>(v.image->height) * 4);
    return v;
}

bool image_size_allowed(int64_t width, int64_t height) {
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
    // Dividing the limit avoids a product that could overflow; with a limit of 100 and a width of
    // 30, the height may reach 3.
    return width <= LIMIT_IMAGE_PIXELS && height <= LIMIT_IMAGE_PIXELS / width;
}

int64_t round_half_away(double d) {
    // Rounds the magnitude and puts the sign back: -2.5 becomes -floor(3.0) = -3, where floor(d +
    // 0.5) alone would give -2.
    double r = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
    // Out of range (and NaN) gives the most negative integer, as the hardware conversion does.
    if (!(r > -9.2233720368547758e18 && r < 9.2233720368547758e18)) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Eras of 400 years (146097 days), months counted from March inside the era. Both directions
// work in 128 bits, so any 64-bit input is defined: a day number too large for 64 bits keeps
// its low 64 bits, as integer arithmetic does.
using Wide = __int128;

// Division truncates towards zero, so one is taken off when a remainder is left and the signs
// differ: -1 by 12 gives -1, not 0.
static Wide floor_div(Wide a, Wide b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
    // A single month count makes the carry automatic: month 14 of 2023 comes out as month 2 of
    // 2024.
    const Wide months = Wide(year) * 12 + (Wide(month) - 1);
    Wide y = floor_div(months, 12);
    const Wide m = months - y * 12 + 1;
    // January and February count to the year before, which puts the leap day last in its year.
    y -= m <= 2;
    const Wide era = floor_div(y, 400);
    const Wide yoe = y - era * 400;
    // Days before the month, counted from 1 March: April gives (153 + 2) / 5 = 31, May 61.
    const Wide doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const Wide doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era * 146097 + doe - 719468 + (Wide(day) - 1));
}

void civil_from_days(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
    const Wide z = Wide(days) + 719468;
    const Wide era = floor_div(z, 146097);
    const Wide doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; the last term keeps day 146096, the end of
    // an era, in year 399 instead of 400.
    const Wide yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const Wide doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const Wide mp = (5 * doy + 2) / 153;
    const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which move the year
    // on by one below.
    const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int64_t>(yoe + era * 400 + (m <= 2));
    *month = m;
    *day = d;
}
