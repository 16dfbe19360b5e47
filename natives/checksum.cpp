// checksum (this system's 24-bit CRC, the Internet checksum, the case-folded table hash, MD5,
// SHA-1 and HMAC), compress and decompress. Digests and HMAC come from libcrypto's EVP
// interface, loaded on first use so that start-up does not pay for linking it; deflate and
// inflate from zlib, which is given no callbacks, so no exception can cross it.
#include "natives/checksum.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "core/error.h"
#include "core/intern.h"
#include "core/limits.h"
#include "core/series.h"
#include "lang/native_specs.h"

namespace {
struct Bytes {
    const uint8_t* data;
    uint32_t size;
};
}  // namespace

static Bytes bytes_from_position(const Value& v) { return {v.series->bytes + v.index, series_remaining(v)}; }

static bool is_string_or_binary(const Value& v) { return is_any_string(v.type) || v.type == TYPE_BINARY; }

// ---- the 24-bit CRC -------------------------------------------------------------------------

constexpr uint32_t CRC24_POLY = 0x864CFB;  // RFC 4880, most significant bit first
constexpr uint32_t CRC24_MASK = 0xFFFFFF;

// Entry i is eight steps of the polynomial division of i << 16, most significant bit first.
static const uint32_t* crc24_table() {
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = 0, d = i << 16;
            for (int step = 0; step < 8; step++) {
                c = ((c << 1) & CRC24_MASK) ^ (((c ^ d) & 0x800000) ? CRC24_POLY : 0);
                d <<= 1;
            }
            table[i] = c;
        }
        built = true;
    }
    return table;
}

// The register starts at the length plus the first byte (this system's own start value), so
// the result differs from the usual CRC-24 of the same bytes.
static uint32_t crc24(Bytes in) {
    if (in.size == 0) return 0;
    const uint32_t* table = crc24_table();
    uint32_t crc = (in.size + in.data[0]) & CRC24_MASK;
    for (uint32_t i = 0; i < in.size; i++)
        crc = ((crc << 8) & CRC24_MASK) ^ table[((crc >> 16) ^ in.data[i]) & 255];
    return crc;
}

uint32_t checksum_crc24(const uint8_t* data, uint32_t size) { return crc24({data, size}); }

// ---- the Internet checksum --------------------------------------------------------------------

// Big-endian 16-bit words, a trailing odd byte added as a low byte, folded ones' complement.
static uint32_t tcp_checksum(Bytes in) {
    if (in.size == 0) return 0xFFFF;
    uint64_t sum = 0;
    uint32_t i = 0;
    for (; i + 2 <= in.size; i += 2) sum += in.data[i] << 8 | in.data[i + 1];
    if (i < in.size) sum += in.data[i];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return ~static_cast<uint32_t>(sum) & 0xFFFF;
}

// ---- the table hash -------------------------------------------------------------------------

// Case folding of the hash: ASCII letters and the Latin-1 lower-case letters map to upper case.
static uint8_t hash_fold(uint8_t c) {
    if (c >= 97 && c <= 122) return c - 32;
    if (c == 154 || c == 157 || c == 158) return c - 16;
    if ((c >= 224 && c <= 246) || (c >= 248 && c <= 254)) return c - 32;
    if (c == 255) return 159;
    return c;
}

static void hash_mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

static uint32_t folded_word(const uint8_t* p) {
    return hash_fold(p[0]) | hash_fold(p[1]) << 8 | hash_fold(p[2]) << 16 |
           static_cast<uint32_t>(hash_fold(p[3])) << 24;
}

