// A plotting-kernel device for tests: it records every call the kernel makes (op, unit,
// count, the valid points, and the pens and line width the device could read at that moment)
// so that a test can check what a device receives without a display or a plot file.
//
//     testsupport::RecordingDevice device;   // installs itself; uninstalls when destroyed
//     ...kernel calls...
//     for (const auto& line : device.ofOps({1, 2})) ...   // regular and bold polylines
//
// One recording device is active at a time (the kernel has one device callback). Creating one
// replaces the installed device; destroying it puts the previous one back.
#pragma once

#include <initializer_list>
#include <vector>

#include "krtdev/krtdev.h"

namespace testsupport {

struct DeviceCall {
    int op = 0;
    int unit = 0;
    int count = 0;
    int dimension = 0;
    std::vector<float> x, y;  // the first `count` values of the call's arrays (at most 1000)
    int regularPen = 0, boldPen = 0, devicePen = 0;
    float lineWidth = 0;

    // Length of the polyline through the points.
    double length() const;
    // Area of the polygon through the points, positive when counter-clockwise.
    double signedArea() const;
};

class RecordingDevice {
public:
    RecordingDevice();
    ~RecordingDevice();
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    const std::vector<DeviceCall>& calls() const { return calls_; }
    // The calls whose op is one of `ops`, in order.
    std::vector<DeviceCall> ofOps(std::initializer_list<int> ops) const;
    // The ops of every call, in order.
    std::vector<int> ops() const;
    void clear() { calls_.clear(); }

private:
    static void callback(int& op, int& unit, int& count, int& dimension, float* x, float* y);
    static RecordingDevice* active_;
    KrtDeviceCallback previous_ = nullptr;
    std::vector<DeviceCall> calls_;
};

}  // namespace testsupport
