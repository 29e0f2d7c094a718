// What reading a loaded file's header left to say: the one hook every loader says it through.
#include "data/header_problems.h"

#include "data/data_object.h"
#include "data/sv_error.h"

namespace {
HeaderProblemsHook gHeaderProblemsHook = nullptr;
}  // namespace

void setHeaderProblemsHook(HeaderProblemsHook hook) { gHeaderProblemsHook = hook; }

HeaderProblemsHook headerProblemsHook() { return gHeaderProblemsHook; }

void sayHeaderProblems(const DataObject* object) {
    if (object == nullptr || !object->messages) return;
    sayLoadedFileWarning(*object->messages);
}

std::string gridFileWarning() { return getMessageCode() == kErrFutureVersion ? getMessageText() : std::string(); }

void sayLoadedFileWarning(const std::string& text) {
    if (text.empty() || gHeaderProblemsHook == nullptr) return;
    gHeaderProblemsHook(text);
}