// The Jenkins lookup2 hash over case-folded bytes; the tail bytes are taken last byte first.
static uint32_t folded_hash(Bytes in) {
    uint32_t a = 0x9E3779B9, b = a, c = a;
    uint32_t i = 0;
    for (; in.size - i >= 12; i += 12) {
        a += folded_word(in.data + i);
        b += folded_word(in.data + i + 4);
        c += folded_word(in.data + i + 8);
        hash_mix(a, b, c);
    }
    c += in.size;
    uint32_t k = in.size - i;
    uint32_t t[11] = {};
    for (uint32_t j = 0; j < k; j++) t[j] = hash_fold(in.data[in.size - 1 - j]);
    c += t[10] << 24 | t[9] << 16 | t[8] << 8;
    b += t[7] << 24 | t[6] << 16 | t[5] << 8 | t[4];
    a += t[3] << 24 | t[2] << 16 | t[1] << 8 | t[0];
    hash_mix(a, b, c);
    return c;
}

// ---- digests ----------------------------------------------------------------------------------

// The runtime library matching the headers this unit was built with.
static const char* crypto_soname() {
    static const std::string name = "libcrypto.so." + std::to_string(OPENSSL_SHLIB_VERSION);
    return name.c_str();
}

// The few libcrypto routines the digests use, typed from their declarations.
struct Crypto {
    decltype(&EVP_Digest) digest;
    decltype(&EVP_md5) md5;
    decltype(&EVP_sha1) sha1;
    decltype(&EVP_Q_mac) q_mac;
};

template <typename F>
static void bind_symbol(void* library, const char* name, F* slot) {
    *slot = reinterpret_cast<F>(dlsym(library, name));
    if (!*slot) raise_error("cannot-open", crypto_soname(), name);
}

// libcrypto, opened on the first digest; raises cannot-open when the library or one of its
// routines is missing (and tries again on the next call).
static const Crypto& crypto() {
    static Crypto c;
    static bool loaded;
    if (loaded) return c;
    void* library = dlopen(crypto_soname(), RTLD_NOW | RTLD_LOCAL);
    if (!library) raise_error("cannot-open", crypto_soname());
    bind_symbol(library, "EVP_Digest", &c.digest);
    bind_symbol(library, "EVP_md5", &c.md5);
    bind_symbol(library, "EVP_sha1", &c.sha1);
    bind_symbol(library, "EVP_Q_mac", &c.q_mac);
    loaded = true;
    return c;
}

static Value digest(bool md5, Bytes in) {
    const Crypto& c = crypto();
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!c.digest(in.size ? in.data : out, in.size, out, &n, md5 ? c.md5() : c.sha1(), nullptr)) return make_none();
    return make_binary(out, n);
}

// HMAC with a 64-byte block: a longer key is first replaced by its digest.
static Value hmac(const char* md_name, Bytes key, Bytes in) {
    uint8_t out[EVP_MAX_MD_SIZE];
    size_t n = 0;
    static const uint8_t nothing = 0;
    if (!crypto().q_mac(nullptr, "HMAC", nullptr, md_name, nullptr, key.size ? key.data : &nothing, key.size,
                   in.size ? in.data : &nothing, in.size, out, sizeof out, &n))
        return make_none();
    return make_binary(out, n);
}

// ---- checksum -------------------------------------------------------------------------------

// Whether /method names md5 (true) or sha1 (false); anything else raises.
static bool method_is_md5(const Value& word) {
    if (word.type != TYPE_WORD && word.type != TYPE_LIT_WORD) raise_expect("checksum", "word", nullptr);
    const char* name = word.word.sym->text;
    if (strcasecmp(name, "md5") == 0) return true;
    if (strcasecmp(name, "sha1") == 0) return false;
    raise_error("invalid-arg", name);
}

