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
    // Never destroyed: names may outlive every other static.
    static auto* spellings = new std::set<std::string, std::less<>>;
    static auto* guard = new std::mutex;
    const std::lock_guard<std::mutex> lock(*guard);
    auto found = spellings->find(text);
    if (found == spellings->end()) {
        found = spellings->emplace(text).first;
    }
    return *found;
}

}  // namespace host
