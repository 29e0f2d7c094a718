// The tube drawn along a data line.
//
// A line may own a tube, a mesh of rings around its points drawn in place of the line.
// The mesh, its building and its drawing come with the tube builder; until then a tube
// holds nothing and no line is given one.
#pragma once

class LineTube {
public:
    LineTube() = default;
    ~LineTube() = default;
    LineTube(const LineTube&) = delete;
    LineTube& operator=(const LineTube&) = delete;
};
