// flagpack: the flag archive tool.
#include <cstdio>
int main() { return 2; }
