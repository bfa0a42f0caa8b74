// The spellings shared names point at.
#include "host/model/shared_name.h"

#include <mutex>
#include <set>

namespace host {

const std::string& SharedName::Empty() {
    static const std::string empty;
    return empty;
}

const std::string& SharedName::Intern(std::string_view text) {
    if (text.empty()) {
        return Empty();
    }
    // A thread mostly names what it named just before (a command's layer and style for every
    // entity it adds): those are found without the lock and the walk. Spellings never move.
    constexpr std::size_t kRecent = 4;
    thread_local const std::string* recent[kRecent] = {};
    thread_local std::size_t next = 0;
    for (const std::string* spelling : recent) {
        if (spelling != nullptr && *spelling == text) {
            return *spelling;
        }
    }
    // Never destroyed: names may outlive every other static.
    static auto* spellings = new std::set<std::string, std::less<>>;
    static auto* guard = new std::mutex;
    const std::lock_guard<std::mutex> lock(*guard);
    auto found = spellings->find(text);
    if (found == spellings->end()) {
        found = spellings->emplace(text).first;
    }
    recent[next] = &*found;
    next = (next + 1) % kRecent;
    return *found;
}

}  // namespace host
