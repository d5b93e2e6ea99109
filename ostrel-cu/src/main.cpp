#include "platform/standard_io.h"
#include "startup.h"

int main() {
    platform::keepStandardDescriptors();
    return ostrel::runProgram();
}
