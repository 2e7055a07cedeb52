#pragma once

// Tests that run the built simulator in a fresh folder of their own and read its trace lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/SimRun.h"

namespace simtest {

struct Outcome {
    int status = -1;
    std::vector<std::string> lines;  // standard output, line by line
    std::string err;
};

class SimRunTest : public ::testing::Test {
protected:
    explicit SimRunTest(const char* folder) : folder_(folder) {}
    void SetUp() override { dir = testsupport::FreshTestDir(folder_); }

    Outcome Run(const std::vector<std::string>& args) {
        Outcome o;
        o.status = testsupport::RunSim(args, dir);
        std::ifstream out(dir / "out");
        for (std::string line; std::getline(out, line);) o.lines.push_back(line);
        o.err = testsupport::Slurp(dir / "err");
        return o;
    }

    std::filesystem::path dir;

private:
    const char* folder_;
};

}  // namespace simtest
