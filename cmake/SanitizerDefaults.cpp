// The AddressSanitizer runtime's defaults for every program of a sanitized build (the top-level
// CMakeLists.txt links this into each executable); ASAN_OPTIONS adds to them and overrides them
// flag by flag, so they hold whoever starts the program: ctest, a test that runs it as a child,
// or a person.
//
// intercept_tls_get_addr=0: clang 14's runtime records the bounds of each thread-local block that
// glibc allocates for a library loaded at run time (libjpeg, which Qt's image format plugin
// loads) by a guess from the block's address: one that begins 16 bytes into a page is taken for
// a block of glibc 2.19 and the 16 bytes before it for that glibc's header, which today are the
// allocator's own header. The bounds read from it (a start near 0, a size of tens of GiB) are
// scanned by LeakSanitizer at exit, and its tracer dies of SIGSEGV ("Tracer caught signal 11"),
// failing a program that has no fault. Where a block lands depends on all that was allocated
// before it (the environment's size, the paths, the order of the threads), so a run fails on one
// machine, or under one load, and not on another. Without the interception nothing goes unscanned:
// LeakSanitizer takes every block the dynamic linker allocates, these among them, as a root.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
