// Options the sanitizers read at start-up. They are compiled into every test program because ctest's
// per-test environment cannot carry more than one variable through test discovery.
extern "C" {

const char *__lsan_default_options()
{
    return "suppressions=" KESTRELA_LSAN_SUPPRESSIONS;
}

const char *__ubsan_default_options()
{
    return "print_stacktrace=1";
}
}
