// Other programs, with their output and errors read as one text.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

using arguments = std::vector<std::string>;

arguments operator+(arguments front, const arguments& back);

// A running program. Whatever waits for it throws, with its output, when it takes far too long.
class process {
public:
    explicit process(const arguments& command);
    process(const process&) = delete;
    ~process();

    // Waits for output that comes after whatever was waited for last.
    void wait_for(const std::string& text);
    void type(const std::string& text) const;

    // Waits for the end, and gives the exit status.
    int finish();

    const std::string& output() const { return output_; }

private:
    bool read_more();

    pid_t id_;
    int socket_;
    std::string output_;
    size_t seen_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

// Runs a program that must succeed, and gives its output.
std::string run(const arguments& command);
