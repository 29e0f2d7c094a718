// first_picture_poll: when a viewer's first picture of a model shows on the screen.
//
// A small X client for bench/startup_first_picture.sh. It watches a region of the root
// window (where the viewer's window will be) and reports the moment a share of the region's
// pixels first differs both from what the region showed before the viewer started and from
// the viewer's plain background colour, and keeps differing for a while: a window that
// first shows only its background (or nothing yet) does not count, a model does.
//
//   first_picture_poll --region X,Y,W,H --background R,G,B [--share P1,P2,...] [--stay MS]
//                      [--timeout MS] [--trace]
//
// Start it before the viewer: it first waits (up to two seconds) until no window is mapped
// over the region, so that the picture it keeps as "before" is the bare root window, then
// prints "ready" and polls. --share names one or more increasing shares of differing
// pixels in percent (default 1): a viewer may draw its first frame small and then again at
// its window's size, and a larger share tells the second from the first. When every share
// has been reached and held for --stay milliseconds (default 300), it prints one line per
// share, "<share> <milliseconds since the epoch of the first poll of the run that held>
// <share that poll saw>", and exits 0; after --timeout milliseconds (default a minute) it
// exits 1 with a message. --trace prints every poll's time and share to standard error.
//
// The region is read with the MIT shared-memory extension when the server offers it (a
// copy within the machine), else with XGetImage; every second pixel of every second row is
// compared, which is plenty for shares of a percent and keeps each poll to a few
// milliseconds, so the poller takes little from the viewer it times.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int x = 0, y = 0, width = 0, height = 0;
    int background[3] = {-1, -1, -1};
    std::vector<double> shares{1.0};  // percent, increasing
    int stayMs = 300;
    int timeoutMs = 60000;
    bool trace = false;
};

// Per channel, more than this apart is a different colour (software renderers dither and
// shade a plain background the same everywhere, so a small margin is enough).
constexpr int kTolerance = 12;
constexpr int kStep = 2;  // every second pixel of every second row
// Between polls: a poll takes a few milliseconds of the machine that the viewer also uses.
constexpr int kPauseMs = 4;

int64_t epochMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool parseInts(const char* text, int* values, int count) {
    const char* at = text;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at || value < 0 || value > 65535) return false;
        values[i] = static_cast<int>(value);
        if (i + 1 < count) {
            if (*end != ',') return false;
            at = end + 1;
        } else if (*end) {
            return false;
        }
    }
    return true;
}

bool parseOptions(int argc, char** argv, Options* options) {
    for (int a = 1; a < argc; ++a) {
        const std::string option = argv[a];
        const char* value = a + 1 < argc ? argv[a + 1] : nullptr;
        if (option == "--trace") {
            options->trace = true;
            continue;
        }
        if (!value) return false;
        ++a;
        int region[4];
        char* end = nullptr;
        if (option == "--region") {
            if (!parseInts(value, region, 4) || region[2] == 0 || region[3] == 0) return false;
            options->x = region[0], options->y = region[1], options->width = region[2], options->height = region[3];
        } else if (option == "--background") {
            if (!parseInts(value, options->background, 3)) return false;
            for (int c : options->background)
                if (c > 255) return false;
        } else if (option == "--share") {
            options->shares.clear();
            for (const char* at = value;;) {
                const double share = std::strtod(at, &end);
                if (end == at || !(share > 0 && share <= 100)) return false;
                if (!options->shares.empty() && share <= options->shares.back()) return false;
                options->shares.push_back(share);
                if (!*end) break;
                if (*end != ',') return false;
                at = end + 1;
            }
        } else if (option == "--stay") {
            options->stayMs = static_cast<int>(std::strtol(value, &end, 10));
            if (*end || options->stayMs < 0) return false;
        } else if (option == "--timeout") {
            options->timeoutMs = static_cast<int>(std::strtol(value, &end, 10));
            if (*end || options->timeoutMs <= 0) return false;
        } else {
            return false;
        }
    }
    return options->width > 0 && options->background[0] >= 0;
}

// The region's pixels as 0xRRGGBB words, one grab at a time.
class RegionReader {
public:
    RegionReader(Display* display, const Options& options) : display_(display), options_(options) {
        Window root = DefaultRootWindow(display);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, root, &attributes);
        visual_ = attributes.visual;
        depth_ = attributes.depth;
        if (XShmQueryExtension(display)) {
            image_ = XShmCreateImage(display, visual_, depth_, ZPixmap, nullptr, &segment_, options.width,
                                     options.height);
            if (image_) {
                segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height,
                                        IPC_CREAT | 0600);
                char* const none = reinterpret_cast<char*>(-1);
                segment_.shmaddr = segment_.shmid >= 0 ? static_cast<char*>(shmat(segment_.shmid, nullptr, 0)) : none;
                image_->data = segment_.shmaddr;
                segment_.readOnly = False;
                if (segment_.shmaddr != none && XShmAttach(display, &segment_)) {
                    XSync(display, False);
                    // Removed now, freed once both sides have detached.
                    shmctl(segment_.shmid, IPC_RMID, nullptr);
                    shared_ = true;
                } else {
                    if (segment_.shmaddr != none) shmdt(segment_.shmaddr);
                    if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
                    image_->data = nullptr;
                    XDestroyImage(image_);
                    image_ = nullptr;
                }
            }
        }
    }
    ~RegionReader() {
        if (shared_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
            shmdt(segment_.shmaddr);
            image_->data = nullptr;
        }
        if (image_) XDestroyImage(image_);
    }
    RegionReader(const RegionReader&) = delete;
    RegionReader& operator=(const RegionReader&) = delete;

    // Reads the sampled pixels into out; false when the server refused.
    bool read(std::vector<uint32_t>* out) {
        Window root = DefaultRootWindow(display_);
        if (shared_) {
            if (!XShmGetImage(display_, root, image_, options_.x, options_.y, AllPlanes)) return false;
            sample(image_, out);
            return true;
        }
        XImage* image = XGetImage(display_, root, options_.x, options_.y, options_.width, options_.height, AllPlanes,
                                  ZPixmap);
        if (!image) return false;
        sample(image, out);
        XDestroyImage(image);
        return true;
    }

