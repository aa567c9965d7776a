/* Marks each call in the environment, which outlives the module's unloading. */
#include <stdio.h>
#include <stdlib.h>

void HalvoTestExport(void) {
    const char* old = getenv("HALVO_TEST_EXPORT_CALLS");
    char buf[16];
    snprintf(buf, sizeof buf, "%d", old ? atoi(old) + 1 : 1);
    setenv("HALVO_TEST_EXPORT_CALLS", buf, 1);
}
