// A program built without any hardening, for checking that check_hardening.py names every missing
// property. It formats into a stack buffer of run-time size: code that the stack protector and
// fortified libc calls would both cover.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  char line[64];
  std::snprintf(line, std::strlen(argv[0]) % sizeof line + 1, "%d arguments", argc);
  return std::puts(line) < 0 ? 1 : 0;
}
