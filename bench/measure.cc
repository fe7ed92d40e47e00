// Runs one command and reports how it went, for the benchmark:
//
//   measure DIR OUTPUT PROGRAM [ARG...]
//
// runs PROGRAM in directory DIR with standard output sent to OUTPUT (created
// or emptied, relative to DIR; "-" keeps this program's), and prints one line
//
//   STATUS SECONDS PEAK_KIB
//
// the exit status (128 + N for a signal N, 127 when it could not be run), the
// wall-clock time from just before the start to the end of the process, and
// its peak resident set size in KiB as the kernel counts it (getrusage).
// Only C library calls here: this process is the child's parent at the start,
// and its own resident pages count towards the child's peak until the exec.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: measure DIR OUTPUT PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const char* dir = argv[1];
  const char* output = argv[2];

  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 2;
  }
  if (child == 0) {
    if (chdir(dir) != 0) _exit(127);
    if (std::strcmp(output, "-") != 0) {
      const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
      close(fd);
    }
    execvp(argv[3], argv + 3);
    _exit(127);
  }

  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measure: wait4");
      return 2;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &end);

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const double seconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  std::printf("%d %.6f %ld\n", code, seconds, static_cast<long>(usage.ru_maxrss));
  return 0;
}
