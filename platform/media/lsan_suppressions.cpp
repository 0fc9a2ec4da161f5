// The leak checker's settings and suppressions, built into every program
// that links the client library, in sanitized builds only (CMakeLists.txt).
//
// GLib, GObject, GStreamer, GTK and the web engine keep allocations of
// their own for the whole process (the type system, plug-in registries, the
// accessibility bridge, allocations made in library constructors); our code
// allocates through the same libraries, so their one-time allocations are
// suppressed by the functions that make them, never by the library, and a
// leak of ours made through GLib is reported like any other. For that:
//  - allocation stacks are taken by the full unwinder: the libraries are
//    built without frame pointers, and the fast unwinder's stack of an
//    allocation through them ends at g_malloc. It makes every allocation
//    many times slower, so the test command sets the fast one back for the
//    tests that never allocate through these libraries
//    (tests/CMakeLists.txt);
//  - GLib's slice allocator hands out plain malloc blocks (G_SLICE, set
//    before any library starts): its own slabs keep every freed and leaked
//    slice reachable, so a leaked object went unreported.
// Libraries our code never allocates through stay suppressed whole: the
// input method's bus library (its buffer freed only by a shutdown call SDL
// does not make) and the font configuration.
#include <cstdlib>

namespace {

void UsePlainSlices(int, char**, char**) { setenv("G_SLICE", "always-malloc", 0); }

}  // namespace

// Before every library's constructor (GLib's slice allocator starts in them).
__attribute__((section(".preinit_array"), used)) void (*const qv_use_plain_slices)(int, char**, char**) =
    UsePlainSlices;

// The browser engine's libraries are loaded with its module, after the
// program's start, so their thread-local blocks are handed out by
// __tls_get_addr; the checker's reading of those blocks (this compiler's
// runtime against this C library) takes a wrong range and crashes the leak
// check at the end of the program. The blocks are left out of the check's
// roots: nothing of ours is kept only in the libraries' thread-locals.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:intercept_tls_get_addr=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return
      // Whole libraries our code never calls.
      "leak:libdbus-1.so\n"
      "leak:libfontconfig.so\n"
      // Allocations made while a library's constructor runs.
      "leak:_dl_init\n"
      // GTK's accessibility bridge, set up once for the process.
      "leak:atk_bridge_adaptor_init\n"
      // The engine's own blocks made while a web view is created (the pane's
      // view is built at its first page), which it keeps through packed
      // pointers the checker cannot read.
      "leak:MakeEngineView\n";
}