// Cells: data /tcp /secure /hash size /method word /key key-value. /key decides first, then
// /method or /secure, then /tcp, then /hash, else the CRC.
void n_checksum(Value* result, Value* args, int count) {
    const Value& data = args[native_cell(SPEC_CHECKSUM, "data")];
    if (!is_string_or_binary(data)) raise_expect("checksum", "data", "any-string!");
    bool tcp = native_flag(args, count, native_cell(SPEC_CHECKSUM, "/tcp"));
    bool secure = native_flag(args, count, native_cell(SPEC_CHECKSUM, "/secure"));
    bool hash = native_flag(args, count, native_cell(SPEC_CHECKSUM, "/hash"));
    bool method = native_flag(args, count, native_cell(SPEC_CHECKSUM, "/method"));
    bool key = native_flag(args, count, native_cell(SPEC_CHECKSUM, "/key"));
    bool md5 = method && method_is_md5(args[native_cell(SPEC_CHECKSUM, "word")]);
    Bytes in = bytes_from_position(data);
    if (key) {
        const Value& key_value = args[native_cell(SPEC_CHECKSUM, "key-value")];
        if (!is_string_or_binary(key_value)) raise_expect("checksum", "key-value", nullptr);
        *result = hmac(md5 && !secure ? "MD5" : "SHA1", bytes_from_position(key_value), in);
    } else if (method || secure) {
        *result = digest(md5, in);
    } else if (tcp) {
        *result = make_integer(tcp_checksum(in));
    } else if (hash) {
        const Value& size = args[native_cell(SPEC_CHECKSUM, "size")];
        if (size.type != TYPE_INTEGER) raise_expect("checksum", "size", nullptr);
        *result = make_integer(size.integer > 1 ? folded_hash(in) % size.integer : 0);
    } else {
        *result = make_integer(crc24(in));
    }
}

// ---- compress, decompress ---------------------------------------------------------------------

// A zlib stream at level 6 followed by the input length, four bytes, least significant first.
void n_compress(Value* result, Value* args, int count) {
    const Value& v = args[0];
    Bytes in;
    if (v.type == TYPE_STRING)
        in = bytes_from_position(v);
    else if (v.type == TYPE_BINARY)
        in = {v.series->bytes, v.series->length};
    else {
        *result = v;
        return;
    }
    uLongf packed = compressBound(in.size);
    Series* s = series_new(KIND_BYTES, static_cast<uint32_t>(packed + 4));
    static const uint8_t nothing = 0;
    if (compress2(s->bytes, &packed, in.size ? in.data : &nothing, in.size, 6) != Z_OK) {
        *result = make_none();
        return;
    }
    for (int i = 0; i < 4; i++) s->bytes[packed + i] = static_cast<uint8_t>(in.size >> (8 * i));
    series_set_length(s, static_cast<uint32_t>(packed + 4));
    *result = make_series(TYPE_BINARY, s);
}

// Inflates the raw deflate data after the two header bytes until the final block. The output
// starts at 1024 bytes and doubles up to LIMIT_INFLATE_BYTES; a stream that would need more,
// a truncated stream or a malformed one gives false. The trailer is not read.
static bool inflate_into(Series* out, const uint8_t* data, uint32_t size) {
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = size;
    bool ok = false;
    for (;;) {
        zs.next_out = out->bytes + zs.total_out;
        zs.avail_out = static_cast<uInt>(out->capacity - zs.total_out);
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || zs.avail_out != 0) break;  // bad data or truncated
        if (out->capacity >= LIMIT_INFLATE_BYTES) break;
        long grown = static_cast<long>(out->capacity) * 2;
        series_ensure(out, static_cast<uint32_t>(grown < LIMIT_INFLATE_BYTES ? grown : LIMIT_INFLATE_BYTES));
    }
    if (ok) series_set_length(out, static_cast<uint32_t>(zs.total_out));
    inflateEnd(&zs);
    return ok;
}

void n_decompress(Value* result, Value* args, int count) {
    const Value& v = args[0];
    if (v.type != TYPE_BINARY) {
        *result = v;
        return;
    }
    const Series* in = v.series;
    if (in->length < 2 || in->bytes[0] != 0x78) {
        *result = make_none();
        return;
    }
    Series* out = series_new(KIND_TEXT, 1024);
    *result = inflate_into(out, in->bytes + 2, in->length - 2) ? make_series(TYPE_STRING, out) : make_none();
}
