// Windows, events and painting on the headless window system: the registry and the controls
// made for faces, events pushed into the headless queue and delivered to feels and actions,
// and canvases painted pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/boot_image.h"
#include "lang/eval.h"
#include "lang/load.h"
#include "lang/mold.h"
#include "lang/trap.h"
#include "view/event.h"
#include "view/face.h"
#include "view/render.h"
#include "view/window.h"
#include "view/ws_headless.h"

namespace {

// One interpreter is booted for the whole suite, so words set by one test are still set in the
// next. A test builds faces from script text, pushes events into the headless queue and lets
// pumped() deliver them, then checks the headless records, the script's values or its output.
class Windows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Both variables go before booting, so a desktop on the machine running the tests has no
        // part in them.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        memory_init();
        boot_environment();
        boot_run_texts(boot_image);
    }
    // Windows left open by the previous test would otherwise still be there, since the interpreter
    // is shared.
    void SetUp() override { run("unview/all"); }

    static Value run(const std::string& text) {
        Value result;
        trap_top_level(load_text(text.c_str(), nullptr), &result);
        return result;
    }
    static std::string molded(const std::string& text) { return mold_text(run(text), true); }
    // Standard output of code run after the events queued so far are delivered.
    static std::string pumped(const std::string& code = "") {
        // Capturing starts before the pump, so the result holds what the callbacks print first and
        // then what the code prints. The code sees the state the events left behind.
        testing::internal::CaptureStdout();
        view_pump(0);
        if (!code.empty()) run(code);
        return testing::internal::GetCapturedStdout();
    }
    // The newest window, which control() and control_id() also look in. A test that opens another
    // window must keep the earlier number itself.
    static int window() { return headless_last_window(); }
    static const HeadlessControl& control(int n) { return *headless_control(headless_control_of(window(), n)); }
    static int control_id(int n) { return headless_control_of(window(), n); }
};

TEST_F(Windows, WindowSizesPositionsAndTitles) {
    // A size of 10x10 is raised to 20x20, and an empty text leaves the bare program name as title.
    run("w: make face [size: 10x10 text: \"\" offset: none pane: []] view/new w");
    const HeadlessWindow* hw = headless_window(window());
    EXPECT_EQ(hw->width, 20);
    EXPECT_EQ(hw->height, 20);
    EXPECT_EQ(hw->x, 60);
    EXPECT_EQ(hw->title, "ZAVIK");
    // Showing the face again updates the same window: title and size follow the face, the offset
    // does not.
    run("w/text: \"abc\" w/size: 300x200 w/offset: 5x5 show w");
    EXPECT_EQ(hw->title, "ZAVIK - abc");
    EXPECT_EQ(hw->width, 300);
    EXPECT_EQ(hw->x, 60) << "an existing window is never moved";
    run("v: make face [size: none text: \"v\" pane: []] view/new v");
    EXPECT_EQ(headless_window(window())->width, 400);
    EXPECT_EQ(headless_window(window())->height, 300);
}

TEST_F(Windows, ControlKindsFromStyles) {
    // The style alone does not settle the kind. A field is a native control only with the edit
    // feel and no effect, so the second and the last child become canvases, while an area stays
    // one even without a feel. Case does not matter in a style name, and a tog becomes a check
    // box.
    run("w: make face [size: 300x200 pane: reduce ["
        "make face [style: 'field feel: ctx-text/edit text: \"f\"]"
        "make face [style: 'field feel: ctx-text/edit effect: [gradient 1.2.3 4.5.6]]"
        "make face [style: 'area feel: none]"
        "make face [style: 'BTN text: \"b\"]"
        "make face [style: 'tog data: true]"
        "make face [style: 'radio data: none state: true]"
        "make face [style: 'progress size: 500x30]"
        "make face [style: 'field]"
        "]] view/new w");
    const ControlKind kinds[] = {CONTROL_FIELD,  CONTROL_CANVAS, CONTROL_AREA,     CONTROL_BUTTON,
                                 CONTROL_CHECK, CONTROL_RADIO,  CONTROL_PROGRESS, CONTROL_CANVAS};
    for (int i = 0; i < 8; i++) EXPECT_EQ(control(i).kind, kinds[i]) << "child " << i;
    EXPECT_EQ(control(0).text, "f");
    EXPECT_TRUE(control(4).checked);
    EXPECT_TRUE(control(5).checked) << "state stands in for data";
    EXPECT_EQ(control(6).width, 300) << "cut to the client width";
    EXPECT_EQ(molded("f: pick w/pane 1 same? w f/parent-face"), "true");
    // A control action repositions the window's controls, no longer cut.
    headless_push_click(control_id(3));
    pumped();
    EXPECT_EQ(control(6).width, 500);
}

