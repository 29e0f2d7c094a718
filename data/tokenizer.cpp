#include "data/tokenizer.h"

std::string firstCommandToken(const char* commandLine) {
    std::string token;
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t') ++p;
    bool quoted = false;
    for (; *p != '\0'; ++p) {
        if (*p == '\\' && p[1] != '\0') {
            token += *++p;
        } else if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            break;
        } else {
            token += *p;
        }
    }
    return token;
}
