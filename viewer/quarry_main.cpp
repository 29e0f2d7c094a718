// The quarry executable: the viewer's entry point.
#include "viewer/shell/startup.h"

int main(int argc, char** argv) { return quarryMain(argc, argv); }
