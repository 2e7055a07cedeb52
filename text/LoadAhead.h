#pragma once

// Reads the data folder's files ahead of the scene load: a few worker threads decode its image
// files and parse its .x files into the process's caches (gfx::DecodeImageAhead,
// xfile::DocumentCache), so that the loads on the main thread, in their own order, find them
// ready or wait for the one under way. Nothing is reported from here: a file that fails is not
// kept, and its load reads it again and reports as it always has.

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class CLoadAhead {
public:
    // The folder the game's ".\data\NAME" lookups reach first (see FindDataFile); none when no
    // such folder exists.
    static std::filesystem::path DataFolder();

    // Starts on the files of `folder` (none when it is empty or not a folder): images first,
    // then .x files, larger first.
    explicit CLoadAhead(const std::filesystem::path& folder);
    // Stops after the files under way and forgets the pictures that no load took.
    ~CLoadAhead();
    CLoadAhead(const CLoadAhead&) = delete;
    CLoadAhead& operator=(const CLoadAhead&) = delete;

    // The files it reads, in the order it starts them.
    const std::vector<std::string>& Files() const { return files_; }

private:
    void Work();

    std::vector<std::string> files_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};
