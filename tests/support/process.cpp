#include "tests/support/process.h"

#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace std::chrono;

arguments operator+(arguments front, const arguments& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

process::process(const arguments& command) : deadline_(steady_clock::now() + minutes(2))
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || (id_ = fork()) < 0)
        throw std::runtime_error("cannot start " + command[0]);
    if (id_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(ends[1], stream);
        execvp(argv[0], argv.data());
        perror(argv[0]);
        _exit(127);
    }
    close(ends[1]);
    socket_ = ends[0];
}

process::~process()
{
    if (id_ != 0) {
        kill(id_, SIGKILL);
        waitpid(id_, nullptr, 0);
    }
    close(socket_);
}

bool process::read_more()
{
    pollfd wanted{socket_, POLLIN, 0};
    const int time_left = duration_cast<milliseconds>(deadline_ - steady_clock::now()).count();
    if (time_left <= 0 || poll(&wanted, 1, time_left) <= 0)
        throw std::runtime_error("the program hangs, after this output:\n" + output_);

    char buffer[4096];
    const ssize_t count = read(socket_, buffer, sizeof(buffer));
    if (count > 0)
        output_.append(buffer, count);
    return count > 0;
}

void process::wait_for(const std::string& text)
{
    while (output_.find(text, seen_) == std::string::npos)
        if (!read_more())
            throw std::runtime_error("the program ended without \"" + text + "\":\n" + output_);
    seen_ = output_.find(text, seen_) + text.size();
}

void process::type(const std::string& text) const
{
    send(socket_, text.data(), text.size(), MSG_NOSIGNAL);
}

int process::finish()
{
    while (read_more()) {
    }
    int status = 0;
    waitpid(std::exchange(id_, 0), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string run(const arguments& command)
{
    process program(command);
    if (program.finish() != 0)
        throw std::runtime_error(command[0] + " failed:\n" + program.output());
    return program.output();
}
