// Start-up and exit.
#include <cstdio>

int main() {
  std::puts("Davrinex: the window is not built yet.");
  return 0;
}
