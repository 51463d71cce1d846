#pragma once
// Problems found in an authored content tree, each with its file and line ("file:line: text";
// line 0 when it is about a whole file or folder).

#include <string>
#include <vector>

namespace orvella::pack {

struct PackProblem {
    std::string file;  // relative to the content root
    int line = 0;
    std::string message;

    std::string ToString() const { return file + ":" + std::to_string(line) + ": " + message; }
};

class PackProblems {
public:
    void Add(std::string file, int line, std::string message) {
        _problems.push_back(PackProblem{std::move(file), line, std::move(message)});
    }
    bool Empty() const { return _problems.empty(); }
    const std::vector<PackProblem>& All() const { return _problems; }

    // Warnings do not fail the run: the content works, but its author should know.
    void Warn(std::string file, int line, std::string message) {
        _warnings.push_back(PackProblem{std::move(file), line, std::move(message)});
    }
    const std::vector<PackProblem>& Warnings() const { return _warnings; }

private:
    std::vector<PackProblem> _problems;
    std::vector<PackProblem> _warnings;
};

}  // namespace orvella::pack
