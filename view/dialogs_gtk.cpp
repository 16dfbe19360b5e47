// The GTK dialogs: GtkFileChooserDialog for the file requester and GtkMessageDialog for alerts,
// each run modally (gtk_dialog_run) over the active window, whose repainting and timers go on
// through GTK's nested loop. Built into the module zavik-view-gtk.so.
#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include "view/dialogs.h"
#include "view/text_draw.h"

namespace {

// GTK takes UTF-8, so Latin-1 text passes through here first. The result owns its bytes: a c_str()
// taken from the temporary lasts only to the end of the full expression.
std::string utf8(const char* latin1) { return text_utf8_of(latin1, strlen(latin1)); }

// The window a dialog belongs to: the active top-level window, else none.
GtkWindow* active_window() {
    GList* all = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* l = all; l; l = l->next) {
        if (gtk_window_is_active(GTK_WINDOW(l->data))) found = GTK_WINDOW(l->data);
    }
    // Only the list cells are ours to free; the windows still belong to GTK.
    g_list_free(all);
    return found;
}

void add_filter(GtkFileChooser* chooser, const char* name, const char* patterns) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, utf8(name).c_str());
    std::string all = patterns;
    size_t from = 0;
    // "*.c;*.h" gives "*.c" from 0, then from = 4 gives "*.h" and the loop ends. With a trailing
    // ";" from equals the size, where substr still gives an empty piece, which is skipped.
    while (from <= all.size()) {
        size_t semi = all.find(';', from);
        std::string one = all.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        if (!one.empty()) gtk_file_filter_add_pattern(filter, one.c_str());
        if (semi == std::string::npos) break;
        from = semi + 1;
    }
    // The chooser takes over the new filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(chooser, filter);
}

bool request_file(const FileDialogRequest& r, void (*chosen)(void*, const char*), void* data) {
    GtkFileChooserAction action = r.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(utf8(r.title).c_str(), active_window(), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, r.save ? "_Save" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // GTK allows multiple selection only when opening, so a save request rules it out whatever
    // `only` says.
    gtk_file_chooser_set_select_multiple(chooser, !r.only && !r.save);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, r.folder);
    if (*r.file) {
        // A bare name to save under is typed into the name entry; any other name selects a file.
        std::string name = utf8(r.file);
        if (r.save && !strchr(r.file, '/')) {
            gtk_file_chooser_set_current_name(chooser, name.c_str());
        } else {
            // A relative name is joined to the folder: "sub/a.txt" in "/home/u" selects
            // "/home/u/sub/a.txt".
            gchar* path = name[0] == '/' ? g_strdup(name.c_str()) : g_build_filename(r.folder, name.c_str(), nullptr);
            gtk_file_chooser_set_filename(chooser, path);
            g_free(path);
        }
    }
    for (int i = 0; i < r.filters; i++) add_filter(chooser, r.filter_names[i], r.filter_patterns[i]);
    // Closing the window gives another response than ACCEPT, so it counts as cancelling and chosen
    // is never called.
    bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (confirmed) {
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        for (GSList* f = files; f; f = f->next) {
            // The converted path is a temporary that dies after this call, so the callback must
            // copy what it wants to keep.
            chosen(data, text_latin1_of(static_cast<const char*>(f->data)).c_str());
            g_free(f->data);
        }
        g_slist_free(files);
    }
    // gtk_dialog_run leaves the dialog alive, so it is destroyed on both outcomes, after the names
    // were read from it.
    gtk_widget_destroy(dialog);
    return confirmed;
}

void alert(const char* caption, const char* text) {
    // The text goes in as an argument of "%s", so percent signs in it are shown literally.
    GtkWidget* dialog = gtk_message_dialog_new(active_window(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                               "%s", utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), utf8(caption).c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// The initialisers follow the field order of DialogOps.
const DialogOps ops = {request_file, alert};

}  // namespace

extern "C" const DialogOps* zavik_gtk_dialogs() { return &ops; }