TEST_F(Windows, ControlStateIsCopiedIntoFaces) {
    // The check's action reads both controls through their faces: its own data, which the click
    // turns from true to false, and the area's text. Both must have been copied from the controls
    // before the action runs.
    run("w: make face [size: 300x200 pane: reduce ["
        "c: make face [style: 'check data: true action: [print [\"action\" c/data get-face f]]]"
        "f: make face [style: 'area feel: ctx-text/edit text: \"\" offset: 0x30]"
        "]] view/new w");
    std::string big(5000, 'x');
    // The queue is delivered in order, so the typing has to be pushed before the click whose
    // action prints the text.
    headless_push_typing(control_id(1), big.c_str());
    headless_push_click(control_id(0));
    std::string out = pumped("print length? f/text");
    EXPECT_EQ(out, "action false " + big + "\n5000\n") << "the whole text, not 4094 characters of it";
}

TEST_F(Windows, MouseEventsFindTheDeepestFace) {
    // Inside the canvas, a covers 10x10 up to 60x60 and b covers 30x30 up to 80x80, so they
    // overlap from 30x30 to 60x60. Later faces in a pane lie on top. Each engage logs the offset
    // relative to its own face; b adds the shift state, which makes its entry one value longer.
    run("log: copy [] w: make face [size: 300x200 pane: reduce [make face [offset: 10x10 size: 200x100 text: \"canvas\""
        " feel: make face/feel [engage: func [f a e] [append log reduce [f/text a e/offset]]]"
        " pane: reduce ["
        "  make face [text: \"a\" offset: 10x10 size: 50x50 action: [append log 'action-a]]"
        "  make face [text: \"b\" offset: 30x30 size: 50x50"
        "   feel: make face/feel [engage: func [f a e] [append log reduce [f/text a e/offset e/shift]]]]"
        "]]]] view/new w");
    int canvas = control_id(0);
    // The point is given in canvas coordinates, and b logs it as 45 - 30 = 15, that is 15x15.
    headless_push_mouse(canvas, MOUSE_DOWN, 45, 45, Modifiers{true, false, false});  // over a and b: b is on top
    headless_push_mouse(canvas, MOUSE_DOWN, 15, 15);  // a alone: no engage
    headless_push_mouse(canvas, MOUSE_UP, 15, 15);    // a's action
    // No sub-face covers this point, so the canvas's own engage gets it with the offset unchanged.
    headless_push_mouse(canvas, MOUSE_UP, 150, 80);   // the canvas itself
    headless_push_mouse(canvas, MOUSE_DOWN, 15, 15);  // a double click keeps its second press
    headless_push_mouse(canvas, MOUSE_UP, 15, 15);
    pumped();
    EXPECT_EQ(molded("log"), "[\"b\" down 15x15 true action-a \"canvas\" up 150x80 action-a]");
}

TEST_F(Windows, KeysShortcutsAndDetect) {
    // The detect sees a key before the shortcut does: it logs every key it gets and returns none
    // for control-C, which ends that event there, or the event itself, which lets it go on. That
    // is why f1 stands before help in the log.
    run("log: copy [] w: make face [size: 300x200"
        " feel: make face/feel [detect: func [f e] [append log e/key either e/key = #\"^C\" [none] [e]]]"
        " pane: reduce [make face [style: 'button keycode: 'f1 action: [append log 'help]]]] view/new w");
    headless_push_key(window(), 'C', Modifiers{false, true, false});
    headless_push_key(window(), VK_F1 + 4, Modifiers{false, true, false});
    // Control with a digit, like the plain letter after it, leaves no entry in the log.
    headless_push_key(window(), '5', Modifiers{false, true, false});
    headless_push_key(window(), 'A');
    headless_push_key(window(), VK_F1);
    headless_push_key(window(), VK_LEFT);
    pumped();
    EXPECT_EQ(molded("log"), "[#\"^C\" f5 f1 help left]");
}

