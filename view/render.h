// Painting faces into pixels: the one renderer behind canvases, window backgrounds and buttons,
// on screen and headless alike (the backends only show the pixels).
#pragma once

#include <string>

#include "core/value.h"
#include "view/window_system.h"

// The font a face asks for (its font object's name, size and style).
struct FaceFont {
    std::string name;
    FontSpec spec;  // spec.name points into name: copy the whole record, never spec alone
    FaceFont() = default;
    FaceFont(const FaceFont& o) : name(o.name), spec(o.spec) { spec.name = name.c_str(); }
    FaceFont& operator=(const FaceFont& o) {
        name = o.name;
        spec = o.spec;
        spec.name = name.c_str();
        return *this;
    }
};
FaceFont face_font(const Value& face);

// The sink's painters: a canvas with its face's whole subtree, a window's background, a button.
void paint_canvas(int canvas, Image* target);
void paint_window(int window, Image* target);
void paint_button_control(int control, Image* target, bool pressed);

// Paints a direct child face of a window as its canvas shows it, into a target of the face's
// size placed at row `top` of a window of client height `window_height` whose face is
// window_face (none for a canvas without a window).
void paint_face_canvas(const Value& face, ControlKind kind, const Value& window_face, int top, int window_height,
                       Image* target);
