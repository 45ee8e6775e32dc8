#include "shell/session.h"

int main() { return RunGame(); }
