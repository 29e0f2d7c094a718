// What the grid library's tests share: a capture of the message stream, and grid files
// written from the tools' plans into a scratch directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "grid/geo_projection.h"
#include "grid/messages.h"
#include "support/scratch_dir.h"

namespace gridtest {

// Collects every ended message while it lives, instead of letting it reach standard error,
// and starts and ends with the reference projection forgotten.
class MessageCapture {
public:
    MessageCapture() {
        texts().clear();
        previous_ = messageHandler;
        messageHandler = [](int level, const Ascii& text) { texts().push_back({level, text.str()}); };
        resetReferenceProjection();
    }
    ~MessageCapture() {
        messageHandler = previous_;
        resetReferenceProjection();
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    struct Message {
        int level;
        std::string text;
    };
    static std::vector<Message>& texts() {
        static std::vector<Message> collected;
        return collected;
    }
    // Every text, one per line.
    static std::string all() {
        std::string joined;
        for (const Message& message : texts()) joined += message.text + "\n";
        return joined;
    }
    static void clear() { texts().clear(); }

private:
    MessageHandler previous_;
};

inline std::string writeBytesTo(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

inline std::vector<uint8_t> readBytesFrom(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

}  // namespace gridtest
