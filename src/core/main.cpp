#include "core/startup.h"

int main(int argc, char** argv) { return kesh::ShellMain(argc, argv); }
