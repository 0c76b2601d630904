// Reads the command line of a desktop entry or a D-Bus service file back the way the desktop
// reads it, with GLib, and prints its arguments one a line.
//
//   trune-desktop-exec entry FILE     a desktop entry, as GLib loads it for a launch (it refuses
//                                     an entry whose program it cannot find) and expands its
//                                     field codes
//   trune-desktop-exec service FILE   a D-Bus service file: its Exec unescaped as a key-file
//                                     value and split as a shell does (the bus does the same)
//
// Exits 1 when GLib refuses the file or its command line, 2 on a wrong call.
#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The field codes of an entry's Exec: "%%" is a percent sign, every other code (no file or URL is
// passed here) stands for nothing.
std::string withoutFieldCodes(const char* exec)
{
    std::string expanded;
    for (const char* c = exec; *c; ++c) {
        if (*c != '%') {
            expanded += *c;
            continue;
        }
        if (c[1] == '\0')
            break;
        ++c;
        if (*c == '%')
            expanded += '%';
    }
    return expanded;
}

int printArguments(const std::string& commandLine)
{
    gint count = 0;
    gchar** arguments = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(commandLine.c_str(), &count, &arguments, &error)) {
        std::fprintf(stderr, "GLib cannot split the command line: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    for (gint i = 0; i < count; ++i)
        std::printf("%s\n", arguments[i]);
    g_strfreev(arguments);
    return 0;
}

int readEntry(const char* path)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path);
    if (!info) {
        std::fprintf(stderr, "GLib refuses the entry %s\n", path);
        return 1;
    }
    const int result = printArguments(withoutFieldCodes(g_app_info_get_commandline(G_APP_INFO(info))));
    g_object_unref(info);
    return result;
}

int readService(const char* path)
{
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    gchar* exec = nullptr;
    if (g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, &error))
        exec = g_key_file_get_string(file, "D-BUS Service", "Exec", &error);
    g_key_file_free(file);
    if (!exec) {
        std::fprintf(stderr, "GLib cannot read Exec of %s: %s\n", path, error->message);
        g_error_free(error);
        return 1;
    }
    const int result = printArguments(exec);
    g_free(exec);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "entry") == 0)
        return readEntry(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "service") == 0)
        return readService(argv[2]);
    std::fprintf(stderr, "usage: trune-desktop-exec entry|service FILE\n");
    return 2;
}
