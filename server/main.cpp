#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "engine/io/files.h"
#include "engine/io/folder_lock.h"
#include "server/host/local_server.h"

// Told apart from other failures, so that ./play does not say a second time why it stops.
constexpr int kAlreadyRunning = 3;

namespace {

// Each account open is a few files, and the store keeps as many open as the limit allows, so the limit is raised as far
// as the system lets it be, as many servers do.
void RaiseLimitOfOpenFiles() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

}  // namespace

int main(int argc, char** argv) {
  kest::server::ServerOptions options{.port = 7420, .dataFolder = kest::DataFolder() / "server"};
  CLI::App app("Stands in for Kest's game, asset and push servers, on 127.0.0.1.");
  app.add_option("--port", options.port, "The port to listen on; 0 takes a free one")->check(CLI::Range(0, 65535));
  app.add_option("--data", options.dataFolder, "Keep the accounts here");
  app.add_flag("--demo", options.demo, "An unknown player starts far advanced");
  CLI11_PARSE(app, argc, argv);
  RaiseLimitOfOpenFiles();

  // Blocked before any thread starts, so that only the wait below sees them.
  sigset_t endings;
  sigemptyset(&endings);
  for (const int ending : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endings, ending);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);

  try {
    const kest::server::LocalServer server(options);
    std::cout << "listening on " << server.Url() << std::endl;
    int received = 0;
    sigwait(&endings, &received);
    return EXIT_SUCCESS;
  } catch (const kest::FolderInUse& error) {
    std::cerr << "kest-server: " << error.what() << '\n';
    return kAlreadyRunning;
  } catch (const std::exception& error) {
    std::cerr << "kest-server: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
