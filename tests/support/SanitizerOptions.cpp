// Options the sanitizers read at start-up. They are compiled into every test program because ctest's
// per-test environment cannot carry more than one variable through test discovery.
extern "C" {

// intercept_tls_get_addr=0: GCC 12's runtime takes some glibc 2.36 thread-local blocks for an old
// layout and reads their bounds from the bytes before them; the leak check at exit then scans a
// made-up range and dies ("Tracer caught signal 11") now and then after a test that passed.
const char *__lsan_default_options()
{
    return "intercept_tls_get_addr=0:suppressions=" KESTRELA_LSAN_SUPPRESSIONS;
}

const char *__ubsan_default_options()
{
    return "print_stacktrace=1";
}
}
