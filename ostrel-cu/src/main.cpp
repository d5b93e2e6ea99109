#include "startup.h"

int main() { return ostrel::runProgram(); }
