/*
 * Registers SpaceReset and a wrapper round SpaceRd as hooks; the wrapper turns kSpaceRdOk into 0
 * and other results into 1.
 */
#include "model/data_hooks.h"

#include "data/data_header.h"
#include "model/space.h"
#include "model/space_block.h"

namespace {

int readSpaceBlock(Space* space, FILE* stream) { return SpaceRd(space, stream, nullptr) == kSpaceRdOk ? 0 : 1; }

}  // namespace

void installDataSpaceHooks() {
    SpaceHooks hooks;
    hooks.reset = SpaceReset;
    hooks.readBlock = readSpaceBlock;
    setSpaceHooks(hooks);
}
