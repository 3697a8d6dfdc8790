// Writes its argument count and then each argument, every one closed by a NUL byte,
// so that a test sees exactly what it was given; exits with $PRINT_ARGS_STATUS.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    std::printf("%d", argc);
    std::fputc('\0', stdout);
    for (int i = 0; i < argc; ++i) {
        std::fwrite(argv[i], 1, std::strlen(argv[i]), stdout);
        std::fputc('\0', stdout);
    }
    const char* status = std::getenv("PRINT_ARGS_STATUS");
    return status ? std::atoi(status) : 0;
}
