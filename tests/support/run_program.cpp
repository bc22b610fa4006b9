/*
 * Runs a program the way a user would: a forked child starts its own session, connects its
 * standard input, output and error to three pipes, changes into the given directory and executes
 * the program. The parent then polls, collecting both outputs and feeding standard input in
 * nonblocking pieces, until both output pipes close or the deadline passes, in which case it kills
 * the child. Finally it waits for the child and unpacks the wait status into the RunResult.
 * run_program is run_command with the built program path, fixed at build time, and no arguments.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vibfrf::testing {

std::filesystem::path program_path() { return VIBFRF_PROGRAM; }

RunResult run_program(const std::filesystem::path& dir, std::string_view standard_input,
                      std::chrono::milliseconds timeout) {
  return run_command(dir, program_path(), {}, standard_input, timeout);
}

RunResult run_command(const std::filesystem::path& dir, const std::filesystem::path& program_file,
                      const std::vector<std::string>& arguments, std::string_view standard_input,
                      std::chrono::milliseconds timeout) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps stray pipe ends out of the executed program; dup2 does not copy the flag, so
  // the duplicated descriptors 0, 1 and 2 stay open across exec.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  ::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early must not end the test
  const std::string program = program_file.string();
  // argv is built before fork because execv takes char* const[]. Its pointers stay valid because
  // program and arguments outlive the exec.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string where = dir.string();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // An ignored SIGPIPE would survive exec, so the child restores the default disposition. Exit
  // code 126 marks a failed chdir and 127 a failed exec, and both show up in exit_status.
  if (pid == 0) {
    ::setsid();  // no controlling terminal: the final key press is not awaited
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  RunResult result;
  std::size_t written = 0;
  int to_child = in_pipe[1];
  ::fcntl(to_child, F_SETFL, O_NONBLOCK);
  // With no input to send, closing at once gives the child end of file on its first read.
  if (standard_input.empty()) {
    ::close(to_child);
    to_child = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool out_open = true, err_open = true;
  // The loop ends when both output pipes reach end of file, which follows the closing of the
  // descriptors rather than the exit of the process.
  while (out_open || err_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    // poll ignores entries with a negative descriptor, so closed channels drop out of the set.
    pollfd fds[3] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                     {err_open ? err_pipe[0] : -1, POLLIN, 0},
                     {to_child, POLLOUT, 0}};
    // EINTR falls through and the deadline is recomputed on the next pass; any other poll error
    // ends collection.
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // A hang-up also sets revents; read then returns 0, and that channel is marked closed.
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.transcript : result.errors).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (to_child >= 0 && fds[2].revents != 0) {
      const ssize_t n =
          ::write(to_child, standard_input.data() + written, standard_input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A hard write error, such as EPIPE once the child has closed its input (SIGPIPE being
      // ignored here), counts the rest as sent so the pipe gets closed.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = standard_input.size();
      if (written == standard_input.size()) {
        ::close(to_child);
        to_child = -1;
      }
    }
  }
  if (to_child >= 0) ::close(to_child);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  // This blocks until the child has ended, after end of file on its outputs or after the kill, and
  // retries when interrupted.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only one of the two macros holds, so either exit_status or signal keeps its default.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace vibfrf::testing
