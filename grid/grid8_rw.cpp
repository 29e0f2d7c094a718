// The 8-bit body reader: the data library walks the tokens, checks lengths and bricks;
// only the destination type is the grid library's.
#include "grid/grid8_rw.h"

#include "data/data_header.h"
#include "data/grid_file.h"

int readGrid8Body(DataHeader& header, FILE* file, const char* path, uint8_t* destination, size_t capacity) {
    if (readGrid8Data(header, file, path, destination, capacity) != 0) return -1;
    header.grid->storageKind = kGridStoreByte;
    return 0;
}
