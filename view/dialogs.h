// The modal dialogs of a window system: the file chooser behind local-request-file and the
// message box behind alert. Only the GTK module offers them; without a display there are none
// and the natives answer as a cancelled dialog does.
//
// Plain data only crosses this interface (the GTK side lives in zavik-view-gtk.so). Texts are
// Latin-1, as the language's strings are.
#pragma once

struct FileDialogRequest {
    const char* title;
    const char* folder;  // absolute; never empty (the caller puts the working folder there)
    const char* file;    // the initial file name, "" for none
    const char* const* filter_names;
    const char* const* filter_patterns;  // each a pattern or several separated by ";"
    int filters;
    bool only;  // a single file
    bool save;  // a save dialog (asks before overwriting) rather than an open dialog
};

struct DialogOps {
    // Runs the file chooser; true when the user confirmed, and then chosen got each chosen
    // file's full path in turn.
    bool (*request_file)(const FileDialogRequest& request, void (*chosen)(void* data, const char* path),
                         void* data);
    // A message box with an information icon and an OK button over the active window; returns
    // after the user closed it.
    void (*alert)(const char* caption, const char* text);
};

// The dialogs of the window system in use, or null (headless, or no GTK module).
const DialogOps* dialog_ops();

// In the GTK module.
extern "C" const DialogOps* zavik_gtk_dialogs();
