#include <cstdio>

int main() {
  std::puts("quonvale table client");
  return 0;
}
