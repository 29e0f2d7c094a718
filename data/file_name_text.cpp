// File names written into text files and read back.
#include "data/file_name_text.h"

std::string fileNameText(const std::string& name) {
    // A leading quote forces quoting so that the reader strips only the added pair: "a is written
    // as ""a" and reads back as "a.
    if (name.find_first_of(" \t") == std::string::npos && (name.empty() || name[0] != '"')) return name;
    return "\"" + name + "\"";
}

std::string readFileNameText(const std::string& value) {
    const char* const blanks = " \t\r\n";
    const size_t start = value.find_first_not_of(blanks);
    if (start == std::string::npos) return std::string();
    const size_t end = value.find_last_not_of(blanks);
    const std::string text = value.substr(start, end - start + 1);
    if (text[0] != '"') return text;
    const size_t close = text.rfind('"');
    // The last quote is the opening one, so there is no closing quote to drop.
    if (close == 0) return text.substr(1);
    return text.substr(1, close - 1);
}
