/* Smoke program: includes only the public header, links only the shared
 * library and prints what it was built as. */
#include <stdio.h>
#include "qd_mux_mxf.h"

int main(void)
{
    printf("qd_mux_mxf %s\n", QD_MUX_MXF_VERSION_STRING);
    return 0;
}
