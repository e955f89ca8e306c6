#pragma once
// An Xvfb server of the benchmark's own while it runs, when there is no display, so
// windowed figures can be measured on a build machine.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace salto::bench {

/// An Xvfb server of our own while the benchmark runs, when there is no display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return;
    int fds[2];
    if (pipe(fds) != 0) return;
    _pid = fork();
    if (_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof(number) - 1);
    close(fds[0]);
    if (_pid < 0 || n <= 0) return;
    // Xvfb writes the display number and a newline.
    char name[20] = ":";
    for (ssize_t i = 0; i < n && number[i] >= '0' && number[i] <= '9'; ++i) name[i + 1] = number[i];
    setenv("DISPLAY", name, 1);
  }
  ~VirtualDisplay() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
      unsetenv("DISPLAY");
    }
  }

 private:
  pid_t _pid = -1;
};

}  // namespace salto::bench