TEST_F(Windows, CloseResizeAndErrorsInCallbacks) {
    run("w: make face [size: 300x200 feel: make face/feel [detect: func [f e] [none]]] view/new w");
    int kept = window();
    headless_push_close(kept);
    pumped();
    EXPECT_TRUE(headless_window(kept)->alive) << "a detect returning none keeps the window";
    // The detect prints first and then raises, so the output proves that it ran and the error text
    // that it failed.
    run("w/feel/detect: func [f e] [print \"detect\" 1 / 0]");
    testing::internal::CaptureStderr();
    headless_push_close(kept);
    std::string out = pumped();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "detect\n");
    // The first 31 characters reach just past "divide-by-", so the rest of the message is not
    // pinned.
    EXPECT_EQ(err.substr(0, 31), "** Doru event error: divide-by-");
    EXPECT_FALSE(headless_window(kept)->alive) << "a detect that raises must not keep a window open for ever";
    EXPECT_EQ(molded("length? system/view/screen-face/pane"), "0");

    // This detect passes the event on after printing it. Without the resize option neither the
    // detect nor the face's size notices the new window size; with it, the detect prints the event
    // and the face takes the size.
    run("r: make face [size: 300x200 feel: make face/feel [detect: func [f e] [print [e/type e/offset] e]]] view/new r");
    headless_push_resize(window(), 350, 250);
    EXPECT_EQ(pumped("print r/size"), "300x200\n") << "without the resize option";
    run("r/options: [resize]");
    headless_push_resize(window(), 360, 260);
    EXPECT_EQ(pumped("print r/size"), "resize 360x260\n360x260\n");
}

TEST_F(Windows, UnviewAndHide) {
    // The screen face's pane lists the open windows, and unview takes the last one off it, here b.
    // The window itself is only hidden at that point; showing the screen face destroys it. With a
    // single window left, a plain unview changes nothing, and unview/all is needed to close it.
    run("a: make face [size: 100x100] b: make face [size: 100x100] view/new a view/new b");
    int second = window();
    EXPECT_EQ(molded("same? hide a a"), "true");
    run("unview");
    EXPECT_FALSE(headless_window(second)->visible);
    EXPECT_TRUE(headless_window(second)->alive) << "hidden, destroyed by the next show of the screen";
    EXPECT_EQ(molded("length? system/view/screen-face/pane"), "1");
    run("unview");
    EXPECT_EQ(molded("length? system/view/screen-face/pane"), "1") << "the main window stays";
    run("show system/view/screen-face");
    EXPECT_FALSE(headless_window(second)->alive);
    run("unview/all");
    EXPECT_FALSE(any_window_live());
}

TEST_F(Windows, TimersTickEveryFaceWithARate) {
    run("n: 0 m: 0 w: make face [size: 100x100 pane: reduce ["
        "make face [rate: 10 feel: make face/feel [engage: func [f a e] [if a = 'time [n: n + 1]]]]"
        "make face [rate: 4 feel: make face/feel [engage: func [f a e] [if a = 'time [m: m + 1]]]]]] view/new w");
    // A window has one timer, set by its fastest face: rate 10 gives 1000 / 10 = 100 ms, against
    // 250 ms for rate 4.
    EXPECT_EQ(headless_window(window())->timer_ms, 100);
    run("w/pane/1/rate: 1000 show w");
    EXPECT_EQ(headless_window(window())->timer_ms, 10) << "1 ms clamped to 10";
    run("w/pane/1/rate: 0 show w");
    // A rate of 0 still ticks, at 50 ms; the other face alone would have given 250.
    EXPECT_EQ(headless_window(window())->timer_ms, 50);
    run("wait 0.2");
    // Each tick of the shared timer reaches both faces, whatever their own rates, so the two
    // counts stay equal.
    EXPECT_EQ(molded("all [n > 1 n = m]"), "true");
}

// ---- painting -----------------------------------------------------------------------------------

struct Pixels {
    // The bytes must be declared before the image, because members are initialised in that order
    // and the image takes their address. Moving the vector keeps its buffer, so the pointer
    // survives a move; a copy's image would still point at the buffer it was copied from.
    std::vector<uint8_t> bytes;
    Image image;
    Pixels(int w, int h) : bytes(static_cast<size_t>(w) * h * 4), image{w, h, bytes.data()} {}
    // Gives a colour as a script would write it, "red.green.blue", leaving out the fourth byte.
    std::string at(int x, int y) const {
        const uint8_t* p = &bytes[(static_cast<size_t>(y) * image.width + x) * 4];
        return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]);
    }
};

// The canvas is as large as the face's size. The top is its row within the window and the window
// height the span of the window's gradient; both matter when the window shows through.
Pixels paint(const Value& face, const Value& window_face = make_none(), int top = 0, int window_height = 0) {
    int w, h;
    face_pair(face, "size", &w, &h);
    Pixels p(w, h);
    paint_face_canvas(face, CONTROL_CANVAS, window_face, top, window_height, &p.image);
    return p;
}