private:
    void sample(XImage* image, std::vector<uint32_t>* out) const {
        out->clear();
        if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
            image->blue_mask == 0xFF && image->byte_order == LSBFirst) {
            for (int row = 0; row < options_.height; row += kStep) {
                const char* line = image->data + static_cast<size_t>(row) * image->bytes_per_line;
                for (int column = 0; column < options_.width; column += kStep) {
                    uint32_t pixel;
                    std::memcpy(&pixel, line + 4 * column, sizeof pixel);
                    out->push_back(pixel & 0xFFFFFF);
                }
            }
            return;
        }
        for (int row = 0; row < options_.height; row += kStep)
            for (int column = 0; column < options_.width; column += kStep) {
                const unsigned long pixel = XGetPixel(image, column, row);
                const uint32_t r = channel(pixel, image->red_mask), g = channel(pixel, image->green_mask),
                               b = channel(pixel, image->blue_mask);
                out->push_back((r << 16) | (g << 8) | b);
            }
    }
    // The channel under mask scaled to 0..255.
    static uint32_t channel(unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long maximum = mask >> shift;
        return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
    }

    Display* display_;
    const Options& options_;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
};

bool sameColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > kTolerance || d < -kTolerance) return false;
    }
    return true;
}

// Whether a mapped top-level window overlaps the region.
bool windowOverRegion(Display* display, const Options& options) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
    bool over = false;
    for (unsigned int i = 0; i < count && !over; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        over = a.x < options.x + options.width && a.x + a.width > options.x && a.y < options.y + options.height &&
               a.y + a.height > options.y;
    }
    if (children) XFree(children);
    return over;
}

// Keeps the picture before, prints "ready", polls until the picture holds; the exit status.
int poll(Display* display, const Options& options) {
    RegionReader reader(display, options);
    std::vector<uint32_t> before, now;
    if (!reader.read(&before)) {
        std::fprintf(stderr, "first_picture_poll: the region cannot be read\n");
        return 1;
    }
    const uint32_t background = (static_cast<uint32_t>(options.background[0]) << 16) |
                                (static_cast<uint32_t>(options.background[1]) << 8) |
                                static_cast<uint32_t>(options.background[2]);
    std::printf("ready\n");
    std::fflush(stdout);

    const int64_t deadline = epochMs() + options.timeoutMs;
    // Per share: the first poll of the run of polls at or above it (-1: none now), and
    // whether that run has held for the stay.
    const size_t count = options.shares.size();
    std::vector<int64_t> since(count, -1);
    std::vector<double> sinceShare(count, 0);
    std::vector<bool> held(count, false);
    size_t heldCount = 0;
    while (heldCount < count) {
        const int64_t at = epochMs();
        if (at > deadline) {
            std::fprintf(stderr, "first_picture_poll: no picture within %d ms\n", options.timeoutMs);
            return 1;
        }
        if (!reader.read(&now)) {
            std::fprintf(stderr, "first_picture_poll: the region cannot be read\n");
            return 1;
        }
        size_t differing = 0;
        for (size_t i = 0; i < now.size(); ++i)
            if (!sameColour(now[i], before[i]) && !sameColour(now[i], background)) ++differing;
        const double share = 100.0 * static_cast<double>(differing) / static_cast<double>(now.size());
        if (options.trace) std::fprintf(stderr, "%lld %.2f\n", static_cast<long long>(at), share);
        for (size_t k = 0; k < count; ++k) {
            if (held[k]) continue;
            if (share < options.shares[k]) {
                since[k] = -1;
                continue;
            }
            if (since[k] < 0) since[k] = at, sinceShare[k] = share;
            if (at - since[k] >= options.stayMs) held[k] = true, ++heldCount;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    for (size_t k = 0; k < count; ++k)
        std::printf("%g %lld %.1f\n", options.shares[k], static_cast<long long>(since[k]), sinceShare[k]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: %s --region X,Y,W,H --background R,G,B [--share PERCENT] [--stay MS] [--timeout MS] "
                     "[--trace]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_picture_poll: cannot open the display\n");
        return 1;
    }
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (options.x + options.width > screenWidth || options.y + options.height > screenHeight) {
        std::fprintf(stderr, "first_picture_poll: the region is not inside the %d x %d screen\n", screenWidth,
                     screenHeight);
        return 1;
    }
    // A window of the viewer before may still be going away.
    const int64_t clearBy = epochMs() + 2000;
    while (windowOverRegion(display, options) && epochMs() < clearBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (windowOverRegion(display, options))
        std::fprintf(stderr, "first_picture_poll: a window stays over the region; the picture before includes it\n");

    const int status = poll(display, options);
    XCloseDisplay(display);
    return status;
}
