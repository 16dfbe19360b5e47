// A canvas on a real display shows exactly the pixels the headless painter makes for the same
// face. Runs only when tests/view/windows_xvfb_test.py starts it with the display it made
// (ZAVIK_TEST_DISPLAY); the window system is then GTK for the whole process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/boot_image.h"
#include "lang/load.h"
#include "lang/trap.h"
#include "view/event.h"
#include "view/face.h"
#include "view/render.h"
#include "view/window.h"

namespace {

Value run(const std::string& text) {
    Value result;
    trap_top_level(load_text(text.c_str(), nullptr), &result);
    return result;
}

// The screen as RGB bytes, through imagemagick's import.
bool screenshot(int* w, int* h, std::vector<uint8_t>* rgb) {
    // The format ends at the maximum value with no trailing space, so fgetc takes exactly the one
    // separator byte. A space in the format would also swallow first pixel bytes that happen to
    // look like white space. A maximum of 255 means one byte per channel, hence three bytes per
    // pixel below.
    FILE* p = popen("import -window root -depth 8 ppm:-", "r");
    if (!p) return false;
    int maxval = 0;
    bool ok = fscanf(p, "P6 %d %d %d", w, h, &maxval) == 3 && maxval == 255 && fgetc(p) != EOF;
    if (ok) {
        rgb->resize(static_cast<size_t>(*w) * *h * 3);
        ok = fread(rgb->data(), 1, rgb->size(), p) == rgb->size();
    }
    pclose(p);
    return ok;
}

TEST(WindowsOnScreen, CanvasPixelsEqualTheHeadlessPainting) {
    const char* display = getenv("ZAVIK_TEST_DISPLAY");
    if (!display) GTEST_SKIP() << "run by windows_xvfb_test.py";
    // Set before anything boots, so that everything started after it sees the test's display.
    setenv("DISPLAY", display, 1);
    memory_init();
    boot_environment();
    boot_run_texts(boot_image);
    run("canvas: make face [offset: 20x30 size: 160x100 color: none text: \"Hello\ttab\""
        " font: make object! [name: \"Liberation Sans\" size: 14 style: [bold] color: 0.0.128 align: 'center"
        "  valign: 'middle shadow: 1x1]"
        " para: make object! [origin: 4x4 margin: 4x4 tabs: 40 wrap?: true]"
        " edge: make object! [size: 2x2 color: 0.0.0]"
        " effect: [arrow 200.0.0 0.5 rotate 45 draw [pen 0.120.0 line-width 3 circle 40x50 25 line 100x10 150x90]]"
        " pane: reduce [make face [offset: 120x60 size: 30x30 color: 255.200.0 text: none edge: none]]]"
        "win: make face [text: \"Screen\" offset: 50x50 size: 240x180 effect: [gradient 0x1 255.255.255 60.90.200]"
        " pane: reduce [canvas]]"
        "view/new win");
    ASSERT_TRUE(any_window_live());
    for (int i = 0; i < 40; i++) view_pump(25);  // mapped and painted
    int sw, sh;
    std::vector<uint8_t> screen;
    ASSERT_TRUE(screenshot(&sw, &sh, &screen));
    Value canvas = run("canvas"), win = run("win");
    std::vector<uint8_t> pixels(160 * 100 * 4);
    Image image{160, 100, pixels.data()};
    // The canvas has no colour of its own, so the window's gradient shows through. The painter
    // therefore needs the window face, the canvas's top row in it (30) and the window's height
    // (180) to pick the matching gradient rows.
    paint_face_canvas(canvas, CONTROL_CANVAS, win, 30, 180, &image);
    int differ = 0;
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 160; x++) {
            // The window's 50x50 and the canvas's 20x30 add up, so canvas pixel 0x0 is screen
            // pixel 70x80. The screen has three bytes a pixel and the painted image four, the
            // fourth being left out of the comparison.
            const uint8_t* s = &screen[(static_cast<size_t>(50 + 30 + y) * sw + 50 + 20 + x) * 3];
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * 160 + x) * 4];
            if (s[0] != p[0] || s[1] != p[1] || s[2] != p[2]) differ++;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels of the canvas that differ from the headless painting";
    // Outside the canvas, the window's own background.
    const uint8_t* corner = &screen[(static_cast<size_t>(50) * sw + 50) * 3];
    // The gradient runs downwards from 255.255.255, so the window's top-left pixel is still white.
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[2], 255);
    run("unview/all");
}

}  // namespace
