/*
 * Kernel device calls reach a static callback, which finds the recorder through a shared static
 * pointer and appends a copy of the arguments and pen state to its list. Construction saves the
 * installed callback before replacing it, so destruction can restore it. Queries return copies and
 * leave the recording unchanged.
 */
#include "support/recording_device.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace testsupport {

RecordingDevice* RecordingDevice::active_ = nullptr;

double DeviceCall::length() const {
    double total = 0;
    for (size_t i = 1; i < x.size(); ++i) total += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
    return total;
}

double DeviceCall::signedArea() const {
    double twice = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // The modulo joins the last point to the first; corners (0,0), (1,0), (1,1), (0,1) sum to
        // 2, giving area 1.
        const size_t j = (i + 1) % x.size();
        twice += double(x[i]) * y[j] - double(x[j]) * y[i];
    }
    return twice / 2;
}

RecordingDevice::RecordingDevice() {
    previous_ = krtGetDeviceCallback();
    active_ = this;
    krtSetDeviceCallback(&RecordingDevice::callback);
}

RecordingDevice::~RecordingDevice() {
    if (active_ == this) active_ = nullptr;
    krtSetDeviceCallback(previous_);
}

std::vector<DeviceCall> RecordingDevice::ofOps(std::initializer_list<int> ops) const {
    std::vector<DeviceCall> chosen;
    for (const DeviceCall& call : calls_)
        if (std::find(ops.begin(), ops.end(), call.op) != ops.end()) chosen.push_back(call);
    return chosen;
}

std::vector<int> RecordingDevice::ops() const {
    std::vector<int> result;
    for (const DeviceCall& call : calls_) result.push_back(call.op);
    return result;
}

void RecordingDevice::callback(int& op, int& unit, int& count, int& dimension, float* x,
                               float* y) {
    if (!active_) return;
    DeviceCall call;
    call.op = op;
    call.unit = unit;
    call.count = count;
    call.dimension = dimension;
    // Count 5 with dimension 3 copies 3 points; a negative dimension becomes 0 because clamp needs
    // ordered bounds.
    const int valid = std::clamp(count, 0, std::max(dimension, 0));
    call.x.assign(x, x + valid);
    call.y.assign(y, y + valid);
    call.regularPen = krtGetRegularPen();
    call.boldPen = krtGetBoldPen();
    call.devicePen = krtGetDevicePen();
    call.lineWidth = krtGetLineWidth();
    active_->calls_.push_back(std::move(call));
}

}  // namespace testsupport
