// The leak checker's suppressions, built into every program that links the
// client library, in sanitized builds only (CMakeLists.txt):
//  - GLib, which GStreamer brings in, allocates tables for the whole process
//    while GStreamer's plug-ins are loaded (in library constructors) and
//    keeps them where the checker cannot see them; GLib is built without
//    frame pointers, so such a report shows only GLib's allocator and is
//    suppressed by GLib's name;
//  - the input method's bus library keeps a buffer of its own for the whole
//    process (freed only by the library's shutdown call, which SDL does not
//    make);
//  - so do GTK's font configuration and the script runtime of the web panes'
//    browser engine, which nothing ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\nleak:libdbus-1.so\nleak:libfontconfig.so\nleak:libjavascriptcoregtk-4.1.so\n";
}