TEST_F(Windows, PaintingLayers) {
    // The centre is 20x10. An unrotated arrow would point up and cover 20x4; turned by 90 degrees
    // its tip lies to the right, between columns 26 and 28.
    Value plain = run("make face [size: 40x20 color: none edge: none font: none text: none effect: [arrow rotate 90]]");
    Pixels arrow = paint(plain);
    EXPECT_EQ(arrow.at(0, 0), "224.224.224") << "no window: the default background";
    EXPECT_EQ(arrow.at(26, 10), "0.0.0") << "the tip at radius 7 to the right";
    EXPECT_EQ(arrow.at(28, 10), "224.224.224");
    EXPECT_EQ(arrow.at(20, 4), "224.224.224") << "rotated: nothing above the centre";

    // The outline runs one pixel inside the face's border, so on a 10x10 face it lies on rows and
    // columns 1 and 8, with the face's colour on both sides of it.
    Value edged = run("make face [size: 10x10 color: 0.0.255 text: none edge: make object! [size: 3x3 color: 255.0.0]]");
    Pixels e = paint(edged);
    EXPECT_EQ(e.at(0, 0), "0.0.255");
    EXPECT_EQ(e.at(1, 1), "255.0.0");
    EXPECT_EQ(e.at(8, 5), "255.0.0");
    EXPECT_EQ(e.at(9, 5), "0.0.255");
    EXPECT_EQ(e.at(2, 2), "0.0.255") << "one pixel wide whatever its size";

    Value window_face = run("make face [color: none effect: [gradient 0x1 255.0.0 0.0.255]]");
    Value behind = run("make face [size: 10x10 color: none edge: none text: none]");
    // Over 256 rows the gradient changes by about one step a row, so row 9 is 255 - 9 = 246 red
    // and 9 blue.
    Pixels g = paint(behind, window_face, 0, 256);
    EXPECT_EQ(g.at(0, 0), "255.0.0");
    EXPECT_EQ(g.at(0, 9), "246.0.9") << "rows of the window's gradient behind the canvas";
}

TEST_F(Windows, PaintingImagesAndSubFaces) {
    // Opaque black with one red pixel at the top-left, on blue faces.
    Value img = run("i: make image! 50x50 poke i 1 255.0.0 i");
    ASSERT_EQ(img.type, TYPE_IMAGE);
    // Twice the image's size, so each image pixel covers 2x2: the red one fills 0x0 to 1x1, and
    // 2x2 is already black.
    Value big = run("make face [size: 100x100 color: 0.0.255 edge: none text: none image: i]");
    Pixels b = paint(big);
    EXPECT_EQ(b.at(1, 1), "255.0.0") << "stretched to 100x100";
    EXPECT_EQ(b.at(2, 2), "0.0.0");
    // The image is 10 pixels larger each way, so 5 are cut from every side and the face's 0x0
    // shows the image's 5x5.
    Value small = run("make face [size: 40x40 color: 0.0.255 edge: none text: none image: i]");
    Pixels s = paint(small);
    EXPECT_EQ(s.at(0, 0), "0.0.0") << "centred and cropped: the red corner is outside";

    // A 2x2 image of four colours tiled over a 5x5 face, and fitted to it.
    run("q: make image! 2x2 poke q 1 255.0.0 poke q 2 0.255.0 poke q 3 0.0.255 poke q 4 255.255.255");
    // Tiles repeat every two pixels: 3x3 falls on image pixel 1x1, and 4x2 on 0x0.
    Pixels tiled = paint(run("make face [size: 5x5 color: 0.0.0 edge: none text: none image: q effect: [tile]]"));
    EXPECT_EQ(tiled.at(2, 0), "255.0.0");
    EXPECT_EQ(tiled.at(3, 3), "255.255.255");
    EXPECT_EQ(tiled.at(4, 2), "255.0.0");
    Pixels fitted = paint(run("make face [size: 4x4 color: 0.0.0 edge: none text: none image: q effect: [fit]]"));
    EXPECT_EQ(fitted.at(1, 1), "255.0.0");
    EXPECT_EQ(fitted.at(2, 1), "0.255.0");
    EXPECT_EQ(fitted.at(3, 3), "255.255.255");
    Pixels flat = paint(run("make face [size: 3x3 color: 0.0.0 edge: none text: none image: make image! 3x3 effect: [emboss]]"));
    EXPECT_EQ(flat.at(1, 1), "127.127.127") << "emboss of a uniform image leaves the bias";

    run("calls: 0");
    // The function returns a face on every call and never none, so the painter's own bound ends
    // the iteration, after 600 calls.
    Value iterated = run("make face [size: 20x20 color: 0.0.0 edge: none text: none pane: func [f i] ["
                         "calls: calls + 1 make face [offset: 0x0 size: 5x5 color: 0.255.0 edge: none text: none]]]");
    Pixels it = paint(iterated);
    EXPECT_EQ(molded("calls"), "600");
    EXPECT_EQ(it.at(4, 4), "0.255.0");
    EXPECT_EQ(it.at(5, 5), "0.0.0");

    // Only false hides a sub-face; none counts as visible.
    Value hidden = run("make face [size: 20x20 color: 0.0.0 edge: none text: none pane: reduce ["
                       "make face [offset: 0x0 size: 5x5 color: 0.255.0 visible?: false]"
                       "make face [offset: 10x10 size: 5x5 color: 0.0.255 edge: none visible?: none text: none]]]");
    Pixels h = paint(hidden);
    EXPECT_EQ(h.at(1, 1), "0.0.0");
    EXPECT_EQ(h.at(11, 11), "0.0.255");
}

}  // namespace

