// rgb-to-hsv and hsv-to-rgb: colour tuples between red, green, blue and hue, saturation,
// value, each component a byte (a hue byte of 255 is 360 degrees).
#include "view/colour.h"

#include <algorithm>
#include <cmath>

// A three-component tuple of bytes (the fourth byte 255, as a tuple made from text has).
static Value colour_tuple(double a, double b, double c) {
    auto byte = [](double d) { return static_cast<uint8_t>(std::clamp(d, 0.0, 255.0)); };
    return make_tuple4(byte(a), byte(b), byte(c), 255);
}

void n_rgb_to_hsv(Value* result, Value* args, int count) {
    const Value& rgb = args[0];
    if (rgb.type != TYPE_TUPLE) {
        *result = rgb;
        return;
    }
    double r = rgb.tuple[0] / 255.0, g = rgb.tuple[1] / 255.0, b = rgb.tuple[2] / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    double s = max == 0 ? 0 : delta / max;
    double hue = 0;
    if (delta > 0) {
        hue = r == max ? (g - b) / delta * 60 : g == max ? ((b - r) / delta + 2) * 60 : ((r - g) / delta + 4) * 60;
        if (hue < 0) hue += 360;
        if (hue == 0) hue = 360;  // so a red hue reads 255, the top of the byte
    }
    *result = colour_tuple(hue * 255 / 360, s * 255 + 0.0001, max * 255 + 0.0001);
}

void n_hsv_to_rgb(Value* result, Value* args, int count) {
    const Value& hsv = args[0];
    if (hsv.type != TYPE_TUPLE) {
        *result = hsv;
        return;
    }
    double v = hsv.tuple[2] / 255.0, s = hsv.tuple[1] / 255.0;
    double k = v * s, h = hsv.tuple[0] * 360.0 / 255;
    double x = k * (1 - std::fabs(std::fmod(h / 60, 2) - 1)), m = v - k;
    double r, g, b;
    if (h < 60) {
        r = k, g = x, b = 0;
    } else if (h < 120) {
        r = x, g = k, b = 0;
    } else if (h < 180) {
        r = 0, g = k, b = x;
    } else if (h < 240) {
        r = 0, g = x, b = k;
    } else if (h < 300) {
        r = x, g = 0, b = k;
    } else {
        r = k, g = 0, b = x;
    }
    *result = colour_tuple((r + m) * 255 + 0.5, (g + m) * 255 + 0.5, (b + m) * 255 + 0.5);
}
