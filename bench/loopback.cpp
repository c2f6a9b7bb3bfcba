/*
 * Runs kest-server as a child process and talks HTTP to it over the loopback address.
 * ServerProcess starts the program, waits for the line that names its port, and ends it in the
 * destructor; in between, its figures are read from /proc by process id. HttpPlayer opens a
 * connection for each request and carries the session from a reply's cookie into the later ones,
 * so a player's requests depend on their order.
 */
#include "loopback.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "engine/records/codec.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"

namespace kest::bench {
namespace {

constexpr std::string_view kListening = "listening on http://127.0.0.1:";
constexpr std::string_view kCookie = "Set-Cookie: KestSession=";
constexpr std::string_view kSuccess = "Kest-Result: KTR_SUCCESS\r\n";

// Looked for beside the running bench's own executable, so the working directory does not matter.
std::filesystem::path ServerProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kest-server";
}

// The value of a field of /proc/PID/status, in kB.
double StatusKilobytes(pid_t pid, std::string_view field) {
  std::ifstream status(Format("/proc/{0}/status", pid));
  // Goes word by word, so the field is named with its colon, as in "VmRSS:", and the number is the
  // next word. A missing file or field gives 0.
  for (std::string key; status >> key;) {
    if (key != field) continue;
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes;
  }
  return 0;
}

// The whole answer to one request, read until the server closes the connection.
std::string Exchange(int port, const std::string& request) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) throw std::runtime_error("no socket");
  const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
  std::string answer;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    for (std::size_t sent = 0; sent < request.size();) {
      // A call may take only part of the request, so the loop goes on from what was accepted. With
      // MSG_NOSIGNAL a closed connection is an error here, not a SIGPIPE that would end the bench.
      const ssize_t count = send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) break;
      sent += static_cast<std::size_t>(count);
    }
    char piece[16384];
    for (ssize_t count; (count = recv(socket, piece, sizeof piece, 0)) > 0;) answer.append(piece, count);
  }
  close(socket);
  return answer;
}

}  // namespace

ServerProcess::ServerProcess(const std::filesystem::path& dataFolder, rlim_t files) {
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    // The copy does not inherit O_CLOEXEC, so the server keeps its standard output while both
    // original pipe ends close at exec.
    dup2(output[1], STDOUT_FILENO);
    // Set in the child alone, and kept across exec; 0 leaves the limit as the bench has it.
    if (files > 0) {
      const rlimit limit{files, files};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    const std::string program = ServerProgram().string();
    const std::string data = dataFolder.string();
    execl(program.c_str(), program.c_str(), "--port", "0", "--data", data.c_str(), nullptr);
    _exit(127);
  }
  // The parent has to drop its own write end, or the read below would wait forever if the server
  // ended without printing a line.
  close(output[1]);
  std::string heard;
  char piece[256];
  while (heard.find('\n') == std::string::npos) {
    const ssize_t count = read(output[0], piece, sizeof piece);
    if (count <= 0) break;
    heard.append(piece, count);
  }
  close(output[0]);
  const std::size_t at = heard.find(kListening);
  if (at == std::string::npos) throw std::runtime_error("kest-server did not start");
  port_ = std::stoi(heard.substr(at + kListening.size()));
}

ServerProcess::~ServerProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

double ServerProcess::CpuSeconds() const {
  std::ifstream stat(Format("/proc/{0}/stat", pid_));
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the program's name, which may hold spaces, from the third on.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double user = 0, system = 0;
  for (int at = 3; at <= 15 && fields >> field; ++at) {
    // Fields 14 and 15 are user and system time in clock ticks: 250 and 50 at 100 ticks a second
    // make 3 seconds.
    if (at == 14) user = std::stod(field);
    if (at == 15) system = std::stod(field);
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ServerProcess::PeakMegabytes() const { return StatusKilobytes(pid_, "VmHWM:") / 1024; }

double ServerProcess::ResidentMegabytes() const { return StatusKilobytes(pid_, "VmRSS:") / 1024; }

int ServerProcess::OpenFiles() const {
  std::error_code unreadable;
  const std::filesystem::directory_iterator files(Format("/proc/{0}/fd", pid_), unreadable);
  return unreadable ? 0 : static_cast<int>(std::distance(files, std::filesystem::directory_iterator()));
}

std::string HttpPlayer::Exchange(const std::string& path, std::string_view body) {
  // Without "Connection: close" the server could keep the connection open, and bench::Exchange
  // reads until it is closed.
  std::string sent = Format("POST {0} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n", path);
  if (!session_.empty()) sent += Format("Cookie: KestSession={0}\r\n", session_);
  sent += Format("Content-Type: application/json\r\nContent-Length: {0}\r\n\r\n", body.size());
  sent += body;
  std::string answer = bench::Exchange(port_, sent);
  constexpr std::string_view kStatusLine = "HTTP/1.1 ";
  // The number ends at the next space: "HTTP/1.1 200 OK" gives 200. An empty answer, as after a
  // failed connect, gives 0.
  lastStatus_ = answer.starts_with(kStatusLine) ? std::atoi(answer.c_str() + kStatusLine.size()) : 0;
  return answer;
}

bool HttpPlayer::Post(std::string_view request, std::string_view body) {
  const std::string answer = Exchange(Format("/api/game/{0}", request), body);
  const std::size_t headersEnd = answer.find("\r\n\r\n");
  const std::string_view headers = std::string_view(answer).substr(0, headersEnd);
  if (const std::size_t cookie = headers.find(kCookie); cookie != std::string_view::npos) {
    const std::size_t from = cookie + kCookie.size();
    session_ = std::string(headers.substr(from, headers.find_first_of(";\r", from) - from));
  }
  // The last header's line break is the start of the blank line, so a match there still begins
  // before headersEnd, while one in the body begins at headersEnd + 4 or later and does not count.
  // If no blank line came, headersEnd is npos and the sum wraps to 1, which no match after a
  // status line can be below.
  return headers.starts_with("HTTP/1.1 200") && answer.find(kSuccess) < headersEnd + 2;
}

int HttpPlayer::Settle(std::string_view orderId, std::string_view productId, int rowId) {
  Exchange("/store/settle",
           Format(R"({{"order_id":"{0}","product_id":"{1}","row_id":{2}}})", orderId, productId, rowId));
  return lastStatus_;
}

bool HttpPlayer::LogInAnew(std::string_view player) {
  // Each step runs only if the one before it succeeded, and sends the session that the earlier
  // replies have set.
  return Post("LoginReq", records::Encode(LoginReq{.platform_id = std::string(player)})) &&
         Post("UserRegisterReq",
              records::Encode(UserRegisterReq{1, std::string(player), "Poppy", JobType::JT_SWORDMAN})) &&
         Post("UserLoginReq", R"({"server_idx":1})");
}

}  // namespace kest::bench
