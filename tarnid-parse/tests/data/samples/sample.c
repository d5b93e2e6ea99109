/*
 * A small C program with includes, a typedef'd struct, an enum, a static function and main.
 */
#include <stdio.h>
#include "local.h"

typedef struct point { int x; int y; } point_t;
enum color { RED, GREEN };

static int square(int v) { return v * v; }

int main(void) {
    point_t p = { 1, 2 };
    printf("%d\n", square(p.x));
    return 0;
}