namespace {

// Columns holding a pixel darker than 128 in any channel, as [first, last], or [-1, -1].
std::pair<int, int> dark_columns(const Pixels& p) {
    int first = -1, last = -1;
    for (int x = 0; x < p.image.width; x++) {
        for (int y = 0; y < p.image.height; y++) {
            const uint8_t* px = &p.bytes[(static_cast<size_t>(y) * p.image.width + x) * 4];
            // A pixel counts as dark when all three channels are below 128. One such pixel is
            // enough for its column, and as columns go from left to right, the last one found is
            // the rightmost.
            if (px[0] < 128 && px[1] < 128 && px[2] < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(Windows, TextAlignsAndWraps) {
    // Ends inside the alignment word: each caller adds the word and the bracket that closes the
    // font's block, then the para and the bracket that closes the face's.
    const char* font = "font: make object! [name: \"Liberation Sans\" size: 12 color: 0.0.0 align: '";
    Value right = run(std::string("make face [size: 200x40 color: 255.255.255 edge: none text: \"ab\" ") + font +
                      "right] para: make object! [origin: 2x2 margin: 2x2]]");
    std::pair<int, int> r = dark_columns(paint(right));
    // The margin of 2 puts the right limit at 200 - 2 = 198.
    EXPECT_GT(r.first, 170) << "flush against the right margin";
    EXPECT_LE(r.second, 198);
    Value left = run(std::string("make face [size: 200x40 color: 255.255.255 edge: none text: \"ab\" ") + font +
                     "left] para: none]");
    EXPECT_LT(dark_columns(paint(left)).first, 3) << "without para: origin 0x0";
    // A tab becomes spaces up to the next stop of the metric model; the glyphs come from the
    // real font, whose spaces are narrower, so only the order of the stops is pinned here.
    auto b_end = [&](int tabs) {
        // The b is the last glyph, so the last dark column is its right edge, which moves right as
        // the tab stop does.
        Value v = run(std::string("make face [size: 200x20 color: 255.255.255 edge: none text: \"a^-b\" ") + font +
                      "left] para: make object! [origin: 0x0 margin: 0x0 tabs: " + std::to_string(tabs) + "]]");
        return dark_columns(paint(v)).second;
    };
    EXPECT_LT(b_end(20), b_end(40));
    EXPECT_LT(b_end(40), b_end(80));
}

TEST_F(Windows, OwnerDrawnButtonFrames) {
    run("w: make face [size: 100x50 pane: reduce [make face [style: 'button size: 40x20 text: none color: 200.100.40"
        " edge: make object! [size: 1x1 color: 100.100.100]]]] view/new w");
    Pixels up(40, 20), down(40, 20);
    // Called directly, as the window system would to have a button drawn, once released and once
    // pressed.
    ws_sink.paint_button(control_id(0), &up.image, false);
    ws_sink.paint_button(control_id(0), &down.image, true);
    EXPECT_EQ(up.at(0, 0), "100.100.100");
    // With an edge of 100, the inner line at the top left is (100 + 765) / 4 = 216, and the one at
    // the bottom right is 100 / 2 = 50.
    EXPECT_EQ(up.at(1, 1), "216.216.216") << "light: (E + 765) / 4";
    EXPECT_EQ(up.at(38, 10), "50.50.50") << "dark: E / 2";
    EXPECT_EQ(up.at(20, 10), "200.100.40");
    EXPECT_EQ(down.at(20, 10), "150.75.30") << "pressed: three quarters";
}

}  // namespace
