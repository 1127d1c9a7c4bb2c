// What a kill would leave at each moment: a fresh preference file in a folder of its own, and after
// every commit to it (the store's commit hook) the values of chosen keys as the file then holds them,
// read through a connection of its own. A test checks that writes belonging together never show apart.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CommitWatch {
public:
    using Snapshot = std::map<std::string, int>;  // -1 for a key not on the file

    explicit CommitWatch(std::vector<std::string> keys);
    ~CommitWatch();
    CommitWatch(const CommitWatch&) = delete;
    CommitWatch& operator=(const CommitWatch&) = delete;

    const std::vector<Snapshot>& commits() const;

private:
    std::filesystem::path dir_;
};
