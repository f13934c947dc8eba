// Prints, for one machine and one run: installing a package against `tar -xzf` + `sync`,
// checking its signature against BLAKE2b of the same bytes, and the container move against
// `cp -a` + `sync`. Figures only; nothing passes or fails here.
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "native/update/minisign.h"
#include "native/update/package_install.h"
#include "src/migrate/container_move.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three, so one slow disk flush does not decide the figure.
double best_of_three(const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    prepare();
    best = std::min(best, seconds_of(work));
  }
  return best;
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench: %s failed\n", command.c_str());
    std::exit(1);
  }
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tree like an installed version: one large program and many small files of mixed content.
void make_tree(const fs::path& root) {
  std::mt19937 random(7);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share");
  std::string program(40 << 20, '\0');
  for (size_t i = 0; i < program.size(); i += 4) program[i] = static_cast<char>(random());
  std::ofstream(root / "bin" / "orvane", std::ios::binary) << program;
  fs::permissions(root / "bin" / "orvane", fs::perms(0755));
  for (int i = 0; i < 400; ++i) {
    std::string text(8192, 'a' + i % 26);
    for (size_t j = 0; j < text.size(); j += 16) text[j] = static_cast<char>(random());
    std::ofstream(root / "share" / ("part-" + std::to_string(i)), std::ios::binary) << text;
  }
}

void print(const char* what, double ours, double baseline, const char* aim) {
  std::printf("%-8s %10.3f s %12.3f s %8.2f   %s\n", what, ours, baseline, ours / baseline, aim);
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("bench-updates-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path tree = work / "tree";
  make_tree(tree);
  const fs::path package = work / "package.tar.gz";
  run("tar -czf '" + package.string() + "' -C '" + tree.string() + "' .");
  const std::vector<uint8_t> bytes = read_bytes(package);

  std::printf("updates, best of three (%zu MiB package)\n", bytes.size() >> 20);
  std::printf("step          ours     baseline    ratio   aim\n");

  // Install: our unpack, sync, switch against tar and sync into a fresh folder.
  const fs::path root = work / "root";
  const fs::path plain = work / "plain";
  int round = 0;
  const double install = best_of_three(
      [&] {
        fs::remove_all(root);
        fs::create_directories(root / "versions");
      },
      [&] {
        install_package(root, "1.0." + std::to_string(++round), bytes.data(), bytes.size(),
                        "1.0.0");
      });
  const double untar = best_of_three(
      [&] {
        fs::remove_all(plain);
        fs::create_directories(plain);
      },
      [&] { run("tar -xzf '" + package.string() + "' -C '" + plain.string() + "' && sync"); });
  print("install", install, untar, "within 1.5");

  // Verify: a prehashed signature's check is one BLAKE2b pass plus two Ed25519 checks.
  run("cd '" + work.string() + "' && minisign -G -W -p pub -s sec >/dev/null 2>&1");
  run("cd '" + work.string() + "' && minisign -S -s sec -m package.tar.gz -t t >/dev/null 2>&1");
  std::ifstream key_file(work / "pub");
  std::stringstream key_text;
  key_text << key_file.rdbuf();
  const auto key = parse_minisign_key(key_text.str());
  std::ifstream sig_file(work / "package.tar.gz.minisig");
  std::stringstream signature;
  signature << sig_file.rdbuf();
  const double verify = best_of_three(
      [] {},
      [&] {
        if (!key || !verify_minisign(*key, signature.str(), bytes.data(), bytes.size()).ok())
          std::exit(1);
      });
  const double digest = best_of_three([] {},
                                      [&] {
                                        unsigned char out[64];
                                        unsigned int length = 0;
                                        EVP_Digest(bytes.data(), bytes.size(), out, &length,
                                                   EVP_blake2b512(), nullptr);
                                      });
  print("verify", verify, digest, "within 1.1");

  // Move: a container holding the tree, moved into an empty data folder.
  const fs::path home = work / "home";
  const MovePaths paths = move_paths(home, home / ".local/share", "app.orvane.desktop");
  const double move = best_of_three(
      [&] {
        fs::remove_all(home);
        fs::create_directories(paths.old_web.parent_path());
        run("cp -a '" + tree.string() + "' '" + paths.old_web.string() + "'");
        run("sync");
      },
      [&] {
        if (!move_attempt(paths, {}).is_ok()) std::exit(1);
      });
  const double copy = best_of_three(
      [&] { fs::remove_all(work / "copy"); },
      [&] { run("cp -a '" + tree.string() + "' '" + (work / "copy").string() + "' && sync"); });
  print("move", move, copy, "within 1.5");
  fs::remove_all(work);
  return 0;
}
