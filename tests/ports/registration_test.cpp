// The registration seams the network, url, mail and sound units plug into: a kind and a scheme
// registered here are opened, read, written, waited on and closed by the generic natives
// through their records alone; a unit's record replaces the stand-in of the same name; urls of
// a scheme without a reader go to the record of any other url; port objects without a record
// take insert and close from their unit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/boot_image.h"
#include "lang/eval.h"
#include "lang/load.h"
#include "lang/mold.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"

namespace {

// A kind whose reads take what was written, and whose wait polls a pipe.
struct ProbePort : PortRecord {
    char written[32];
    int wait_fd;
};

ProbePort* probe_of(PortRecord* r) { return static_cast<ProbePort*>(r); }

Value probe_read(PortRecord* r, Context*, int64_t) { return make_string(probe_of(r)->written); }
void probe_write(PortRecord* r, Context*, const uint8_t* bytes, size_t n) {
    std::string text(reinterpret_cast<const char*>(bytes), n);
    snprintf(probe_of(r)->written, sizeof probe_of(r)->written, "%s", text.c_str());
}
int probe_handle(PortRecord* r) { return probe_of(r)->wait_fd; }
int64_t probe_length(PortRecord*) { return 42; }
int closes;
void probe_close(PortRecord*, Context*) { closes++; }

const PortKindType probe_type = {
    .name = "probe",
    .record_size = sizeof(ProbePort),
    .state_flags = 77,
    .state_func = 9,
    .line_end = "\n",
    .read = probe_read,
    .write = probe_write,
    .close = probe_close,
    .wait_handle = probe_handle,
    .length = probe_length,
};

int pipe_fds[2];

// Opens a probe port whose wait polls the read end of the test's pipe.
void probe_open(Value* result, const Value&, const PortSpec& spec, const OpenFlags&) {
    int64_t handle;
    ProbePort* r = probe_of(port_record_new(&probe_type, &handle));
    r->wait_fd = pipe_fds[0];
    Context* port = port_object_new(&probe_type, handle);
    port_set_field(port, "host", make_string(spec.host.c_str()));
    *result = make_object(port);
}

const UrlScheme probe_scheme = {.name = "probe", .open_forms = SPEC_URL | SPEC_BLOCK, .open = probe_open};

void any_read(Value* result, const Value& url, bool, bool) { *result = make_string(("any " + port_text(url)).c_str()); }
const UrlScheme any_scheme = {.name = URL_ANY_SCHEME, .read = any_read};
const UrlScheme any_stand_in = {.name = URL_ANY_SCHEME};  // no routines: url reads raise again

void smtp_open(Value* result, const Value&, const PortSpec&, const OpenFlags&) { *result = make_string("mail unit"); }
const UrlScheme smtp_scheme = {.name = "smtp", .open_forms = SPEC_BLOCK, .open = smtp_open};

// Port objects without a record: objects with a `probe-object` field.
bool object_owns(const Value& v) { return v.type == TYPE_OBJECT && ctx_find(v.object, intern("probe-object")) >= 0; }
void object_insert(Value* result, const Value&, const Value& v) { *result = v; }
void object_close(const Value& port) { ctx_put(port.object, intern("probe-object"), make_string("closed")); }
const PortObjectType object_type = {.name = "probe-object", .owns = object_owns, .insert = object_insert, .close = object_close};

class Registration : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        memory_init();
        boot_environment();
        boot_run_texts(boot_image);
        ASSERT_EQ(pipe(pipe_fds), 0);
    }
    static void TearDownTestSuite() {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
    }
    void SetUp() override {
        port_register_kind(&probe_type);
        url_register_scheme(&probe_scheme);
    }

    // The molded result of a script, or "!! id" for the error it raised.
    static std::string run(const char* text) {
        int saved = g.trap_depth;
        g.trap_depth = 1;
        std::string out;
        try {
            out = mold_text(do_block(load_text(text, nullptr), g.global), true);
        } catch (const Unwind&) {
            out = std::string("!! ") + g.error.id;
        }
        g.trap_depth = saved;
        return out;
    }
};

TEST_F(Registration, GenericNativesCallTheKindsRecord) {
    EXPECT_EQ(run("p: open probe://here  port? p"), "true");
    EXPECT_EQ(run("p/scheme"), "probe");
    EXPECT_EQ(run("p/host"), "\"here\"");
    EXPECT_EQ(run("p/state/flags"), "77");
    EXPECT_EQ(run("p/state/func"), "9");
    EXPECT_EQ(run("p/state/with"), "\"^/\"");
    EXPECT_EQ(run("write p \"abc\"  read p"), "\"abc\"");
    EXPECT_EQ(run("insert p 12  copy p"), "\"12\"");
    EXPECT_EQ(run("length? p"), "42");
    EXPECT_EQ(run("query p"), "none");
    EXPECT_EQ(run("first p"), "!! invalid-action");  // no first routine
    EXPECT_EQ(run("read-io p make string! 4 4"), "0");  // no read-io routine
    EXPECT_EQ(run("same? p open p"), "true");
    EXPECT_EQ(run("q: open [scheme: 'probe host: \"block\"]  q/host"), "\"block\"");
    EXPECT_EQ(run("port? open make object! [scheme: 'probe]"), "false");  // objects not in its forms
    closes = 0;
    EXPECT_EQ(run("close p  read p"), "none");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(run("p/state/flags"), "1024");
}

TEST_F(Registration, WaitPollsTheKindsHandle) {
    EXPECT_EQ(run("p: open probe://x  wait [p 0.05]"), "none");  // the pipe is empty
    ASSERT_EQ(write(pipe_fds[1], "!", 1), 1);
    EXPECT_EQ(run("same? p wait [p 5]"), "true");
    char byte;
    ASSERT_EQ(read(pipe_fds[0], &byte, 1), 1);
}

TEST_F(Registration, ARecordReplacesTheOneOfItsName) {
    EXPECT_EQ(run("port? open [scheme: 'smtp]"), "true");
    url_register_scheme(&smtp_scheme);
    EXPECT_EQ(run("open [scheme: 'smtp]"), "\"mail unit\"");
    port_units_init();  // start-up's registrations again: the mail unit's own record is back
    EXPECT_EQ(run("port? open [scheme: 'smtp]"), "true");
}

TEST_F(Registration, UrlsWithoutAReaderGoToAnyOtherUrl) {
    // Start-up's record for any other url reads none and writes nothing.
    const UrlScheme* start_up = url_find_scheme(URL_ANY_SCHEME);
    EXPECT_EQ(run("read probe://x"), "none");
    url_register_scheme(&any_stand_in);
    EXPECT_EQ(run("read probe://x"), "!! native-not-implemented");
    url_register_scheme(&any_scheme);
    EXPECT_EQ(run("read probe://x"), "\"any probe://x\"");
    EXPECT_EQ(run("read unregistered://x"), "\"any unregistered://x\"");
    EXPECT_EQ(run("write unregistered://x 1"), "!! native-not-implemented");
    url_register_scheme(start_up);
}

TEST_F(Registration, PortObjectsWithoutARecord) {
    EXPECT_EQ(run("o: make object! [__port: true probe-object: 1]  same? o insert o 5"), "true");
    port_register_object_type(&object_type);
    EXPECT_EQ(run("insert o 5"), "5");
    EXPECT_EQ(run("close o  o/probe-object"), "\"closed\"");
    EXPECT_EQ(run("read o"), "none");  // no record: not a native port
}

}  // namespace
