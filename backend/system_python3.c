/* The application folder's python/bin/python3: runs the system's interpreter in place of itself.
 *
 * A link to the system's interpreter would leave the application folder, and an installed package
 * holds no link that does. Executed directly, never through a shell, with every argument as it
 * came. The interpreter is named by its own path, so it finds its library from where it really is
 * and never searches the application folder for one. */

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#ifndef KESTRELA_SYSTEM_PYTHON
#error "KESTRELA_SYSTEM_PYTHON must name the system's python3"
#endif

int main(int argc, char **argv)
{
    static char interpreter[] = KESTRELA_SYSTEM_PYTHON;
    if (argc < 1)
        return 127;
    argv[0] = interpreter;
    execv(interpreter, argv);
    fprintf(stderr, "Kestrela: cannot start %s: %s\n", interpreter, strerror(errno));
    return 127;
}
