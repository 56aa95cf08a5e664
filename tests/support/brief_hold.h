// Another program holding a file for a moment, as a virus scanner or an
// indexer holds a file just written: opened sharing nothing, and let go after
// a while on its own. Windows refuses to rename or delete a file held so;
// POSIX lets both happen, so there nothing is held.
#pragma once

#include <string>

namespace zorth::test {

class BriefHold {
public:
    BriefHold(const std::string& path, unsigned milliseconds);
    ~BriefHold();  // waits until the file has been let go
    BriefHold(const BriefHold&) = delete;
    BriefHold& operator=(const BriefHold&) = delete;

    bool Holding() const { return releaser_ != nullptr; }

private:
    void* releaser_ = nullptr;  // the thread that lets go
};

}  // namespace zorth::test
