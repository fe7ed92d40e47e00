#include <cstdio>

int main() {
  std::puts("PAKPEEL 1.01.");
  return 0;
}
